#!/usr/bin/env bash
# Peak memory of one feature of many vertices: a polygon of 10,000,000 vertices, as a shapefile
# and as a GeoPackage, exported by the command-line host with its area, perimeter and vertices
# to text and XML on one thread and on N, each set against GDAL's own reading of the same
# feature in the same run (ogrinfo with the geometry read and summarised: the memory GDAL needs
# for it). The target is about twice GDAL's. The runs alternate with the floor's; each figure is
# the lowest of R runs.
#
#   bench/big-feature.sh [--vertices V] [--threads N] [--repeat R]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

vertices=10000000
threads=8
repeat=2
while [ $# -gt 0 ]; do
    case "$1" in
    --vertices) vertices="$2"; shift ;;
    --threads) threads="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    *) echo "usage: $0 [--vertices V] [--threads N] [--repeat R]" >&2; exit 2 ;;
    esac
    shift
done

source "$root/bench/datasets.sh"
buildRelease "$root" "$build" tarnwick2xl
host="$build/hosts/cli/tarnwick2xl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/memory/one_polygon.py" "$work/coast" "$vertices"
ogr2ogr -f GPKG "$work/coast.gpkg" "$work/coast.shp"

# The peak resident size in KiB of the command, its output thrown away.
peak() {
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
    cat "$work/peak"
}
lowest() { sort -n | head -1; }

printf '%-12s %-4s %7s %10s %10s %6s\n' dataset out threads "ours MiB" "GDAL MiB" ratio
for dataset in coast.shp coast.gpkg; do
    for format in txt xml; do
        for n in 1 "$threads"; do
            ours=()
            floor=()
            for ((r = 0; r < repeat; r++)); do
                floor+=("$(peak ogrinfo -ro -al -q -geom=SUMMARY "$work/$dataset")")
                ours+=("$(peak "$host" "$work/$dataset" -o "$work/out.$format" --force -q \
                    --area --perimeter --vertices --threads "$n")")
            done
            o=$(printf '%s\n' "${ours[@]}" | lowest)
            f=$(printf '%s\n' "${floor[@]}" | lowest)
            awk -v d="$dataset" -v fm="$format" -v n="$n" -v o="$o" -v f="$f" \
                'BEGIN { printf "%-12s %-4s %7s %10d %10d %6.2f\n", d, fm, n, o / 1024, f / 1024, o / f }'
            rm -f "$work/out.$format"
        done
    done
done
