#!/usr/bin/env bash
# What the flush to the disk costs before an output takes its target's place: the same large
# text export (1,000,000 polygons with their area, perimeter, centroid and fields, projected to
# EPSG:3857, about 100 MB) by the command-line host, as built and with fsync made a no-op by a
# preloaded library (bench/output/NoFsync.cpp). The two alternate, the flushed one first in odd
# rounds and last in even ones; each figure is the fastest of R runs, with the median beside it.
# The bytes of both are compared.
#
#   bench/output.sh [--small] [--data DIR] [--dir DIR] [--repeat R]
#
# --small: 10 times fewer features. DIR of --data keeps the datasets between runs (default
# /tmp/tarnwick-output-bench-data, or -small: a folder of its own, as a build of the generator
# that differs from bench/export.sh's makes them anew). --dir: where the outputs go (a temporary
# folder under /tmp); it must be on the disk to be measured, not in memory.
# R: runs of each (default 5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

small=""
data=""
dir="/tmp"
repeat=5
while [ $# -gt 0 ]; do
    case "$1" in
    --small) small="--small" ;;
    --data) data="$2"; shift ;;
    --dir) dir="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    *) echo "usage: $0 [--small] [--data DIR] [--dir DIR] [--repeat R]" >&2; exit 2 ;;
    esac
    shift
done
data="${data:-/tmp/tarnwick-output-bench-data${small:+-small}}"

source "$root/bench/datasets.sh"
buildRelease "$root" "$build" tarnwick2xl bench_gdal_generate bench_no_fsync
host="$build/hosts/cli/tarnwick2xl"
noFsync="$build/bench/output/libbench_no_fsync.so"
generateDatasets "$build" "$data" $small

work="$(mktemp -d "$dir/tarnwick-output-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
args=("$data/polygons.gpkg" --layer polygons --srs EPSG:3857 --area --perimeter --centroid
    --all-fields -q --force --threads 1)

declare -A walls
run() { # kind
    local preload=(env)
    [ "$1" = unflushed ] && preload+=("LD_PRELOAD=$noFsync")
    rm -f "$work/$1.txt"
    /usr/bin/time -f "%e" -o "$work/time" "${preload[@]}" "$host" "${args[@]}" -o "$work/$1.txt"
    walls[$1]+="$(tail -n 1 "$work/time") "
}
fastest() { tr ' ' '\n' <<<"$1" | grep . | sort -g | head -n 1; }
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

# A first run, not counted, reads the dataset into the page cache for both kinds.
run flushed
walls=()
for round in $(seq 1 "$repeat"); do
    if [ $((round % 2)) = 1 ]; then run flushed; run unflushed; else run unflushed; run flushed; fi
done
cmp -s "$work/flushed.txt" "$work/unflushed.txt" && bytes="same" || bytes="DIFFER"
size=$(awk -v b="$(stat -c %s "$work/flushed.txt")" 'BEGIN { printf "%.1f", b / 1e6 }')

printf "text export of %s MB to %s, %d runs each, alternating (bytes %s)\n" "$size" \
    "$(df --output=source "$work" | tail -n 1)" "$repeat" "$bytes"
printf "%-28s %8s %8s\n" "" fastest median
for kind in flushed unflushed; do
    printf "%-28s %7ss %7ss\n" "$([ $kind = flushed ] && echo "with fsync (as built)" ||
        echo "fsync a no-op")" "$(fastest "${walls[$kind]}")" "$(median "${walls[$kind]}")"
done
printf "ratio with / without fsync:  %s (fastest)  %s (median)\n" \
    "$(ratio "$(fastest "${walls[flushed]}")" "$(fastest "${walls[unflushed]}")")" \
    "$(ratio "$(median "${walls[flushed]}")" "$(median "${walls[unflushed]}")")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
