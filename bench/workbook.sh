#!/usr/bin/env bash
# Builds and runs the workbook benchmark: one .xlsx sheet of 100,000 and of 1,000,000 polygon
# rows (12 columns) filled through the spreadsheet stand-in as the workbook writer fills it and
# saved, beside a floor that writes the same cells straight through libxlsxwriter's
# constant-memory mode. Each run is a process of its own, timed by /usr/bin/time. The floor and
# the stand-in alternate; each stand-in run is set against the floor run just before it and the
# ratio shown is the median of those pairs, so that load which comes and goes disturbs it as
# little as it can. The floor and the one-thread runs share one core (taskset), so that neither
# gains from a second; the runs on more threads may use the cores the script may use.
#
# Targets: time at most 0.8 times the floor; peak memory under 100 MiB, and flat from the fewest
# rows to the most (within 10 %, or on several threads within what the deflate pieces in flight
# may hold, which depends on how the threads are scheduled). Each is said to be met, or by how much it is missed and why.
# The files of every thread count must be the same bytes; the script fails when they are not.
#
# Usage: bench/workbook.sh [--repeat R] [--rows "100000 1000000"] [--threads "1 0"] [--core C]
#                          [--markdown]
#   --repeat: pairs of runs for each row count and thread count (default 3).
#   --threads: deflate threads of the stand-in, 0 for its default (the cores, at most 8).
#   --core: the core the floor and the one-thread runs are pinned to (default: the last one the
#           script may use).
#   --markdown: the table and the verdicts in Markdown, for the README.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-sheet-bench}"
repeat=3
rows_list="100000 1000000"
threads_list="1 0"
core=""
markdown=0
usage() {
    echo "usage: $0 [--repeat R] [--rows LIST] [--threads LIST] [--core C] [--markdown]" >&2
    exit 2
}
while [[ $# -gt 0 ]]; do
    case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --rows) rows_list="$2"; shift 2 ;;
    --threads) threads_list="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --markdown) markdown=1; shift ;;
    *) usage ;;
    esac
done
[[ $repeat =~ ^[1-9][0-9]*$ ]] || usage
if [[ -z $core ]]; then
    core=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')
fi
cores=$(nproc)
default_threads=$((cores < 8 ? cores : 8))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# GCC 12 at -O3 raises false -Wrestrict warnings (GCC bug 105329): the build's output is shown
# only when it fails.
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF \
    -DTARNWICK_WITH_QGIS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict &&
    cmake --build "$build" --target bench_workbook -j 5; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi
bin="$build/bench/sheet/bench_workbook"

load() { cut -d' ' -f1 /proc/loadavg; }
load_start=$(load)
load_peak=$load_start
note_load() { load_peak=$(awk -v a="$load_peak" -v b="$(load)" 'BEGIN {print (b > a) ? b : a}'); }

# Prints "seconds peak_MiB bytes" of one run: MODE ROWS THREADS; the file is kept as KEEP when
# given. The floor and the one-thread runs are pinned to one core.
run() {
    local mode=$1 rows=$2 threads=$3 keep=${4:-} pin=()
    [[ $mode == floor || $threads == 1 ]] && pin=(taskset -c "$core")
    "${pin[@]}" /usr/bin/time -f "%e %M" -o "$work/time" \
        "$bin" "$mode" "$rows" "$work/out.xlsx" "$threads" >/dev/null
    local size
    size=$(stat -c %s "$work/out.xlsx")
    if [[ -n $keep ]]; then mv "$work/out.xlsx" "$keep"; else rm -f "$work/out.xlsx"; fi
    note_load
    awk -v size="$size" '{printf "%s %.1f %d\n", $1, $2 / 1024, size}' "$work/time"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
label() { [[ $1 == 0 ]] && echo "$default_threads" || echo "$1"; }
threads_said() { [[ $1 == 1 ]] && echo "1 thread" || echo "$1 threads"; }
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# Results, one line each: ROWS RUN THREADS SECONDS PEAK_MIB MB RATIO.
results="$work/results"
: >"$results"
same_bytes=yes
for rows in $rows_list; do
    declare -A times=() peaks=() sizes=() ratios=()
    for ((i = 0; i < repeat; i++)); do
        read -r ft fm fs < <(run floor "$rows" 1)
        times[floor]+="$ft "; peaks[floor]+="$fm "; sizes[floor]=$fs
        for threads in $threads_list; do
            keep=""
            [[ $i == 0 ]] && keep="$work/first-$threads.xlsx"
            read -r t m s < <(run sheet "$rows" "$threads" "$keep")
            times[$threads]+="$t "; peaks[$threads]+="$m "; sizes[$threads]=$s
            ratios[$threads]+="$(awk -v a="$t" -v b="$ft" 'BEGIN {print a / b}') "
        done
    done
    first=""
    for threads in $threads_list; do
        if [[ -z $first ]]; then
            first="$work/first-$threads.xlsx"
        elif ! cmp -s "$first" "$work/first-$threads.xlsx"; then
            same_bytes=no
        fi
    done
    rm -f "$work"/first-*.xlsx
    of() { tr ' ' '\n' <<<"$1" | grep . | median; }
    one() { of "$1" | awk '{printf "%.1f", $1}'; }
    echo "$rows floor 1 $(of "${times[floor]}") $(one "${peaks[floor]}")" \
        "$(awk -v s="${sizes[floor]}" 'BEGIN {print s / 1e6}') -" >>"$results"
    for threads in $threads_list; do
        echo "$rows sheet $(label "$threads") $(of "${times[$threads]}") $(one "${peaks[$threads]}")" \
            "$(awk -v s="${sizes[$threads]}" 'BEGIN {print s / 1e6}')" \
            "$(of "${ratios[$threads]}" | awk '{printf "%.2f", $1}')" \
            >>"$results"
    done
    unset times peaks sizes ratios
done
load_end=$(load)

# The verdicts, one line each.
verdicts="$work/verdicts"
loaded=$(awk -v l="$load_peak" -v c="$cores" 'BEGIN {print (l > c / 2) ? 1 : 0}')
why_slow() {
    if [[ $loaded == 1 ]]; then
        echo "the machine was loaded (load average up to $load_peak on $cores cores): others' work" \
            "shares the core and the memory bandwidth unevenly between the paired runs; run it" \
            "again on a quiet machine"
    else
        echo "the machine was quiet (load average up to $load_peak on $cores cores), so it is the" \
            "stand-in's own cost: see perf record -g on $bin sheet ROWS FILE 1"
    fi
}
{
    while read -r rows run threads seconds peak mb ratio; do
        [[ $run == sheet ]] || continue
        what="time at $(grouped "$rows") rows on $(threads_said "$threads"): ${ratio}x the floor"
        if awk -v r="$ratio" 'BEGIN {exit !(r <= 0.8)}'; then
            echo "met: $what (target at most 0.8x)"
        else
            echo "missed: $what, $(awk -v r="$ratio" 'BEGIN {printf "%.0f", (r / 0.8 - 1) * 100}')%" \
                "over the target of 0.8x; $(why_slow)"
        fi
    done <"$results"
    worst=$(awk '$2 == "sheet" {if ($5 > m) m = $5} END {print m}' "$results")
    if awk -v m="$worst" 'BEGIN {exit !(m < 100)}'; then
        echo "met: peak memory at most $worst MiB (target under 100 MiB)"
    else
        echo "missed: peak memory up to $worst MiB, over the target of 100 MiB; the window of" \
            "rows held, the pieces waiting for deflate (one per thread) or the string pool grew"
    fi
    fewest=$(tr ' ' '\n' <<<"$rows_list" | grep . | sort -n | head -1)
    most=$(tr ' ' '\n' <<<"$rows_list" | grep . | sort -n | tail -1)
    if [[ $fewest != "$most" ]]; then
        for threads in $threads_list; do
            t=$(label "$threads")
            low=$(awk -v r="$fewest" -v t="$t" '$1 == r && $2 == "sheet" && $3 == t {print $5}' "$results")
            high=$(awk -v r="$most" -v t="$t" '$1 == r && $2 == "sheet" && $3 == t {print $5}' "$results")
            what="peak memory on $(threads_said "$t") from $(grouped "$fewest") to $(grouped "$most") rows: $low to $high MiB"
            # What the deflate pieces in flight hold (a text of 1 MiB gathered and its output,
            # per thread) depends on how the threads are scheduled, not on the rows.
            in_flight=$(awk -v t="$t" 'BEGIN {print (t > 1) ? t * 2.25 : 0}')
            target="flat: within 10 %, or within the $in_flight MiB the deflate pieces in flight may hold"
            [[ $t == 1 ]] && target="flat: within 10 %"
            if awk -v a="$low" -v b="$high" -v f="$in_flight" \
                'BEGIN {exit !(b <= a * 1.1 || b <= a + f)}'; then
                echo "met: $what (target $target)"
            else
                echo "missed: $what, $(awk -v a="$low" -v b="$high" 'BEGIN {printf "%.0f", (b / a - 1) * 100}')%" \
                    "more (target $target); something is kept per row"
            fi
        done
    fi
    if [[ $same_bytes == yes ]]; then
        echo "met: the same file on every thread count"
    else
        echo "missed: the files of different thread counts differ"
    fi
} >"$verdicts"

machine="$cores cores; load average $load_start at the start, up to $load_peak, $load_end at the end"
if [[ $markdown == 1 ]]; then
    echo "Workbook benchmark (\`bash bench/workbook.sh --markdown\`, $repeat pairs each; $machine):"
    echo
    echo "| rows | run | threads | wall s | peak MiB | MB file | vs floor |"
    echo "|---:|---|---:|---:|---:|---:|---:|"
    while read -r rows run threads seconds peak mb ratio; do
        [[ $run == floor ]] && shown="floor (libxlsxwriter)" || shown="stand-in"
        [[ $ratio == - ]] && ratio="" || ratio="${ratio}x"
        printf "| %s | %s | %s | %.2f | %.1f | %.1f | %s |\n" "$(grouped "$rows")" "$shown" \
            "$threads" "$seconds" "$peak" "$mb" "$ratio"
    done <"$results"
    echo
    sed 's/^\(met\|missed\): /- **\1**: /' "$verdicts"
else
    echo "machine: $machine"
    printf "%-8s %8s %8s %8s %9s %10s %9s\n" run rows threads "wall s" "peak MiB" "MB file" "vs floor"
    while read -r rows run threads seconds peak mb ratio; do
        [[ $ratio == - ]] && ratio="" || ratio="${ratio}x"
        printf "%-8s %8d %8s %8.2f %9.1f %10.1f %9s\n" "$run" "$rows" "$threads" "$seconds" \
            "$peak" "$mb" "$ratio"
    done <"$results"
    cat "$verdicts"
fi
[[ $same_bytes == yes ]]
