#!/usr/bin/env bash
# Builds everything and runs the whole test suite; builds the Debian packages with Debian's
# hardening flags and checks them, the command-line package unpacked into a scratch root; then
# builds the suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer and
# runs it once more: the end-to-end tests then run the sanitized executable. Warnings are errors
# in every build but the last: ThreadSanitizer over the export's workers, the feature loop's tests,
# the end-to-end runs on several threads, runs at once in one process and a workbook's threads.
# SKIP_PACKAGES=1 or SKIP_SANITIZERS=1 leave a stage out. Each suite run fails when it leaves
# anything in its own temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --full
jobs=$(nproc)
# A test that hangs fails after this many seconds instead of holding up the run.
timeout=${TEST_TIMEOUT:-900}

# Each run of the suite gets a temporary folder of its own (TMPDIR), which must be empty when the
# run ends: what a test leaves behind fails the run, named.
run_suite() { # run_suite CTEST-ARGUMENT...
    local scratch status=0 left
    scratch=$(mktemp -d)
    # As /tmp is: tests that run the command as another user reach their files there.
    chmod 1777 "$scratch"
    TMPDIR=$scratch ctest "$@" || status=$?
    left=$(ls -A "$scratch")
    rm -rf "$scratch"
    if [ -n "$left" ]; then
        echo "the suite left in its temporary folder:" $left >&2
        [ "$status" != 0 ] || status=1
    fi
    return "$status"
}

# Line tables alone (-g1): backtraces and the sanitizers' reports keep their files and lines, and
# each build takes about a quarter less time than with full debug information.
optimised=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
build=${BUILD_DIR:-build}
# Every part on: a dependency missing here is an error, not a part quietly left out.
cmake -S . -B "$build" "${optimised[@]}" -DTARNWICK_WERROR=ON \
    -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_WITH_QT=ON -DTARNWICK_WITH_QGIS=ON \
    -DTARNWICK_MAN_PAGES=ON >/dev/null
cmake --build "$build" -j "$jobs"
run_suite --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout"

if [ "${SKIP_PACKAGES:-0}" != 1 ]; then
    packages=${PACKAGE_DIR:-packages}
    PACKAGE_DIR=$packages bash scripts/package.sh -DTARNWICK_WERROR=ON
    bash tests/packaging/check-packages.sh "$packages"
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
    # Qt- and QGIS-free: the system's Qt and QGIS libraries are not instrumented, and their
    # caches held until exit would be reported as our leaks.
    asan=${ASAN_BUILD_DIR:-build-asan}
    cmake -S . -B "$asan" "${optimised[@]}" -DTARNWICK_SANITIZE=ON \
        -DTARNWICK_WERROR=ON -DTARNWICK_BUILD_TESTS=ON \
        -DTARNWICK_WITH_QT=OFF -DTARNWICK_WITH_QGIS=OFF >/dev/null
    cmake --build "$asan" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:check_initialization_order=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite --test-dir "$asan" --output-on-failure -j "$jobs" --timeout "$timeout"
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
    tsan=${TSAN_BUILD_DIR:-build-tsan}
    # Warnings stay warnings: GCC 12's instrumentation raises false -Wmaybe-uninitialized.
    cmake -S . -B "$tsan" "${optimised[@]}" -DTARNWICK_SANITIZE_THREADS=ON \
        -DTARNWICK_WERROR=OFF -DTARNWICK_BUILD_TESTS=ON \
        -DTARNWICK_WITH_QT=OFF -DTARNWICK_WITH_QGIS=OFF >/dev/null
    cmake --build "$tsan" -j "$jobs" --target export_feature_run_tests tarnwick2xl \
        reliability_end_to_end_tests platform_run_context_tests cli_run_tests RowWindow_test
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
        run_suite --test-dir "$tsan" --output-on-failure -j "$jobs" --timeout "$timeout" \
        -R 'FeatureRunTest|ParallelExport|RunContext|CliRun|RowWindow'
fi
