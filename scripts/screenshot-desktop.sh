#!/usr/bin/env bash
# Takes docs/desktop-dialog.png: the desktop host under Xvfb over the sample map, its command
# clicked and a layer chosen in the export dialog. Without a sample map in examples/, a tiny
# dataset made here with ogr2ogr stands in.
#
#   scripts/screenshot-desktop.sh [OUTPUT.png]
#
# BUILD_DIR names the build folder (default build-qt); DELAY the seconds the windows get to
# settle before the capture (default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-qt}
host=$build/hosts/desktop/tarnwick2xl-desktop
output=${1:-$root/docs/desktop-dialog.png}
delay=${DELAY:-3}

if [ ! -x "$host" ]; then
    echo "screenshot-desktop: no $host; build it with" >&2
    echo "  cmake --build $build --target tarnwick2xl-desktop" >&2
    exit 1
fi
for tool in Xvfb import ogr2ogr; do
    command -v "$tool" >/dev/null || {
        echo "screenshot-desktop: $tool is missing; run scripts/install-deps.sh --full" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

datasets=()
layer=
if [ -f "$root/examples/sample.gpkg" ]; then
    datasets=("$root/examples/sample.gpkg")
    layer=$(ogrinfo -q "$root/examples/sample.gpkg" | sed -n 's/^1: \([^ ]*\) .*/\1/p')
elif [ -f "$root/examples/parcels.gpkg" ] && [ -f "$root/examples/network.gpkg" ]; then
    datasets=("$root/examples/parcels.gpkg" "$root/examples/network.gpkg")
    layer=parcels
else
    cat >"$work/fields.geojson" <<'EOF'
{"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"001","name":"North field"},"geometry":{"type":"Polygon","coordinates":[[[9.10,45.40],[9.11,45.40],[9.11,45.41],[9.10,45.41],[9.10,45.40]]]}},
{"type":"Feature","properties":{"code":"002","name":"South field"},"geometry":{"type":"Polygon","coordinates":[[[9.10,45.39],[9.11,45.39],[9.11,45.40],[9.10,45.40],[9.10,45.39]]]}}
]}
EOF
    ogr2ogr -q -f GPKG -nln fields "$work/sample.gpkg" "$work/fields.geojson"
    datasets=("$work/sample.gpkg")
    layer=fields
fi

# Runs inside the virtual display: the host, then the capture once the windows have settled.
cat >"$work/capture.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
output=$1 delay=$2 host=$3 layer=$4
shift 4
"$host" "$@" --choose-layer "$layer" &
pid=$!
sleep "$delay"
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "screenshot-desktop: the host ended before the capture" >&2
    exit 1
fi
import -window root -depth 8 "PNG8:$output"
kill "$pid"
wait "$pid" 2>/dev/null || true
EOF
chmod +x "$work/capture.sh"

mkdir -p "$(dirname "$output")"
XDG_RUNTIME_DIR=$work bash "$root/scripts/with-xvfb.sh" -s "-screen 0 800x600x24 -dpi 96" \
    "$work/capture.sh" "$output" "$delay" "$host" "$layer" "${datasets[@]}"
echo "$output"
