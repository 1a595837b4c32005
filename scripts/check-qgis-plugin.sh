#!/usr/bin/env bash
# Checks the QGIS plug-in in real QGIS: installs it into a folder of its own, writes a fresh
# profile that enables it, opens a sample project under Xvfb and lets scripts/qgis/drive_export.py
# play the user (open the dialog, check its lists, export the selected parcels to a workbook and
# a text file, run the Processing algorithm on them, take a screenshot, try to save over the
# project's own files). The outputs are then judged by independent readers, and QGIS must have
# exited cleanly. The project reads copies of the sample datasets, so that no attempt can touch
# the originals.
#
#   scripts/check-qgis-plugin.sh [--screenshot docs/qgis-dialog.png]
#
# BUILD_DIR names the build folder (build-qgis by default); SKIP_BUILD=1 uses it as it is.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
screenshot_out=""
if [ "${1:-}" = "--screenshot" ]; then
    screenshot_out=$(realpath -m "${2:?--screenshot needs a path}")
fi

build=${BUILD_DIR:-build-qgis}
if [ "${SKIP_BUILD:-0}" != 1 ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$(nproc)" --target tarnwick2xlplugin >/dev/null
fi

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORMTHEME=""
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/out"
chmod 700 "$XDG_RUNTIME_DIR"

# The plug-in package's files and the command-line host its Processing provider runs.
for component in qgis_plugin cli; do
    DESTDIR="$work/install" cmake --install "$build" --component $component >/dev/null
done
plugin=$(find "$work/install" -name 'libtarnwick2xlplugin.so' -print -quit)
[ -n "$plugin" ] || { echo "check-qgis-plugin: the install put no plug-in library" >&2; exit 1; }
provider=$(find "$work/install" -path '*/tarnwick2xl/metadata.txt' -print -quit)
settings=$(find "$work/install" -path '*/xdg/QGIS/QGIS3.ini' -print -quit)
[ -n "$provider" ] && [ -n "$settings" ] ||
    { echo "check-qgis-plugin: the install put no Processing provider" >&2; exit 1; }
# QGIS finds the provider where the package puts it only under /usr; its system settings file,
# which enables it, is found through XDG_CONFIG_DIRS as /etc/xdg is.
export QGIS_PLUGINPATH=$(dirname "$(dirname "$provider")")
export XDG_CONFIG_DIRS=$(dirname "$(dirname "$settings")")

mkdir -p "$work/data"
cp "$root/examples/parcels.gpkg" "$root/examples/network.gpkg" "$work/data/"
# A shapefile the driver adds to the project while it runs.
ogr2ogr -q -f "ESRI Shapefile" "$work/data/pipes.shp" "$work/data/network.gpkg" pipes
QT_QPA_PLATFORM=offscreen /usr/bin/python3 scripts/qgis/make_sample_project.py \
    "$work/data" "$work/sample.qgs" 2>/dev/null

# A fresh profile each run: a crash while loading would leave the plug-in disabled otherwise.
profile="$work/profiles/profiles/default/QGIS"
mkdir -p "$profile"
cat >"$profile/QGIS3.ini" <<INI
[plugins]
searchPathsForPlugins=$(dirname "$plugin")

[Plugins]
libtarnwick2xlplugin=true

[app]
askToSaveMemoryLayers=false

[qgis]
checkVersion=false
INI

status=0
TARNWICK_CHECK_DIR="$work/out" TARNWICK_CHECK_DATA="$work/data" TARNWICK_SCREENSHOT="$work/out/qgis-dialog.png" \
    timeout 150 bash "$root/scripts/with-xvfb.sh" -s "-screen 0 1280x800x24" \
    qgis --profiles-path "$work/profiles" --nologo --noversioncheck \
    --project "$work/sample.qgs" --code "$root/scripts/qgis/drive_export.py" \
    >"$work/qgis.log" 2>&1 || status=$?

failed=0
if [ "$status" -ne 0 ]; then
    echo "check-qgis-plugin: QGIS exited with status $status" >&2
    tail -n 30 "$work/qgis.log" >&2
    failed=1
fi
if [ "$(cat "$work/out/result.txt" 2>/dev/null)" != "passed" ]; then
    echo "check-qgis-plugin: the driver's checks failed:" >&2
    cat "$work/out/driver.log" >&2 2>/dev/null || echo "  (the driver did not run)" >&2
    failed=1
fi
if [ "$failed" -eq 0 ]; then
    /usr/bin/python3 scripts/qgis/check_outputs.py "$root/examples/parcels.gpkg" \
        "$work/out/selected.xls" "$work/out/selected.txt" 001 007 0815 || failed=1
fi
if [ -n "$screenshot_out" ] && [ -f "$work/out/qgis-dialog.png" ]; then
    mkdir -p "$(dirname "$screenshot_out")"
    cp "$work/out/qgis-dialog.png" "$screenshot_out"
    echo "check-qgis-plugin: screenshot in $screenshot_out"
fi
if [ "$failed" -ne 0 ]; then
    echo "check-qgis-plugin: FAILED" >&2
    exit 1
fi
echo "check-qgis-plugin: $(grep -c '^ok' "$work/out/driver.log") checks in QGIS passed, QGIS exited cleanly"
