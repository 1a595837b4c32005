#!/usr/bin/env bash
# Builds and runs the text and XML writers' benchmark: the writers driven through the command
# and its dialog over a generated layer of 100,000 and 1,000,000 16-vertex polygons, each run in
# a fresh process, against a direct loop measured in the same run.
#
#   bench/writers.sh [--small] [--repeat R] [--dir DIR]
#
# --small runs 10 times fewer features. Outputs go to DIR (/tmp) and are deleted after each run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
# GCC 12 at -O3 raises a false -Wrestrict in platform/console's string concatenation (GCC bug
# 105329); it stays a warning here so that a Release build goes through.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF -DTARNWICK_WITH_QGIS=OFF \
    -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
cmake --build "$build" --target bench_writers -j"$(nproc)" >/dev/null
exec "$build/bench/writers/bench_writers" "$@"
