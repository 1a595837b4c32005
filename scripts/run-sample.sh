#!/usr/bin/env bash
# Builds the command-line host and exports the sample map's parcels, with every measure, the
# vertices and all fields, to a workbook, a tab-delimited text file and an XML file in out/.
# The map is both sample datasets (parcels.gpkg and network.gpkg) in Web Mercator
# (EPSG:3857), so the parcels' shapes are projected from WGS 84 on the way out.
# Installs only what the command-line export needs and builds only it.
# Runs from any directory; may be run again (the outputs are overwritten).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
# As scripts/test.sh configures it, so that the test suite's build reuses what this one built.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    >/dev/null
cmake --build build -j"$(nproc)" --target tarnwick2xl

tool="$root/build/hosts/cli/tarnwick2xl"
map=(examples/parcels.gpkg examples/network.gpkg --srs EPSG:3857)
measures=(--area --perimeter --centroid --vertices --all-fields)

echo "The sample map:"
"$tool" "${map[@]}" --list
echo

# The paths written come last, where a newcomer's eye lands when the build's output stops.
mkdir -p out
for output in out/parcels.xls out/parcels.txt out/parcels.xml; do
    "$tool" "${map[@]}" --layer parcels -o "$output" "${measures[@]}" --force
    echo "Wrote $root/$output"
done
