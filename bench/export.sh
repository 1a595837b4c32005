#!/usr/bin/env bash
# Builds and runs the export benchmark: GeoPackage layers generated the same way every time
# (1,000,000 polygons of 12 to 20 vertices, 1,000,000 points, 100,000 lines of 100 vertices, in
# EPSG:4326), each exported by the command-line host to EPSG:3857 with every measure and all
# fields, with and without the vertices, as text, XML and workbook: on one thread, on N threads,
# and with the cores cut to two (taskset -c 0,1, the host's default threads). Each text and XML
# export is set against a floor measured in the same run (bench/gdal/floor.cpp: the same layer
# read through GDAL on one thread, projected through PROJ, measured and written as the same bytes,
# which are compared, and made durable with fsync at the end as the host's outputs are), and the
# per-feature text against ogr2ogr's CSV of the same measures through the SQLite dialect (each
# shape transformed once, in a materialised table expression) and, where QGIS is installed,
# against qgis_process (the layer reprojected, then QGIS's "Add geometry attributes" to CSV and to
# .xlsx). On a machine of more cores than N, each export also runs on every core.
#
#   bench/export.sh [--small] [--data DIR] [--workbook|--no-workbook] [--threads N] [--repeat R]
#                   [--postgis] [--markdown]
#
# --small: 10 times fewer features. DIR keeps the datasets between runs (default
# /tmp/tarnwick-bench-data, or -small); outputs go to a temporary folder, deleted as it goes.
# N: the threads of the parallel runs (default 8). R: runs of each export (default 2): the floor
# and the host's runs alternate, and each figure is the fastest of its R, so that a machine
# others share disturbs the ratios as little as it can.
# Targets: one thread within 1.05 times the floor; N threads at most 0.35 times the floor per
# feature and 0.3 times with vertices, at most 1.1 times the CPU time of one thread; two cores at
# most 0.55 times the floor; a workbook on N threads in at most 0.25 times its one-thread time and
# the same bytes; peak memory under 100 MB on one thread and under 150 MB on N. Each row says
# whether its targets are met, or by how much each is missed and, in a few words, why: the CPU
# time against the floor's, the cores a parallel run kept busy, the machine's load while it ran.
# --markdown: the same table and verdicts in Markdown, for the README, at the end (the rows as
# they come go to standard error).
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
markdown=0
while [ $# -gt 0 ]; do
    case "$1" in
    --small) small="--small" ;;
    --data) data="$2"; shift ;;
    --workbook) workbook=1 ;;
    --no-workbook) workbook=0 ;;
    --threads) threads="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    --postgis) postgis=1 ;;
    --markdown) markdown=1 ;;
    *) echo "usage: $0 [--small] [--data DIR] [--workbook|--no-workbook] [--threads N]" \
        "[--repeat R] [--postgis] [--markdown]" >&2; exit 2 ;;
    esac
    shift
done
data="${data:-/tmp/tarnwick-bench-data${small:+-small}}"

source "$root/bench/datasets.sh"
buildRelease "$root" "$build" tarnwick2xl bench_gdal_generate bench_gdal_floor
host="$build/hosts/cli/tarnwick2xl"
floor="$build/bench/gdal/bench_gdal_floor"
generateDatasets "$build" "$data" $small

work="$(mktemp -d /tmp/tarnwick-export-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
loadPeak=$(load)
# measure COMMAND...: sets wall, cpu, peak (MiB) and status; the command's stderr is kept.
measure() {
    loadPeak=$(most "$(load)" "$loadPeak")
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
declare -A best cpuOf peakOf
runAll() { # dataset layer out lines flag
    local dataset=$1 layer=$2 out=$3 lines=$4 flag=$5
    local args=("$dataset" --layer "$layer" --srs EPSG:3857 --area --perimeter --centroid
        $flag --all-fields -q --force)
    best=() cpuOf=() peakOf=() statusOf=0 bytes="-"
    local round kind
    for round in $(seq 1 "$repeat"); do
        local order=(floor one many two)
        [ $((round % 2)) = 0 ] && order=(one many two floor)
        [ "$allThreads" -gt "$threads" ] && order+=(all)
        for kind in "${order[@]}"; do
            [ "$out" = xlsx ] && [ "$kind" = floor ] && continue
            [ "$out" = xlsx ] && [ "$kind" = two ] && continue
            case "$kind" in
            floor) measure "$floor" "$dataset" "$layer" "$out" "$lines" "$work/floor.$out" ;;
            one) measure "$host" "${args[@]}" -o "$work/one.$out" --threads 1 ;;
            many) measure "$host" "${args[@]}" -o "$work/many.$out" --threads "$threads" ;;
            two) measure taskset -c 0,1 "$host" "${args[@]}" -o "$work/two.$out" ;;
            all) measure "$host" "${args[@]}" -o "$work/all.$out" --threads "$allThreads" ;;
            esac
            [ "$status" != 0 ] && [ "$kind" != floor ] && statusOf=$status
            if [ "$(least "$wall" "${best[$kind]:-}")" = "$wall" ]; then
                best[$kind]=$wall
                cpuOf[$kind]=$cpu
            fi
            peakOf[$kind]=$(most "$peak" "${peakOf[$kind]:-}")
        done
        if [ "$round" = 1 ]; then
            # Text and XML against the floor; a workbook on every thread count against one thread.
            local reference=floor kinds=(one many two)
            [ "$out" = xlsx ] && reference=one kinds=(many)
            [ "$allThreads" -gt "$threads" ] && kinds+=(all)
            if [ -e "$work/$reference.$out" ]; then
                bytes="same"
                for kind in "${kinds[@]}"; do
                    cmp -s "$work/$kind.$out" "$work/$reference.$out" || bytes="DIFFER"
                done
            fi
        fi
        rm -f "$work"/*."$out"
    done
}

cores=$(nproc --all)
allThreads=$cores
started=$SECONDS
loadStart=$(cut -d' ' -f1-3 /proc/loadavg)
# The rows as they come: standard output, or standard error when the Markdown comes at the end.
if [ "$markdown" = 1 ]; then exec 3>&2; else exec 3>&1; fi
echo "machine: $cores cores; parallel runs on $threads threads; two-core runs under taskset -c 0,1;" >&3
echo "each figure the fastest of $repeat alternating runs; load average at the start: $loadStart" >&3
echo >&3
all=""
[ "$allThreads" -gt "$threads" ] && all=1
row='%-8s %8s %-5s %-8s %7s %7s %6s %7s %6s %7s %6s %7s %6s %7s %7s %-6s %s\n'
printf "$row" layer features out lines "floor s" "1 thr s" "ratio" "$threads thr s" ratio \
    "2 cor s" ratio "${all:+$allThreads thr s}" "${all:+ratio}" "MiB 1" "MiB $threads" bytes verdict >&3
results="$work/results"
: >"$results"

loaded() { awk -v l="$loadPeak" -v c="$cores" 'BEGIN { exit !(l > c / 2) }'; }
loadSaid() { echo "load average up to $loadPeak on $cores cores"; }
# over RATIO TARGET: how far over the target, in per cent.
over() { awk -v r="$1" -v t="$2" 'BEGIN { printf "%.0f", (r / t - 1) * 100 }'; }
# Why a run of KIND (one, many, two) missed its time target, in a few words; against the floor's
# CPU time, or one thread's for a workbook.
whySlow() {
    local kind=$1 n=1 base=floor
    [ -z "${cpuOf[floor]:-}" ] && base=one
    local cpuRatio busy
    cpuRatio=$(ratio "${cpuOf[$kind]}" "${cpuOf[$base]}")
    busy=$(ratio "${cpuOf[$kind]}" "${best[$kind]}")
    case "$kind" in
    one)
        if within "$cpuRatio" 1.05; then
            echo "its CPU time is ${cpuRatio}x the floor's, so the rest is waiting: the disk, or the CPU others took ($(loadSaid))"
        elif loaded; then
            echo "its CPU time is ${cpuRatio}x the floor's, and the machine was loaded ($(loadSaid)): run it again on a quiet machine"
        else
            echo "its CPU time is ${cpuRatio}x the floor's: the host's own work per feature (perf record -g on the 1-thread run)"
        fi
        return ;;
    many) n=$threads ;;
    two) n=2 ;;
    all) n=$allThreads ;;
    esac
    local perOne
    perOne=$(ratio "${cpuOf[$kind]}" "${cpuOf[one]}")
    if loaded; then
        echo "it kept $busy of its $n cores busy while the machine was loaded ($(loadSaid)): run it again on a quiet machine"
    elif ! awk -v b="$busy" -v n="$n" 'BEGIN { exit !(b < 0.75 * n) }'; then
        echo "it kept $busy of its $n cores busy, but took ${perOne}x the CPU time of one thread: the threads' own overhead"
    else
        echo "it kept only $busy of its $n cores busy: the calling thread's writing or the hand-over waits (perf record -g on it)"
    fi
}

fails=0
declare -A oneWall manyWall
allFaster=0 allSlower=0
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
                allRatio="$(ratio "${best[all]:-0}" "${best[one]}")x"
                if [ -z "$expected" ]; then
                    [ "$bytes" = same ] || misses+=("not one thread's bytes")
                    within "${manyRatio%x}" 0.25 ||
                        misses+=("$threads threads ${manyRatio} of one thread, $(over "${manyRatio%x}" 0.25)% over 0.25x: $(whySlow many)")
                fi
            else
                floorWall=${best[floor]}
                oneRatio="$(ratio "${best[one]}" "$floorWall")x"
                manyRatio="$(ratio "${best[many]}" "$floorWall")x"
                allRatio="$(ratio "${best[all]:-0}" "$floorWall")x"
                twoWall=${best[two]}
                twoRatio="$(ratio "$twoWall" "$floorWall")x"
                [ "$bytes" = same ] || misses+=("not the floor's bytes")
                within "${oneRatio%x}" 1.05 ||
                    misses+=("1 thread ${oneRatio}, $(over "${oneRatio%x}" 1.05)% over 1.05x: $(whySlow one)")
                within "${manyRatio%x}" "$parallelTarget" ||
                    misses+=("$threads threads ${manyRatio}, $(over "${manyRatio%x}" "$parallelTarget")% over ${parallelTarget}x: $(whySlow many)")
                within "${twoRatio%x}" 0.55 ||
                    misses+=("2 cores ${twoRatio}, $(over "${twoRatio%x}" 0.55)% over 0.55x: $(whySlow two)")
            fi
            if [ -z "$expected" ]; then
                cpuMany=$(ratio "${cpuOf[many]}" "${cpuOf[one]}")
                within "$cpuMany" 1.1 ||
                    misses+=("$threads threads' CPU ${cpuMany}x one thread's, $(over "$cpuMany" 1.1)% over 1.1x")
            fi
            if [ -n "$all" ] && [ -z "$expected" ]; then
                if awk -v a="${best[all]}" -v m="${best[many]}" 'BEGIN { exit !(a < m) }'; then
                    allFaster=$((allFaster + 1))
                else
                    allSlower=$((allSlower + 1))
                fi
            fi
            oneWall[$layer.$out.$lines]=${best[one]}
            manyWall[$layer.$out.$lines]=${best[many]}
            # Memory stays within bounds however the run ends, a refused one included.
            ! awk -v p="${peakOf[one]}" 'BEGIN { exit !(p < 100) }' &&
                misses+=("1 thread's peak ${peakOf[one]} MiB, over 100 MB")
            ! awk -v p="${peakOf[many]}" 'BEGIN { exit !(p < 150) }' &&
                misses+=("$threads threads' peak ${peakOf[many]} MiB, over 150 MB")
            note="met${expected:+ ($expected)}"
            if [ ${#misses[@]} -gt 0 ]; then
                note="missed: $(IFS=';'; echo "${misses[*]}" | sed 's/;/; /g')"
                fails=$((fails + 1))
            fi
            [ -n "$all" ] || allRatio=""
            printf "$row" "$layer" "$features" "$out" "$lines" "$floorWall" "${best[one]}" \
                "$oneRatio" "${best[many]}" "$manyRatio" "$twoWall" "$twoRatio" \
                "${all:+${best[all]}}" "$allRatio" "${peakOf[one]}" "${peakOf[many]}" "$bytes" \
                "$note" >&3
            printf '%s\t' "$layer" "$features" "$out" "$lines" "$floorWall" "${best[one]}" \
                "$oneRatio" "${best[many]}" "$manyRatio" "$twoWall" "$twoRatio" \
                "${all:+${best[all]}}" "$allRatio" "${peakOf[one]}" "${peakOf[many]}" "$bytes" \
                >>"$results"
            printf '%s\n' "$note" >>"$results"
        done
    done
done

# The peers, each run once: ogr2ogr's CSV of the per-feature measures through the SQLite
# dialect, each shape transformed once for all its measures (a line's Perimeter is its length; a
# point's coordinates stand for the host's vertex columns), and where QGIS is installed, its
# "Add geometry attributes" after the layer is reprojected (qgis_process.bin: Debian's wrapper
# passes an option QGIS 3.22 refuses). Each is set against the host's export of the same
# figures as text, and the QGIS workbook against the host's .xlsx.
against="$work/against"
: >"$against"
# peer NAME LAYER HOST-KEY SECONDS: one line of the comparison.
peer() {
    local name=$1 layer=$2 key=$3 theirs=$4
    local ours=${oneWall[$key]:-} oursMany=${manyWall[$key]:-}
    [ -n "$ours" ] || return 0
    local versus versusMany verdict="ok"
    versus=$(ratio "$theirs" "$ours")
    versusMany=$(ratio "$theirs" "$oursMany")
    awk -v r="$versus" 'BEGIN { exit !(r >= 3) }' || { verdict="under 3x"; fails=$((fails + 1)); }
    printf '  %-9s %-26s %-22s %7s s  ours %6s s (%sx), on %s threads %6s s (%sx)  %s\n' \
        "$layer" "$name" "${key#*.}" "$theirs" "$ours" "$versus" "$threads" "$oursMany" \
        "$versusMany" "$verdict" >&3
    printf '%s\t' "$layer" "$name" "${key#*.}" "$theirs" "$ours" "$versus" "$oursMany" \
        "$versusMany" >>"$against"
    printf '%s\n' "$verdict" >>"$against"
}
echo >&3
echo "against the peers (target: 3 times faster on one thread):" >&3
for layer in polygons lines points; do
    case "$layer" in
    polygons)
        measures="ST_Area(g) AS area, ST_Perimeter(g) AS perimeter,
                  ST_X(ST_Centroid(g)) AS centroid_x, ST_Y(ST_Centroid(g)) AS centroid_y"
        key=$layer.txt.features ;;
    lines) measures="ST_Length(g) AS perimeter" key=$layer.txt.features ;;
    points) measures="ST_X(g) AS point_x, ST_Y(g) AS point_y" key=$layer.txt.vertices ;;
    esac
    measure ogr2ogr -f CSV "$work/ogr.csv" "$data/$layer.gpkg" -dialect SQLite -sql \
        "WITH t AS MATERIALIZED (SELECT fid, ST_Transform(geom, 3857) AS g, id, name, value, day
         FROM $layer) SELECT fid, $measures, fid AS fid_, id, name, value, day FROM t"
    peer "ogr2ogr CSV" "$layer" "$key" "$wall"
    rm -f "$work/ogr.csv"
done
qgis=$(command -v qgis_process.bin || true)
if [ -n "$qgis" ]; then
    for layer in polygons lines points; do
        # Both steps timed: the reprojection is the host's too.
        measure env QT_QPA_PLATFORM=offscreen "$qgis" run native:reprojectlayer \
            --INPUT="$data/$layer.gpkg" --TARGET_CRS=EPSG:3857 --OUTPUT="$work/projected.gpkg"
        reprojected=$wall
        key=$layer.txt.features
        [ "$layer" = points ] && key=$layer.txt.vertices
        for out in csv xlsx; do
            measure env QT_QPA_PLATFORM=offscreen "$qgis" run qgis:exportaddgeometrycolumns \
                --INPUT="$work/projected.gpkg" --CALC_METHOD=0 --OUTPUT="$work/qgis.$out"
            total=$(awk -v a="$reprojected" -v b="$wall" 'BEGIN { printf "%.2f", a + b }')
            hostKey=$key
            [ "$out" = xlsx ] && hostKey=${key/.txt./.xlsx.}
            peer "qgis_process $out" "$layer" "$hostKey" "$total"
            rm -f "$work/qgis.$out"
        done
        rm -f "$work/projected.gpkg"
    done
else
    echo "  (qgis_process.bin not found: QGIS is not installed)" >&3
fi
if [ -n "$all" ]; then
    echo >&3
    echo "on all $allThreads cores against $threads threads: faster in $allFaster rows, not faster in $allSlower" >&3
fi
if [ "$postgis" = 1 ]; then
    bash "$root/bench/postgis.sh" "$data" "$host" "$floor" "$work" >&3 || fails=$((fails + $?))
fi

loadEnd=$(cut -d' ' -f1-3 /proc/loadavg)
minutes=$(awk -v s=$((SECONDS - started)) 'BEGIN { printf "%.0f", s / 60 }')
if [ "$markdown" = 1 ]; then
    args=""
    [ -n "$small" ] && args+=" --small"
    [ "$workbook" = 0 ] && args+=" --no-workbook"
    [ "$threads" != 8 ] && args+=" --threads $threads"
    [ "$repeat" != 2 ] && args+=" --repeat $repeat"
    echo "Export benchmark (\`bash bench/export.sh${args} --markdown\`, $minutes minutes): $cores cores," \
        "parallel runs on $threads threads${all:+ and on all $allThreads}, two-core runs under" \
        "\`taskset -c 0,1\`, each figure the fastest of $repeat alternating runs; load average" \
        "$loadStart at the start, up to $loadPeak, $loadEnd at the end."
    echo
    allHead="" allRule=""
    [ -n "$all" ] && allHead=" $allThreads threads s | vs floor |" allRule="---:|---:|"
    echo "| layer | features | out | lines | floor s | 1 thread s | vs floor | $threads threads s | vs floor | 2 cores s | vs floor |$allHead peak MiB 1 / $threads | bytes | verdict |"
    echo "|---|---:|---|---|---:|---:|---:|---:|---:|---:|---:|$allRule---:|---|---|"
    while IFS=$'\t' read -r layer features out lines floorWall oneWall oneRatio manyWall \
        manyRatio twoWall twoRatio allWall allRatio peakOne peakMany bytes note; do
        allCells=""
        [ -n "$all" ] && allCells=" $allWall | $allRatio |"
        echo "| $layer | $features | $out | $lines | $floorWall | $oneWall | $oneRatio | $manyWall |" \
            "$manyRatio | $twoWall | $twoRatio |$allCells $peakOne / $peakMany | $bytes | $note |"
    done <"$results"
    echo
    echo "A workbook's ratios are to its own one-thread time; its bytes are compared with one thread's."
    echo
    echo "Against the peers, each run once (target: 3 times faster on one thread):"
    echo
    echo "| layer | peer | ours | peer s | ours, 1 thread s | faster | ours, $threads threads s | faster | verdict |"
    echo "|---|---|---|---:|---:|---:|---:|---:|---|"
    while IFS=$'\t' read -r layer name key theirs ours versus oursMany versusMany verdict; do
        echo "| $layer | $name | $key | $theirs | $ours | ${versus}x | $oursMany | ${versusMany}x | $verdict |"
    done <"$against"
    echo
    [ -n "$all" ] && echo "On all $allThreads cores against $threads threads: faster in $allFaster rows, not faster in $allSlower." && echo
    echo "Runs missing a target: $fails."
else
    echo
    echo "load average at the end: $loadEnd; up to $loadPeak during the runs; $minutes minutes"
    echo "runs missing a target: $fails"
fi
