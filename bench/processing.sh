#!/usr/bin/env bash
# The export through QGIS's Processing, side by side with QGIS's own algorithms for the same job,
# all run by qgis_process.bin as a shell user runs them:
#   features: the export benchmark's polygons (EPSG:4326) to an .xlsx workbook in EPSG:3857 with
#             the identifier, Area, Perimeter, Centroid and the four fields;
#   vertices: the same with a row a vertex, over the first 50,000 polygons (so that the rows fit
#             an .xlsx sheet).
# Each job is run by the command-line host itself, by tarnwick2xl:exportproperties (on one thread
# and on the default threads), by the chain of QGIS algorithms that gives the same columns
# (Reproject layer, Refactor fields; then Extract vertices, Refactor fields) as one model in one
# call, its steps handing layers over in memory, and as the calls a shell user makes, one a step
# handing GeoPackages on (Reproject layer, Add geometry attributes, Field calculator twice; then
# Extract vertices, Add X/Y fields, Field calculator twice).
# Figures: wall time and peak memory from /usr/bin/time (of a chain of calls, the sum of the
# times and the largest peak), the fastest of R alternating rounds; the ratio is to the
# command-line host on the same threads. The algorithm's files are compared with the host's.
#
#   bench/processing.sh [--full] [--repeat R] [--data DIR]
#
# --full: the 1,000,000 polygons instead of 100,000. R: rounds (default 2). DIR: the generated
# datasets (as bench/export.sh keeps them). BUILD_DIR: a build with the QGIS plug-in (build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
full=0
repeat=2
data=""
while [ $# -gt 0 ]; do
    case "$1" in
    --full) full=1 ;;
    --repeat) repeat="$2"; shift ;;
    --data) data="$2"; shift ;;
    *) echo "usage: $0 [--full] [--repeat R] [--data DIR]" >&2; exit 2 ;;
    esac
    shift
done
small=$([ "$full" = 1 ] || echo --small)
data="${data:-/tmp/tarnwick-bench-data${small:+-small}}"

source "$root/bench/datasets.sh"
cmake --build "$build" --target bench_gdal_generate tarnwick2xl tarnwick2xlplugin -j6 >/dev/null
generateDatasets "$build" "$data" $small

work="$(mktemp -d /tmp/tarnwick-processing-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# The provider installed as its package installs it, found and enabled as there.
for component in cli qgis_plugin; do
    DESTDIR="$work/install" cmake --install "$build" --component $component >/dev/null
done
host=$(find "$work/install" -path '*/bin/tarnwick2xl')
provider=$(find "$work/install" -path '*/tarnwick2xl/metadata.txt')
settings=$(find "$work/install" -path '*/xdg/QGIS/QGIS3.ini')
mkdir -p "$work/home" "$work/runtime" "$work/tmp" "$work/out"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
    QT_QPA_PLATFORM=offscreen QGIS_PLUGINPATH="$(dirname "$(dirname "$provider")")" \
    XDG_CONFIG_DIRS="$(dirname "$(dirname "$settings")")"

polygons="$data/polygons.gpkg"
fewer="$work/polygons-50000.gpkg"
ogr2ogr -q -limit 50000 "$fewer" "$polygons" polygons
out="$work/out"
/usr/bin/python3 "$root/bench/processing/chain_models.py" "$work" "$polygons" "$out/chain.xlsx" \
    2>/dev/null
# The vertices' chain reads the 50,000 polygons.
sed -i "s|\"INPUT=$polygons\"|\"INPUT=$fewer\"|" "$work/vertices.calls"

# measure NAME COMMAND...: appends "NAME wall peak" (seconds, MiB) to $work/figures.
measure() {
    local name=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr" ||
        { echo "$name failed:" >&2; tail -5 "$work/stderr" "$work/stdout" >&2; exit 1; }
    echo "$name $(awk '{ printf "%s %.1f", $1, $2 / 1024 }' "$work/time")" >>"$work/figures"
}
# chain NAME CALLS: one qgis_process call a line of CALLS (a JSON list of its arguments), as one
# figure.
chain() {
    local name=$1 wall=0 peak=0 line w p
    while read -r line; do
        mapfile -t arguments < <(/usr/bin/python3 -c \
            'import json, sys; print("\n".join(json.loads(sys.argv[1])))' "$line")
        /usr/bin/time -f "%e %M" -o "$work/time" qgis_process.bin "${arguments[@]}" \
            >"$work/stdout" 2>"$work/stderr" ||
            { echo "$name: ${arguments[1]} failed:" >&2; tail -5 "$work/stdout" >&2; exit 1; }
        read -r w p <"$work/time"
        wall=$(awk -v a="$wall" -v b="$w" 'BEGIN { print a + b }')
        peak=$(awk -v a="$peak" -v b="$p" 'BEGIN { print (b > a ? b : a) }')
    done <"$2"
    echo "$name $wall $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" >>"$work/figures"
    rm -f "$work"/step*.gpkg
}

common=(--srs EPSG:3857 --id fid --area --perimeter --centroid --field id --field name --field value
    --field day)
algorithm=(qgis_process.bin run tarnwick2xl:exportproperties -- CRS=EPSG:3857 ID_FIELD=fid AREA=1
    PERIMETER=1 CENTROID=1 FIELDS=id FIELDS=name FIELDS=value FIELDS=day)
for round in $(seq "$repeat"); do
    echo "round $round of $repeat" >&2
    for job in features vertices; do
        if [ $job = features ]; then input=$polygons; extra=(); vertices=(); else
            input=$fewer; extra=(--vertices); vertices=(VERTICES=1); fi
        measure "$job host-1" "$host" "$input" "${common[@]}" "${extra[@]}" --threads 1 \
            -o "$out/host-1.xlsx" --force
        measure "$job algorithm-1" "${algorithm[@]}" "INPUT=$input" \
            "OUTPUT=$out/algorithm-1.xlsx" THREADS=1 "${vertices[@]}"
        cmp -s "$out/host-1.xlsx" "$out/algorithm-1.xlsx" ||
            echo "$job: the files differ" >>"$work/differ"
        measure "$job host-n" "$host" "$input" "${common[@]}" "${extra[@]}" \
            -o "$out/host-n.xlsx" --force
        measure "$job algorithm-n" "${algorithm[@]}" "INPUT=$input" \
            "OUTPUT=$out/algorithm-n.xlsx" "${vertices[@]}"
        cmp -s "$out/host-n.xlsx" "$out/algorithm-n.xlsx" ||
            echo "$job: the files differ" >>"$work/differ"
        step=$([ $job = features ] && echo measures || echo points)
        measure "$job qgis-model" qgis_process.bin run "$work/$job.model3" -- "layer=$input" \
            "$step:table=$out/model.xlsx"
        chain "$job qgis-calls" "$work/$job.calls"
        rm -f "$out"/*.xlsx
    done
done

threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8
features=$(ogrinfo -so "$polygons" polygons | awk -F': ' '/Feature Count/ {print $2}')
echo "polygons: $features (features), 50000 (vertices); load average" \
    "$(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores, default threads $threads;" \
    "fastest of $repeat rounds"
fastest() { # fastest "JOB RUN": "wall peak" of its fastest round
    awk -v n="$1" '$1 " " $2 == n {print $3, $4}' "$work/figures" | sort -n | head -1
}
printf '%-9s %-36s %8s %9s %8s\n' job run "wall s" "peak MiB" "vs host"
for job in features vertices; do
    for run in host-1 algorithm-1 host-n algorithm-n qgis-model qgis-calls; do
        read -r wall peak < <(fastest "$job $run")
        # QGIS's chains run on one thread.
        read -r base _ < <(fastest "$job host-$([ "${run%-n}" != "$run" ] && echo n || echo 1)")
        case $run in
        host-1) label="tarnwick2xl --threads 1" ;;
        algorithm-1) label="the algorithm, THREADS=1" ;;
        host-n) label="tarnwick2xl ($threads threads)" ;;
        algorithm-n) label="the algorithm ($threads threads)" ;;
        qgis-model) label="QGIS's algorithms, one model call" ;;
        qgis-calls) label="QGIS's algorithms, $(wc -l <"$work/$job.calls") calls" ;;
        esac
        printf '%-9s %-36s %8.2f %9.1f %7.2fx\n' "$job" "$label" "$wall" "$peak" \
            "$(awk -v a="$wall" -v b="$base" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    done
done
if [ -s "$work/differ" ]; then
    sort -u "$work/differ"
    exit 1
fi
echo "check: the algorithm's workbooks are the command-line host's, byte for byte"
