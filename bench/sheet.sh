#!/usr/bin/env bash
# Builds and runs the spreadsheet stand-in's benchmark: a full 65,536-row sheet through the
# automation interfaces, saved as .xls and as .xlsx, each in a process of its own so that peak
# memory is the format's own. Targets for .xls: under 2 s and under 150 MB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-sheet-bench}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WITH_QT=OFF >/dev/null
cmake --build "$build" --target bench_sheet -j"$(nproc)" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for format in xls xlsx; do
    "$build/bench/sheet/bench_sheet" "$format" "$work"
done
ls -l "$work"/bench.xls "$work"/bench.xlsx | awk '{print $NF ": " $5 " bytes"}'
