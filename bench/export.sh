#!/usr/bin/env bash
# Builds and runs the export benchmark: GeoPackage layers generated the same way every time
# (1,000,000 polygons of 12 to 20 vertices, 1,000,000 points, 100,000 lines of 100 vertices, in
# EPSG:4326), each exported by the command-line host to EPSG:3857 with every measure and all
# fields, with and without the vertices, as text, XML and workbook: on one thread, on N threads,
# and with the cores cut to two (taskset -c 0,1, the host's default threads). Each text and XML
# export is set against a floor measured in the same run (bench/gdal/floor.cpp: the same layer
# read through GDAL on one thread, projected through PROJ, measured and written as the same bytes,
# which are compared), and the per-feature text against ogr2ogr's CSV of the same measures
# through the SQLite dialect.
#
#   bench/export.sh [--small] [--data DIR] [--workbook|--no-workbook] [--threads N] [--repeat R]
#                   [--postgis]
#
# --small: 10 times fewer features. DIR keeps the datasets between runs (default
# /tmp/tarnwick-bench-data, or -small); outputs go to a temporary folder, deleted as it goes.
# N: the threads of the parallel runs (default 8). R: runs of each export (default 2): the floor
# and the host's runs alternate, and each figure is the fastest of its R, so that a machine
# others share disturbs the ratios as little as it can.
# Targets: one thread within 1.05 times the floor; N threads at most 0.35 times the floor per
# feature and 0.3 times with vertices; two cores at most 0.6 times; peak memory under 100 MB on
# one thread and under 150 MB on N.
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
threads=8
repeat=2
postgis=0
while [ $# -gt 0 ]; do
    case "$1" in
    --small) small="--small" ;;
    --data) data="$2"; shift ;;
    --workbook) workbook=1 ;;
    --no-workbook) workbook=0 ;;
    --threads) threads="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    --postgis) postgis=1 ;;
    *) echo "usage: $0 [--small] [--data DIR] [--workbook|--no-workbook] [--threads N]" \
        "[--repeat R] [--postgis]" >&2; exit 2 ;;
    esac
    shift
done
data="${data:-/tmp/tarnwick-bench-data${small:+-small}}"

# GCC 12 at -O3 raises a false -Wrestrict in platform/console's string concatenation (GCC bug
# 105329); it stays a warning here so that a Release build goes through.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF \
    -DTARNWICK_WITH_QGIS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
cmake --build "$build" --target tarnwick2xl bench_gdal_generate bench_gdal_floor -j6 >/dev/null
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
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 > b + 0) ? a : b }'; }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }
megabytes() { awk -v b="$(stat -c %s "$1" 2>/dev/null || echo 0)" 'BEGIN { printf "%.1f", b / 1e6 }'; }
failure() { grep -A1 '^Description' "$work/stderr" | tail -n 1 | sed 's/^\s*//' | cut -c1-60; }

# The runs of one export: the host on 1 and N threads and on two cores, the floor; each the
# fastest of $repeat, the floor first in odd rounds and last in even ones.
declare -A best peakOf
runAll() { # dataset layer out lines flag
    local dataset=$1 layer=$2 out=$3 lines=$4 flag=$5
    local args=("$dataset" --layer "$layer" --srs EPSG:3857 --area --perimeter --centroid
        $flag --all-fields -q --force)
    best=() peakOf=() statusOf=0 bytes="-"
    local round kind
    for round in $(seq 1 "$repeat"); do
        local order=(floor one many two)
        [ $((round % 2)) = 0 ] && order=(one many two floor)
        for kind in "${order[@]}"; do
            [ "$out" = xlsx ] && [ "$kind" = floor ] && continue
            [ "$out" = xlsx ] && [ "$kind" = two ] && continue
            case "$kind" in
            floor) measure "$floor" "$dataset" "$layer" "$out" "$lines" "$work/floor.$out" ;;
            one) measure "$host" "${args[@]}" -o "$work/one.$out" --threads 1 ;;
            many) measure "$host" "${args[@]}" -o "$work/many.$out" --threads "$threads" ;;
            two) measure taskset -c 0,1 "$host" "${args[@]}" -o "$work/two.$out" ;;
            esac
            [ "$status" != 0 ] && [ "$kind" != floor ] && statusOf=$status
            best[$kind]=$(least "$wall" "${best[$kind]:-}")
            peakOf[$kind]=$(most "$peak" "${peakOf[$kind]:-}")
        done
        if [ "$round" = 1 ]; then
            if [ "$out" != xlsx ]; then
                bytes="same"
                for kind in one many two; do
                    cmp -s "$work/$kind.$out" "$work/floor.$out" || bytes="DIFFER"
                done
            fi
        fi
        rm -f "$work"/*."$out"
    done
}

cores=$(nproc --all)
echo "machine: $cores cores; parallel runs on $threads threads; two-core runs under taskset -c 0,1;"
echo "each figure the fastest of $repeat alternating runs; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row='%-8s %8s %-5s %-8s %7s %7s %6s %7s %6s %7s %6s %7s %7s %-6s %s\n'
printf "$row" layer features out lines "floor s" "1 thr s" "ratio" "$threads thr s" ratio \
    "2 cor s" ratio "MiB 1" "MiB $threads" bytes targets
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
            runAll "$dataset" "$layer" "$out" "$lines" "$flag"
            misses=()
            expected=""
            if [ "$statusOf" != 0 ] && [ "$out" = xlsx ] && grep -q 'rows' "$work/stderr"; then
                # More vertex rows than a workbook holds: the refusal is the right outcome.
                expected="refused: more rows than .xlsx holds, as it should"
            elif [ "$statusOf" != 0 ]; then
                misses+=("exit $statusOf: $(failure)")
            fi
            parallelTarget=0.35
            [ "$lines" = vertices ] && parallelTarget=0.3
            if [ "$out" = xlsx ]; then
                # No floor of our own for workbooks: N threads against one.
                floorWall="-" oneRatio="-" twoWall="-" twoRatio="-"
                manyRatio="$(ratio "${best[many]}" "${best[one]}")x"
            else
                floorWall=${best[floor]}
                oneRatio="$(ratio "${best[one]}" "$floorWall")x"
                manyRatio="$(ratio "${best[many]}" "$floorWall")x"
                twoWall=${best[two]}
                twoRatio="$(ratio "$twoWall" "$floorWall")x"
                [ "$bytes" = same ] || misses+=("not the floor's bytes")
                within "${oneRatio%x}" 1.05 || misses+=("1 thread over 1.05x")
                within "${manyRatio%x}" "$parallelTarget" ||
                    misses+=("$threads threads over ${parallelTarget}x")
                within "${twoRatio%x}" 0.6 || misses+=("2 cores over 0.6x")
            fi
            [ "$out" = txt ] && [ "$lines" = features ] && perFeatureWall[$layer]=${best[one]}
            [ -z "$expected" ] && ! awk -v p="${peakOf[one]}" 'BEGIN { exit !(p < 100) }' &&
                misses+=("1 thread over 100 MB")
            [ -z "$expected" ] && ! awk -v p="${peakOf[many]}" 'BEGIN { exit !(p < 150) }' &&
                misses+=("$threads threads over 150 MB")
            note="${expected:-ok}"
            if [ ${#misses[@]} -gt 0 ]; then
                note=$(IFS=';'; echo "${misses[*]}" | sed 's/;/; /g')
                fails=$((fails + 1))
            fi
            printf "$row" "$layer" "$features" "$out" "$lines" "$floorWall" "${best[one]}" \
                "$oneRatio" "${best[many]}" "$manyRatio" "$twoWall" "$twoRatio" \
                "${peakOf[one]}" "${peakOf[many]}" "$bytes" "$note"
        done
    done
done

# ogr2ogr's CSV of the per-feature measures; a line's Perimeter is its length.
echo
echo "per-feature text on one thread against ogr2ogr -f CSV -dialect SQLite (ST_Transform to 3857 in each measure):"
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
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs missing a target: $fails"
