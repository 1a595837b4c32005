#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then builds it again with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer and runs it once more: the end-to-end tests then
# run the sanitized executable.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# A test that hangs fails after this many seconds instead of holding up the run.
timeout=${TEST_TIMEOUT:-900}

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout"

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
    # Qt- and QGIS-free: the system's Qt and QGIS libraries are not instrumented, and their
    # caches held until exit would be reported as our leaks.
    asan=${ASAN_BUILD_DIR:-build-asan}
    cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON \
        -DTARNWICK_WITH_QT=OFF -DTARNWICK_WITH_QGIS=OFF >/dev/null
    cmake --build "$asan" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:check_initialization_order=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout "$timeout"
fi
