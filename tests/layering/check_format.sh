#!/usr/bin/env bash
# Holds every C++ source of the tree to the project's .clang-format: each file that clang-format
# would lay out otherwise is named, with the lines it would change.
#   check_format.sh ROOT [CLANG_FORMAT]
set -euo pipefail
root=$1
clangFormat=${2:-clang-format}
if ! command -v "$clangFormat" >/dev/null; then
    echo "clang-format is not installed: scripts/install-deps.sh --full installs it" >&2
    exit 1
fi
cd "$root"
mapfile -d '' files < <(find command dialog errors export hosts platform tests bench examples \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
"$clangFormat" --dry-run -Werror "${files[@]}"
