#!/usr/bin/env bash
# Builds and runs the export benchmark: GeoPackage layers generated the same way every time
# (1,000,000 polygons of 12 to 20 vertices, 1,000,000 points, 100,000 lines of 100 vertices, in
# EPSG:4326), each exported by the command-line host to EPSG:3857 with every measure and all
# fields, with and without the vertices, as text, XML and workbook. Each text and XML export is
# set against a floor measured in the same run (bench/gdal/floor.cpp: the same layer read through
# GDAL, projected through PROJ, measured and written as the same bytes, which are compared), and
# the per-feature text against ogr2ogr's CSV of the same measures through the SQLite dialect.
#
#   bench/export.sh [--small] [--data DIR] [--no-workbook] [--postgis]
#
# --small: 10 times fewer features. DIR keeps the datasets between runs (default
# /tmp/tarnwick-bench-data, or -small); outputs go to a temporary folder, deleted as it goes.
# Targets: each export within 1.3 times its floor, the per-feature text at least 3 times faster
# than ogr2ogr's, peak memory under 100 MB whatever the layer's size.
# --postgis: also loads the layers into a PostgreSQL server with PostGIS of its own (a cluster
# in a temporary folder on a free loopback port, as the tests start one) and sets the
# per-feature text from it against the floor reading the same table (target 1.1x), with peak
# memory at 100,000 and 1,000,000 points.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

small=""
data=""
workbook=1
postgis=0
while [ $# -gt 0 ]; do
    case "$1" in
    --small) small="--small" ;;
    --data) data="$2"; shift ;;
    --no-workbook) workbook=0 ;;
    --postgis) postgis=1 ;;
    *) echo "usage: $0 [--small] [--data DIR] [--no-workbook] [--postgis]" >&2; exit 2 ;;
    esac
    shift
done
data="${data:-/tmp/tarnwick-bench-data${small:+-small}}"

# GCC 12 at -O3 raises a false -Wrestrict in platform/console's string concatenation (GCC bug
# 105329); it stays a warning here so that a Release build goes through.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF \
    -DTARNWICK_WITH_QGIS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
cmake --build "$build" --target tarnwick2xl bench_gdal_generate bench_gdal_floor \
    -j"$(nproc)" >/dev/null
host="$build/hosts/cli/tarnwick2xl"
floor="$build/bench/gdal/bench_gdal_floor"

# The stamp names the generator's build, so a changed recipe makes new datasets.
stamp="$data/generated.$(cksum <"$build/bench/gdal/bench_gdal_generate" | cut -d' ' -f1)"
if [ ! -e "$stamp" ]; then
    mkdir -p "$data"
    rm -f "$data"/generated.* "$data"/*.gpkg
    "$build/bench/gdal/bench_gdal_generate" "$data" $small >/dev/null
    touch "$stamp"
fi

work="$(mktemp -d /tmp/tarnwick-export-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# measure COMMAND...: sets wall, cpu, peak (MiB) and status; the command's stderr is kept.
measure() {
    status=0
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || status=$?
    read -r wall user sys peak < <(tail -n 1 "$work/time")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    peak=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
megabytes() { awk -v b="$(stat -c %s "$1" 2>/dev/null || echo 0)" 'BEGIN { printf "%.1f", b / 1e6 }'; }
failure() { grep -A1 '^Description' "$work/stderr" | tail -n 1 | sed 's/^\s*//' | cut -c1-60; }

row='%-8s %8s %-5s %-8s %8s %7s %8s %8s %7s %8s %9s %-6s %s\n'
printf "$row" layer features out lines "wall s" "cpu s" "peak MiB" "MB out" "floor s" "vs floor" \
    "floor MiB" bytes targets
fails=0
declare -A perFeatureWall
for layer in polygons points lines; do
    dataset="$data/$layer.gpkg"
    features=$(ogrinfo -so -ro "$dataset" "$layer" | awk -F': ' '/^Feature Count/ { print $2 }')
    outputs=(txt xml)
    [ "$workbook" = 1 ] && outputs+=(xlsx)
    for out in "${outputs[@]}"; do
        for lines in vertices features; do
            flag=""
            [ "$lines" = vertices ] && flag="--vertices"
            target="$work/host.$out"
            measure "$host" "$dataset" --layer "$layer" -o "$target" --srs EPSG:3857 \
                --area --perimeter --centroid $flag --all-fields -q
            hostWall=$wall hostCpu=$cpu hostPeak=$peak hostStatus=$status
            size=$(megabytes "$target")
            misses=()
            [ "$hostStatus" != 0 ] && misses+=("exit $hostStatus: $(failure)")
            [ "$out" = txt ] && [ "$lines" = features ] && perFeatureWall[$layer]=$hostWall
            floorWall="-" floorPeak="-" versus="-" bytes="-"
            if [ "$out" != xlsx ]; then
                measure "$floor" "$dataset" "$layer" "$out" "$lines" "$work/floor.$out"
                floorWall=$wall floorPeak=$peak
                versus="$(ratio "$hostWall" "$floorWall")x"
                cmp -s "$target" "$work/floor.$out" && bytes="same" || bytes="DIFFER"
                [ "$bytes" = same ] || misses+=("not the floor's bytes")
                awk -v r="${versus%x}" 'BEGIN { exit !(r <= 1.3) }' || misses+=("over 1.3x floor")
                rm -f "$work/floor.$out"
            fi
            awk -v p="$hostPeak" 'BEGIN { exit !(p < 100) }' || misses+=("peak over 100 MB")
            note="ok"
            if [ ${#misses[@]} -gt 0 ]; then
                note=$(IFS=';'; echo "${misses[*]}" | sed 's/;/; /g')
                fails=$((fails + 1))
            fi
            printf "$row" "$layer" "$features" "$out" "$lines" "$hostWall" "$hostCpu" "$hostPeak" \
                "$size" "$floorWall" "$versus" "$floorPeak" "$bytes" "$note"
            rm -f "$target"
        done
    done
done

# ogr2ogr's CSV of the per-feature measures; a line's Perimeter is its length.
echo
echo "per-feature text against ogr2ogr -f CSV -dialect SQLite (ST_Transform to 3857 in each measure):"
for layer in polygons lines; do
    if [ "$layer" = polygons ]; then
        measures="ST_Area(ST_Transform(geom, 3857)) AS area,
                  ST_Perimeter(ST_Transform(geom, 3857)) AS perimeter,
                  ST_X(ST_Centroid(ST_Transform(geom, 3857))) AS centroid_x,
                  ST_Y(ST_Centroid(ST_Transform(geom, 3857))) AS centroid_y"
    else
        measures="ST_Length(ST_Transform(geom, 3857)) AS perimeter"
    fi
    measure ogr2ogr -f CSV "$work/ogr.csv" "$data/$layer.gpkg" -dialect SQLite \
        -sql "SELECT fid, $measures, fid AS fid_, id, name, value, day FROM $layer"
    versus=$(ratio "$wall" "${perFeatureWall[$layer]}")
    verdict="ok"
    awk -v r="$versus" 'BEGIN { exit !(r >= 3) }' || { verdict="under 3x"; fails=$((fails + 1)); }
    printf '  %-8s tarnwick2xl %6s s  ogr2ogr %7s s (cpu %s s, peak %s MiB)  %sx faster  %s\n' \
        "$layer" "${perFeatureWall[$layer]}" "$wall" "$cpu" "$peak" "$versus" "$verdict"
    rm -f "$work/ogr.csv"
done
if [ "$postgis" = 1 ]; then
    bash "$root/bench/postgis.sh" "$data" "$host" "$floor" "$work" || fails=$((fails + $?))
fi

echo
echo "runs missing a target: $fails"
