#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample run use; does nothing for
# packages already there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config          # compiler and build
    libgtest-dev googletest                   # unit tests
    libproj-dev proj-bin proj-data            # projection, and cs2cs for reference figures
    libgdal-dev gdal-bin python3-gdal         # GIS data, and independent readers in the tests
    libxlsxwriter-dev                         # .xlsx workbooks
    libminizip-dev                            # reads written .xlsx back to prove every part whole
    qtbase5-dev                               # windows and dialogs
    fonts-liberation2 fonts-dejavu-core       # the dialog's font; a second font for its caption test
    python3-xlrd                              # independent .xls reader in the tests
    python3-openpyxl                          # independent .xlsx reader in the tests
    libreoffice-calc-nogui                    # independent reader of both workbook formats
    libxml2-utils                             # xmllint, independent XML reader in the tests
    poppler-utils                             # pdftotext: what LibreOffice prints of a workbook
    sqlite3                                   # damages GeoPackages for the reliability tests
    python3-shapely                           # GEOS figures for measures in the tests
    imagemagick                               # identify, to check the command's bitmap
    xvfb xauth                                # a display for the window tests
    qgis libqgis-dev                          # the QGIS host, its libraries and headers (plug-in)
    python3-qgis                              # drives real QGIS in the plug-in check (/usr/bin/python3)
    time                                      # /usr/bin/time: wall, CPU and peak memory in bench/export.sh
    postgresql-15-postgis-3                   # a PostGIS server the source tests start of their own
)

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
