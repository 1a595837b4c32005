#!/usr/bin/env bash
# Builds and runs the workbook benchmark: one .xlsx sheet of 100,000 and of 1,000,000 polygon
# rows (12 columns) filled through the spreadsheet stand-in as the workbook writer fills it and
# saved, beside a floor that writes the same cells straight through libxlsxwriter's
# constant-memory mode. Each run is a process of its own, timed by /usr/bin/time; runs of the
# stand-in and the floor alternate, and the ratio is of the medians. Targets: peak memory under
# 100 MiB and flat from 100,000 to 1,000,000 rows; time at most 0.8 times the floor.
#
# Usage: bench/workbook.sh [--repeat R] [--rows "100000 1000000"] [--threads "1 0"]
#   --threads: deflate threads of the stand-in, 0 for its default (the cores, at most 8).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-sheet-bench}"
repeat=3
rows_list="100000 1000000"
threads_list="1 0"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --rows) rows_list="$2"; shift 2 ;;
    --threads) threads_list="$2"; shift 2 ;;
    *) echo "usage: $0 [--repeat R] [--rows LIST] [--threads LIST]" >&2; exit 2 ;;
    esac
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF >/dev/null
cmake --build "$build" --target bench_workbook -j 6 >/dev/null
bin="$build/bench/sheet/bench_workbook"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints "seconds peak_MiB bytes" of one run: MODE ROWS [THREADS].
run() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin" "$1" "$2" "$work/out.xlsx" ${3:-} >/dev/null
    local size
    size=$(stat -c %s "$work/out.xlsx")
    rm -f "$work/out.xlsx"
    awk -v size="$size" '{printf "%s %.1f %d\n", $1, $2 / 1024, size}' "$work/time"
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
printf "%-8s %8s %8s %8s %9s %10s %9s\n" run rows threads "wall s" "peak MiB" "MB file" "vs floor"
for rows in $rows_list; do
    declare -A times=() peaks=() sizes=()
    for ((i = 0; i < repeat; i++)); do
        read -r t m s < <(run floor "$rows")
        times[floor]+="$t "; peaks[floor]+="$m "; sizes[floor]=$s
        for threads in $threads_list; do
            read -r t m s < <(run sheet "$rows" "$threads")
            times[$threads]+="$t "; peaks[$threads]+="$m "; sizes[$threads]=$s
        done
    done
    floor_t=$(tr ' ' '\n' <<<"${times[floor]}" | grep . | median)
    floor_m=$(tr ' ' '\n' <<<"${peaks[floor]}" | grep . | median)
    printf "%-8s %8d %8s %8.2f %9.1f %10.1f\n" floor "$rows" - "$floor_t" "$floor_m" \
        "$(awk -v s="${sizes[floor]}" 'BEGIN {print s / 1e6}')"
    for threads in $threads_list; do
        t=$(tr ' ' '\n' <<<"${times[$threads]}" | grep . | median)
        m=$(tr ' ' '\n' <<<"${peaks[$threads]}" | grep . | median)
        label=$threads
        [[ $threads == 0 ]] && label="$(($(nproc) < 8 ? $(nproc) : 8))"
        printf "%-8s %8d %8s %8.2f %9.1f %10.1f %8.2fx\n" sheet "$rows" "$label" "$t" "$m" \
            "$(awk -v s="${sizes[$threads]}" 'BEGIN {print s / 1e6}')" \
            "$(awk -v a="$t" -v b="$floor_t" 'BEGIN {print a / b}')"
    done
    unset times peaks sizes
done
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
