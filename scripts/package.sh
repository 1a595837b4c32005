#!/usr/bin/env bash
# Builds the Debian packages tarnwick2xl, tarnwick2xl-desktop and qgis-plugin-tarnwick2xl into
# packages/ (PACKAGE_DIR): a build of the shipped programs alone (no tests, no benchmarks), with
# Debian's hardening flags from dpkg-buildflags and the Depends that dpkg-shlibdeps computes.
# Further arguments go to CMake's configure (scripts/test.sh adds -DTARNWICK_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --packaging

build=${PACKAGE_BUILD_DIR:-build-package}
out=${PACKAGE_DIR:-packages}

# Every hardening feature Debian has, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
# CMake reads no CPPFLAGS, so the preprocessor's flags (_FORTIFY_SOURCE) join the compilers'.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Build type None: the optimisation and debugging flags are Debian's alone.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF \
    -DTARNWICK_WITH_QT=ON -DTARNWICK_WITH_QGIS=ON -DTARNWICK_MAN_PAGES=ON "$@" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$out"
rm -f "$out"/*.deb
cp "$build"/*.deb "$out"/
for deb in "$out"/*.deb; do
    echo "Built $(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
done
