#!/usr/bin/env bash
# Installs the Debian packages a part of the work needs; does nothing for packages already there.
#   install-deps.sh              what building and running the command-line export needs
#   install-deps.sh --packaging  and what building and checking the .deb packages needs
#   install-deps.sh --full       and what the whole test suite needs (the test set below)
set -euo pipefail

# The command-line export: compiler, build, GIS data, projection, workbooks.
light=(
    build-essential cmake pkg-config          # compiler and build
    libproj-dev proj-data                     # projection
    libgdal-dev                               # GIS data
    libsqlite3-dev                            # SQLite under PROJ and GeoPackages, set up once
    libpq-dev                                 # PostgreSQL connection strings read (and masked) as libpq reads them
    zlib1g-dev                                # deflate, for .xlsx workbooks and their read-back
)
# The three packages: the desktop host and the plug-in, the man page, the packaging tools.
packaging=(
    qtbase5-dev                               # windows and dialogs
    libqgis-dev                               # the QGIS host's libraries and headers (plug-in)
    help2man                                  # the man page, from --help
    dpkg-dev file                             # dpkg-shlibdeps computes the packages' Depends
    lintian                                   # judges the packages
)
# The test suite.
tests=(
    libgtest-dev googletest                   # unit tests
    proj-bin                                  # cs2cs for reference figures
    gdal-bin python3-gdal                     # independent readers and writers of GIS data
    fonts-liberation2 fonts-dejavu-core       # the dialog's font; a second font for its caption test
    python3-xlrd                              # independent .xls reader in the tests
    python3-openpyxl                          # independent .xlsx reader in the tests
    libreoffice-calc-nogui                    # independent reader of both workbook formats
    libxml2-utils                             # xmllint, independent XML reader in the tests
    poppler-utils                             # pdftotext: what LibreOffice prints of a workbook
    sqlite3                                   # damages GeoPackages for the reliability tests
    unzip                                     # independent zip reader in the tests
    zip                                       # zipped datasets for the input guard's tests
    python3-shapely                           # GEOS figures for measures in the tests
    imagemagick                               # identify, to check the command's bitmap
    xvfb xauth                                # a display for the window tests
    xdotool                                   # keys and clicks of a user, for the desktop host's menu test
    qgis                                      # real QGIS for the plug-in check
    python3-qgis                              # drives real QGIS in the plug-in check (/usr/bin/python3)
    bash-completion                           # the completion's helpers, for its test
    libxlsxwriter-dev                         # the workbook benchmark's floor
    time                                      # /usr/bin/time: wall, CPU and peak memory in bench/export.sh
    postgresql-15-postgis-3                   # a PostGIS server the source tests start of their own
    strace                                    # the bytes an export reads from its source, in the tests
    clang-format                              # the format check holds every source to .clang-format
)

packages=("${light[@]}")
case "${1:-}" in
"") ;;
--packaging) packages+=("${packaging[@]}") ;;
--full) packages+=("${packaging[@]}" "${tests[@]}") ;;
*)
    echo "usage: install-deps.sh [--packaging | --full]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
