#!/usr/bin/env bash
# Whether the extra measures (--geodesic, --centroid-lonlat, --vertex-index) cost anything when
# they are off: the command-line host built from the commit before them and from the commit that
# added them to the feature loop and the writers, with the same compiler and flags, exports the
# export benchmark's layers with the same options (none of the three) on one thread, pinned to
# one core, in alternating runs. Each figure is the processor time (user and system) of the
# fastest of R runs, which the time spent waiting for a core on a shared machine does not swell
# as it does the wall clock; the ratio is after over before, with the median of the rounds'
# ratios, and the spread (slowest over fastest) of the runs of the earlier build says how much
# the machine itself moves the figures.
#
#   bench/options-off.sh [--small] [--repeat R] [--core C] [--before REV] [--after REV]
#
# --small: the export benchmark's datasets at a tenth of their size (default). R: rounds
# (default 7). C: the core every run is pinned to (default 2). The builds and the datasets are
# kept in ${OPTIONS_OFF_DIR:-/tmp/tarnwick-options-off}.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${OPTIONS_OFF_DIR:-/tmp/tarnwick-options-off}"

small="--small"
repeat=7
core=2
# The parent of the commit that put the options' tests into the feature loop and the writers.
before=1d288b2^
after=1d288b2
while [ $# -gt 0 ]; do
    case "$1" in
    --small) small="--small" ;;
    --full) small="" ;;
    --repeat) repeat="$2"; shift ;;
    --core) core="$2"; shift ;;
    --before) before="$2"; shift ;;
    --after) after="$2"; shift ;;
    *) echo "usage: $0 [--small|--full] [--repeat R] [--core C] [--before REV] [--after REV]" >&2
       exit 2 ;;
    esac
    shift
done

# build REV NAME: the host of that revision in $dir/NAME, built as bench/export.sh builds it.
build() {
    local rev=$1 name=$2
    local commit
    commit=$(git -C "$root" rev-parse --short "$rev")
    if [ ! -x "$dir/$name-$commit/build/hosts/cli/tarnwick2xl" ]; then
        rm -rf "$dir/$name-$commit"
        mkdir -p "$dir/$name-$commit/src"
        git -C "$root" archive "$commit" | tar -x -C "$dir/$name-$commit/src"
        cmake -S "$dir/$name-$commit/src" -B "$dir/$name-$commit/build" \
            -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF -DTARNWICK_WITH_QGIS=OFF \
            -DCMAKE_CXX_FLAGS=-Wno-error=restrict >"$dir/$name-$commit/build.log" 2>&1
        cmake --build "$dir/$name-$commit/build" --target tarnwick2xl -j5 \
            >>"$dir/$name-$commit/build.log" 2>&1 || {
            tail -n 20 "$dir/$name-$commit/build.log" >&2
            exit 1
        }
    fi
    echo "$dir/$name-$commit/build/hosts/cli/tarnwick2xl"
}
hostBefore=$(build "$before" before)
hostAfter=$(build "$after" after)

# The datasets, made by the generator of the later build's tree.
data="$dir/data${small:+-small}"
if [ ! -e "$data/done" ]; then
    generatorBuild="$dir/generator"
    cmake -S "$root" -B "$generatorBuild" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF \
        -DTARNWICK_WITH_QGIS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null 2>&1
    cmake --build "$generatorBuild" --target bench_gdal_generate -j5 >/dev/null 2>&1
    mkdir -p "$data"
    "$generatorBuild/bench/gdal/bench_gdal_generate" "$data" $small >/dev/null
    touch "$data/done"
fi

work="$(mktemp -d /tmp/tarnwick-options-off.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# run HOST OUT ARGS...: sets cpu (s) of the export, pinned to the core, on one thread.
run() {
    local host=$1 out=$2
    shift 2
    /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$core" "$host" "$@" --threads 1 -q --force \
        -o "$work/out.$out" >/dev/null 2>"$work/stderr" || {
        echo "failed: $host $*: $(tail -n 3 "$work/stderr")" >&2
        exit 1
    }
    cpu=$(tail -n 1 "$work/time" | awk '{ printf "%.2f", $1 + $2 }')
}
least() { printf '%s\n' "$@" | sort -g | head -n 1; }
most() { printf '%s\n' "$@" | sort -g | tail -n 1; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

echo "before: $before ($(git -C "$root" log -1 --format=%h "$before")), after: $after ($(git -C "$root" log -1 --format=%h "$after"))"
echo "one thread, pinned to core $core; $repeat alternating rounds, the earlier build first in odd rounds"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
format='%-9s %-4s %-9s %9s %9s %7s %8s %8s\n'
printf "$format" layer out lines "before s" "after s" ratio median spread
for layer in polygons points lines; do
    for job in "txt features" "txt vertices" "xml vertices" "xlsx features"; do
        read -r out lines <<<"$job"
        flag=()
        [ "$lines" = vertices ] && flag=(--vertices)
        args=("$data/$layer.gpkg" --layer "$layer" --srs EPSG:3857 --area --perimeter --centroid
            --all-fields "${flag[@]}")
        befores=() afters=() ratios=()
        for round in $(seq 1 "$repeat"); do
            if [ $((round % 2)) = 1 ]; then
                run "$hostBefore" "$out" "${args[@]}"; b=$cpu
                run "$hostAfter" "$out" "${args[@]}"; a=$cpu
            else
                run "$hostAfter" "$out" "${args[@]}"; a=$cpu
                run "$hostBefore" "$out" "${args[@]}"; b=$cpu
            fi
            befores+=("$b") afters+=("$a") ratios+=("$(ratio "$a" "$b")")
        done
        fastestBefore=$(least "${befores[@]}")
        printf "$format" "$layer" "$out" "$lines" "$fastestBefore" "$(least "${afters[@]}")" \
            "$(ratio "$(least "${afters[@]}")" "$fastestBefore")" "$(median "${ratios[@]}")" \
            "$(ratio "$(most "${befores[@]}")" "$fastestBefore")"
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
