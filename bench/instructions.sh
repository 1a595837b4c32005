#!/usr/bin/env bash
# The export benchmark's one-thread rows counted in instructions instead of seconds: the host
# (--threads 1) and the floor (bench/gdal/floor.cpp) each run under valgrind's callgrind on the
# same layer, text and XML, with and without the vertices, and the counts set against each other.
# Instruction counts do not move with the machine's load, so they say what a loaded machine's
# seconds cannot. Each count is also taken over the layer's first ten features, and that
# start-up (loading the libraries, opening the dataset, PROJ's database) set apart: the "per
# feature" ratio is the one a layer of millions of features shows.
#
#   bench/instructions.sh [--full] [--data DIR] [--only LAYER] [--markdown]
#
# Layers as bench/export.sh makes them, a tenth of their size unless --full (DIR keeps them;
# default /tmp/tarnwick-bench-data-small, or without -small). Target: the host within 1.05 times
# the floor per feature. Under callgrind a run takes about fifty times as long as it does alone:
# about fifteen minutes in all at a tenth of the size.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

small="--small"
data=""
only=""
markdown=0
while [ $# -gt 0 ]; do
    case "$1" in
    --full) small="" ;;
    --data) data="$2"; shift ;;
    --only) only="$2"; shift ;;
    --markdown) markdown=1 ;;
    *) echo "usage: $0 [--full] [--data DIR] [--only LAYER] [--markdown]" >&2; exit 2 ;;
    esac
    shift
done
data="${data:-/tmp/tarnwick-bench-data${small:+-small}}"
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 2; }

source "$root/bench/datasets.sh"
buildRelease "$root" "$build" tarnwick2xl bench_gdal_generate bench_gdal_floor
host="$build/hosts/cli/tarnwick2xl"
floor="$build/bench/gdal/bench_gdal_floor"
generateDatasets "$build" "$data" $small

work="$(mktemp -d /tmp/tarnwick-instructions.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# count COMMAND...: the instructions the command executes, from callgrind's summary.
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/callgrind" ||
        { cat "$work/callgrind" >&2; exit 1; }
    awk '/Collected :/ { print $NF }' "$work/callgrind"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
millions() { awk -v a="$1" 'BEGIN { printf "%.1f", a / 1e6 }'; }

if [ "$markdown" = 1 ]; then exec 3>&2; else exec 3>&1; fi
row='%-8s %8s %-4s %-8s %10s %10s %7s %9s %9s %8s %s\n'
printf "$row" layer features out lines "host M" "floor M" ratio "host/ft" "floor/ft" "per ft" verdict >&3
results="$work/results"
: >"$results"
fails=0
for layer in polygons points lines; do
    [ -n "$only" ] && [ "$only" != "$layer" ] && continue
    dataset="$data/$layer.gpkg"
    features=$(ogrinfo -so -ro "$dataset" "$layer" | awk -F': ' '/^Feature Count/ { print $2 }')
    ogr2ogr -f GPKG -limit 10 "$work/first.gpkg" "$dataset" "$layer" -nln "$layer"
    for out in txt xml; do
        for lines in vertices features; do
            flag=""
            [ "$lines" = vertices ] && flag="--vertices"
            declare -A n=()
            for source in "$dataset" "$work/first.gpkg"; do
                key=all
                [ "$source" = "$dataset" ] || key=first
                n[host.$key]=$(count "$host" "$source" --layer "$layer" --srs EPSG:3857 --area \
                    --perimeter --centroid $flag --all-fields -q --force --threads 1 \
                    -o "$work/host.$out")
                n[floor.$key]=$(count "$floor" "$source" "$layer" "$out" "$lines" "$work/floor.$out")
                cmp -s "$work/host.$out" "$work/floor.$out" ||
                    { echo "$0: the host's $layer $out $lines differs from the floor's" >&2; exit 1; }
            done
            perHost=$(awk -v a="${n[host.all]}" -v b="${n[host.first]}" -v f="$features" \
                'BEGIN { printf "%.0f", (a - b) / (f - 10) }')
            perFloor=$(awk -v a="${n[floor.all]}" -v b="${n[floor.first]}" -v f="$features" \
                'BEGIN { printf "%.0f", (a - b) / (f - 10) }')
            whole=$(ratio "${n[host.all]}" "${n[floor.all]}")
            per=$(ratio "$perHost" "$perFloor")
            verdict="met"
            if ! awk -v r="$per" 'BEGIN { exit !(r <= 1.05) }'; then
                verdict="missed by $(awk -v r="$per" 'BEGIN { printf "%.0f", (r / 1.05 - 1) * 100 }')%"
                fails=$((fails + 1))
            fi
            printf "$row" "$layer" "$features" "$out" "$lines" "$(millions "${n[host.all]}")" \
                "$(millions "${n[floor.all]}")" "$whole" "$perHost" "$perFloor" "$per" "$verdict" >&3
            printf '%s\t' "$layer" "$features" "$out" "$lines" "$(millions "${n[host.all]}")" \
                "$(millions "${n[floor.all]}")" "$whole" "$perHost" "$perFloor" "$per" >>"$results"
            printf '%s\n' "$verdict" >>"$results"
            rm -f "$work/host.$out" "$work/floor.$out"
        done
    done
    rm -f "$work/first.gpkg"
done

echo >&3
echo "start-up (the first ten features) is set apart in the per-feature figures;" \
    "rows missing 1.05x per feature: $fails" >&3
if [ "$markdown" = 1 ]; then
    args=""
    [ -z "$small" ] && args+=" --full"
    echo "Instruction counts (\`bash bench/instructions.sh${args} --markdown\`), one thread," \
        "under callgrind; per feature: the counts over the whole layer less those over its first" \
        "ten features, divided by the features after them."
    echo
    echo "| layer | features | out | lines | host M | floor M | vs floor | host per feature | floor per feature | vs floor | verdict |"
    echo "|---|---:|---|---|---:|---:|---:|---:|---:|---:|---|"
    while IFS=$'\t' read -r layer features out lines h f whole ph pf per verdict; do
        echo "| $layer | $features | $out | $lines | $h | $f | ${whole}x | $ph | $pf | ${per}x | $verdict |"
    done <"$results"
    echo
    echo "Rows missing 1.05x per feature: $fails."
fi
