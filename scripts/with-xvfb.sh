#!/usr/bin/env bash
# Runs a command on a virtual display of its own, which ends with it. Xvfb picks the display
# number itself (-displayfd), taking it atomically: xvfb-run -a looks for a free number first and
# then starts the server, so two runs starting at once can pick the same number, and the second's
# windows and keys land on the first's display.
#
#   with-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT]...
set -euo pipefail
server_arguments="-screen 0 1280x1024x24"
if [ "${1:-}" = -s ]; then
    server_arguments=$2
    shift 2
fi
dir=$(mktemp -d)
xvfb=
stop() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap stop EXIT
mkfifo "$dir/display"
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_arguments 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
number=
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
