#!/usr/bin/env bash
# Judges the packages scripts/package.sh made: their names, metadata and contents, lintian's
# verdict, the man page against --help, the icon, and the command-line package unpacked into a
# scratch root, where the installed program runs alone: --version, an export, its completion.
# Usage: check-packages.sh [PACKAGE_DIR]   (default packages/)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(cd "${1:-$root/packages}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
check() { # check NAME COMMAND...: runs the command, quietly unless it fails
    local name=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok      $name"
    else
        failed=$((failed + 1))
        echo "FAILED  $name"
        [ -n "$output" ] && sed 's/^/        /' <<<"$output"
    fi
}

cli=$(ls "$dir"/tarnwick2xl_*_amd64.deb 2>/dev/null)
desktop=$(ls "$dir"/tarnwick2xl-desktop_*_amd64.deb 2>/dev/null)
plugin=$(ls "$dir"/qgis-plugin-tarnwick2xl_*_amd64.deb 2>/dev/null)

has_files() { # has_files DEB PATH...: the package holds each path
    local listing
    listing=$(dpkg-deb -c "$1" | awk '{print $6}') || return 1
    shift
    local path status=0
    for path in "$@"; do
        grep -qxF "./$path" <<<"$listing" || { echo "missing: $path"; status=1; }
    done
    return $status
}
depends_on() { # depends_on DEB PATTERN...: Depends names each (dpkg-shlibdeps' versioned form)
    local depends
    depends=$(dpkg-deb -f "$1" Depends)
    shift
    local pattern status=0
    for pattern in "$@"; do
        grep -qE "(^|, )$pattern \(>= " <<<"$depends" || { echo "no $pattern in: $depends"; status=1; }
    done
    return $status
}
depends_not_on() {
    ! dpkg-deb -f "$1" Depends | grep -E "$2"
}
field_is() { # field_is DEB FIELD VALUE
    local value
    value=$(dpkg-deb -f "$1" "$2")
    [ "$value" = "$3" ] || { echo "$2 is '$value', not '$3'"; return 1; }
}

check "three packages built" test -n "$cli" -a -n "$desktop" -a -n "$plugin"
[ -n "$cli" ] && [ -n "$desktop" ] && [ -n "$plugin" ] || { echo "0 passed, 1 failed"; exit 1; }

for deb in "$cli" "$desktop" "$plugin"; do
    name=$(basename "$deb" | cut -d_ -f1)
    check "$name: named in its control file" field_is "$deb" Package "$name"
    check "$name: architecture" field_is "$deb" Architecture "$(dpkg --print-architecture)"
    check "$name: synopsis and description" \
        bash -c "dpkg-deb -f '$deb' Description | sed -n 2p | grep -q ."
    check "$name: copyright and changelog" \
        has_files "$deb" "usr/share/doc/$name/copyright" "usr/share/doc/$name/changelog.gz"
    check "$name: Depends from dpkg-shlibdeps" depends_on "$deb" libc6 'libstdc\+\+6'
done

check "tarnwick2xl: program, man page, completion" has_files "$cli" usr/bin/tarnwick2xl \
    usr/share/man/man1/tarnwick2xl.1.gz usr/share/bash-completion/completions/tarnwick2xl
check "tarnwick2xl: Depends on GDAL, PROJ and zlib" \
    depends_on "$cli" 'libgdal[0-9]+' 'libproj[0-9]+' zlib1g
check "tarnwick2xl: no Qt or QGIS among its Depends" depends_not_on "$cli" 'libqt|libqgis'
check "tarnwick2xl: recommends bash-completion, which loads its completion" \
    field_is "$cli" Recommends bash-completion
check "tarnwick2xl-desktop: program, menu entry, icons, man page" has_files "$desktop" \
    usr/bin/tarnwick2xl-desktop usr/share/applications/tarnwick2xl-desktop.desktop \
    usr/share/icons/hicolor/16x16/apps/tarnwick2xl-desktop.png \
    usr/share/icons/hicolor/48x48/apps/tarnwick2xl-desktop.png \
    usr/share/man/man1/tarnwick2xl-desktop.1.gz
check "tarnwick2xl-desktop: Depends on Qt" depends_on "$desktop" libqt5widgets5
check "qgis-plugin-tarnwick2xl: the plug-in in QGIS's plug-in folder" \
    has_files "$plugin" usr/lib/qgis/plugins/libtarnwick2xlplugin.so
check "qgis-plugin-tarnwick2xl: Depends on QGIS" depends_on "$plugin" 'libqgis-gui[0-9.]+'
processing=usr/share/qgis/python/plugins/tarnwick2xl
check "qgis-plugin-tarnwick2xl: the Processing provider in QGIS's Python plug-in folder" \
    has_files "$plugin" $processing/__init__.py $processing/metadata.txt $processing/plugin.py \
    $processing/provider.py $processing/export_algorithm.py $processing/command_line.py \
    $processing/install_paths.py $processing/icon.png etc/xdg/QGIS/QGIS3.ini
check "qgis-plugin-tarnwick2xl: the settings file that enables it is a conffile" \
    bash -c "dpkg-deb -I '$plugin' conffiles | grep -qx /etc/xdg/QGIS/QGIS3.ini"
same_version_of_cli() {
    local depends version
    depends=$(dpkg-deb -f "$plugin" Depends)
    version=$(dpkg-deb -f "$cli" Version)
    grep -qF "tarnwick2xl (= $version)" <<<"$depends" && grep -q 'python3-qgis' <<<"$depends" ||
        { echo "Depends: $depends"; return 1; }
}
check "qgis-plugin-tarnwick2xl: Depends on the command-line host of its version and PyQGIS" \
    same_version_of_cli
provider_finds_the_program() {
    local unpacked=$scratch/provider
    dpkg-deb -x "$cli" "$unpacked" && dpkg-deb -x "$plugin" "$unpacked" || return 1
    local relative
    relative=$(sed -n 's/^PROGRAM = "\(.*\)"$/\1/p' "$unpacked/$processing/install_paths.py")
    [ "$(realpath -m "$unpacked/$processing/$relative")" = "$unpacked/usr/bin/tarnwick2xl" ] ||
        { echo "the provider looks for the program at $relative"; return 1; }
}
check "qgis-plugin-tarnwick2xl: the provider runs the installed command-line host" \
    provider_finds_the_program

lintian_errors() {
    local report
    report=$(lintian "$cli" "$desktop" "$plugin" 2>&1 | grep -v 'running with root privileges')
    [ -n "$report" ] && sed 's/^/lintian: /' <<<"$report" >&2
    ! grep -q '^E:' <<<"$report"
}
check "lintian reports no error" lintian_errors

# The command-line package alone, unpacked into a scratch root.
installed=$scratch/root
dpkg-deb -x "$cli" "$installed"
program=$installed/usr/bin/tarnwick2xl
no_rpath() { ! readelf -d "$program" | grep -E 'RPATH|RUNPATH'; }
check "installed program carries no RPATH" no_rpath
only_system_libraries() {
    ldd "$program" | awk '/=>/ {print $3}' | grep -vE '^/(usr/)?lib' && return 1
    ! ldd "$program" | grep 'not found'
}
check "installed program finds every library on the system" only_system_libraries
check "installed program: --version" bash -c "'$program' --version | grep -qx 'tarnwick2xl [0-9.]*'"

export_from_root() {
    cd "$scratch" || return 1
    cp "$root"/examples/parcels.gpkg . || return 1
    "$program" parcels.gpkg --layer parcels -o parcels.txt --id code --area --vertices || return 1
    "$program" parcels.gpkg --layer parcels -o parcels.xlsx --all-fields || return 1
    head -1 parcels.txt | grep -q $'^ID\tArea\t' || { head -1 parcels.txt; return 1; }
    [ "$(head -c 2 parcels.xlsx)" = PK ] || { echo "parcels.xlsx is no zip archive"; return 1; }
}
check "installed program: an export to text and to a workbook" export_from_root

man_page_follows_help() {
    local page option status=0
    page=$(zcat "$installed/usr/share/man/man1/tarnwick2xl.1.gz" | sed 's/\\-/-/g') || return 1
    for option in $("$program" --help | awk '/^  -/ {for (i = 1; i <= NF && $i ~ /^-/; i++) {sub(/,$/, "", $i); print $i}}'); do
        grep -qF -- "$option" <<<"$page" || { echo "the man page lacks $option"; status=1; }
    done
    grep -q '^\.SH NAME' <<<"$page" || { echo "no NAME section"; status=1; }
    return $status
}
check "man page lists every option of --help" man_page_follows_help

completion() { # completion WORD...: what Tab offers for the last word, one a line
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        _tarnwick2xl "$1" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' \
        completion "$installed/usr/share/bash-completion/completions/tarnwick2xl" "$program" "$@"
}
offers() { # offers "EXPECTED LINES" WORD...
    local expected=$1 got
    shift
    got=$(cd "$root" && completion "$@")
    [ "$got" = "$expected" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; return 1; }
}
check "completion: options" offers $'--field\n--force\n--format' --f
check "completion: formats" offers $'excel\ntxt\nxls\nxlsx\nxml' x.gpkg --format ''
check "completion: layer kinds" offers $'point\npolygon\npolyline' x.gpkg --kind p
check "completion: layer names from --list" \
    offers $'parcels\npipes\nsensors\nwells' examples/parcels.gpkg -o out.txt \
    examples/network.gpkg --layer ''
check "completion: a layer's field names from --list" \
    offers $'diameter_mm\nfid\nlaid\nmaterial\nname' examples/network.gpkg --layer pipes --field ''
check "completion: reference codes from --list-srs" offers $'3857' x.gpkg --srs EPSG:3857

icon_is_the_picture() {
    local icon=$scratch/icon
    dpkg-deb -x "$desktop" "$icon" || return 1
    local png=$icon/usr/share/icons/hicolor/16x16/apps/tarnwick2xl-desktop.png
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG 16x16" ] || { identify "$png"; return 1; }
    # The picture's magenta background is transparent; its black frame is not.
    [ "$(convert "$png" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || { echo "corner not transparent"; return 1; }
    [ "$(convert "$png" -format '%[fx:p{7,0}.a]' info:)" = 1 ] || { echo "frame transparent"; return 1; }
}
check "desktop icon: the command's 16x16 picture, background transparent" icon_is_the_picture
desktop_entry() {
    local entry
    entry=$(dpkg-deb --fsys-tarfile "$desktop" | tar -xO ./usr/share/applications/tarnwick2xl-desktop.desktop)
    grep -qx 'Exec=tarnwick2xl-desktop %F' <<<"$entry" && grep -qx 'Icon=tarnwick2xl-desktop' <<<"$entry" &&
        grep -qx 'Type=Application' <<<"$entry"
}
check "desktop entry starts the host with its icon" desktop_entry

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
