# Sourced by the benchmark scripts: the Release build they measure and the generated layers.

# Builds the targets in BUILD as the benchmarks measure them: Release, without Qt and QGIS.
# GCC 12 at -O3 raises a false -Wrestrict in platform/console's string concatenation (GCC bug
# 105329); it stays a warning here so that a Release build goes through.
buildRelease() { # root build target...
    local root=$1 build=$2
    shift 2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF \
        -DTARNWICK_WITH_QGIS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
    cmake --build "$build" --target "$@" -j6 >/dev/null
}

# Generates the layers into DATA unless they are there already. The stamp names the
# generator's build, so a changed recipe makes new datasets.
generateDatasets() { # build data [--small]
    local build=$1 data=$2 small=${3:-}
    local stamp
    stamp="$data/generated.$(cksum <"$build/bench/gdal/bench_gdal_generate" | cut -d' ' -f1)"
    if [ ! -e "$stamp" ]; then
        mkdir -p "$data"
        rm -f "$data"/generated.* "$data"/*.gpkg
        "$build/bench/gdal/bench_gdal_generate" "$data" $small >/dev/null
        touch "$stamp"
    fi
}
