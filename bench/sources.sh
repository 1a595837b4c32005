#!/usr/bin/env bash
# GDAL's own options and the reads of a source, each job set against ogr2ogr doing the same in
# the same run: an OGC API - Features service paged with --oo PAGE_SIZE and filtered with --spat
# (the requests a server of the tests' own counts), a statement's result with --sql, and how much
# of a drawing (DXF) and a MapInfo table the export reads (the bytes strace sees the kernel
# serve). Each time is the lowest of R runs, ours and ogr2ogr's alternating; ogr2ogr writes CSV
# with the geometry as WKT to /dev/null, ours tab-delimited text with the vertices.
#
#   bench/sources.sh [--features N] [--repeat R]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

features=20000
repeat=3
while [ $# -gt 0 ]; do
    case "$1" in
    --features) features="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    *) echo "usage: $0 [--features N] [--repeat R]" >&2; exit 2 ;;
    esac
    shift
done

source "$root/bench/datasets.sh"
buildRelease "$root" "$build" tarnwick2xl
host="$build/hosts/cli/tarnwick2xl"
work=$(mktemp -d)
server=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Points on a grid a tenth of a degree apart, lines of three vertices, as GeoJSON.
/usr/bin/python3 - "$work" "$features" <<'EOF'
import json, sys
folder, n = sys.argv[1], int(sys.argv[2])
def save(name, geometry):
    features = [{"type": "Feature", "id": i + 1, "properties": {"n": i}, "geometry": geometry(i)}
                for i in range(n)]
    json.dump({"type": "FeatureCollection", "features": features}, open(folder + "/" + name, "w"))
save("points.geojson", lambda i: {"type": "Point", "coordinates": [i % 200 * 0.1, i // 200 * 0.1]})
save("lines.geojson", lambda i: {"type": "LineString",
                                 "coordinates": [[i, 0], [i, 1], [i + 0.5, 2]]})
EOF
ogr2ogr "$work/points.gpkg" "$work/points.geojson" -nln points
ogr2ogr -f DXF "$work/lines.dxf" "$work/lines.geojson"
mkdir "$work/tab"
ogr2ogr -f "MapInfo File" "$work/tab/lines.tab" "$work/lines.geojson" 2>/dev/null

/usr/bin/python3 "$root/tests/support/features_server.py" "$work/points.geojson" points \
    "$work/requests.log" >"$work/port" &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
service="OAPIF:http://127.0.0.1:$(cat "$work/port")/"

seconds() { # command...: wall seconds of the run, its output thrown away
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
lowest() { sort -n | head -1; }
requests() { # command...: the feature service's requests for the run
    : >"$work/requests.log"
    "$@" >/dev/null 2>&1
    wc -l <"$work/requests.log"
}
bytes() { # folder command...: the bytes the run read from the folder's files
    local folder=$1
    shift
    strace -f -qq -y -e trace=read,pread64 -o "$work/trace" "$@" >/dev/null 2>&1
    { grep "<$folder/" "$work/trace" || true; } | awk -F'= ' '{s += $NF} END {print s + 0}'
}
ours() { "$host" "$@" -o "$work/out.txt" --format txt --force -q --vertices; }
theirs() { ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ "$@"; }
megabytes() { awk '{printf "%.2f", $1 / 1e6}'; }

# job, then the arguments of each for the same job, ours and ogr2ogr's
jobs=(
    "OGC API - Features, pages of 1,000|$service --oo PAGE_SIZE=1000|$service -oo PAGE_SIZE=1000"
    "OGC API - Features, --spat 1 1 2 2|$service --oo PAGE_SIZE=1000 --spat 1 1 2 2|$service -oo PAGE_SIZE=1000 -spat 1 1 2 2"
    "GeoPackage, --sql|$work/points.gpkg --sql SELECT*FROM\"points\"WHERE\"n\"%2=0 --dialect SQLITE|$work/points.gpkg -sql SELECT*FROM\"points\"WHERE\"n\"%2=0 -dialect SQLITE"
    "DXF|$work/lines.dxf|$work/lines.dxf"
    "MapInfo TAB|$work/tab/lines.tab|$work/tab/lines.tab"
)
printf '| job | ours s | ogr2ogr s | ratio | ours requests | ogr2ogr requests | ours MB read | ogr2ogr MB read |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|\n'
for job in "${jobs[@]}"; do
    IFS='|' read -r name ourArguments theirArguments <<<"$job"
    read -r -a ourArgs <<<"$ourArguments"
    read -r -a theirArgs <<<"$theirArguments"
    mine=()
    peer=()
    for ((r = 0; r < repeat; r++)); do
        peer+=("$(seconds theirs "${theirArgs[@]}")")
        mine+=("$(seconds ours "${ourArgs[@]}")")
    done
    a=$(printf '%s\n' "${mine[@]}" | lowest)
    b=$(printf '%s\n' "${peer[@]}" | lowest)
    if [[ "$name" == OGC* ]]; then
        counts="$(requests ours "${ourArgs[@]}") | $(requests theirs "${theirArgs[@]}") | | "
    else
        folder=$(dirname "${ourArgs[0]}")
        mine=$(bytes "$folder" "$host" "${ourArgs[@]}" -o "$work/out.txt" --format txt --force -q \
            --vertices | megabytes)
        peer=$(bytes "$folder" ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ "${theirArgs[@]}" |
            megabytes)
        counts=" | | $mine | $peer"
    fi
    printf '| %s | %.2f | %.2f | %.2fx | %s |\n' "$name" "$a" "$b" "$(echo "$a / $b" | bc -l)" "$counts"
done
