#!/usr/bin/env bash
# The desktop host as the application menu starts it, with no dataset, under Xvfb: File > Open
# chosen with the keyboard, a dataset's path typed into the file dialog, then the export command
# run from the Tools menu, which the new map's layers enable. xdotool plays the user.
#
#   open-from-menu.sh HOST SAMPLE.gpkg
set -euo pipefail
host=$1 sample=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORMTHEME=""
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A copy, so that nothing the host does can touch the source tree's file.
cp "$sample" "$work/"
sample=$work/$(basename "$sample")

# Runs inside the virtual display.
cat >"$work/play.sh" <<'PLAY'
#!/usr/bin/env bash
set -euo pipefail
host=$1 sample=$2 work=$3
# wait_for NAME [SECONDS]: the id of the first window whose title matches. Asked again and again
# rather than with --sync: a window that goes while xdotool looks at it (a menu, a dialog closing)
# ends that search with a BadWindow error, which is no reason to give up.
wait_for() {
    local deadline=$((SECONDS + ${2:-60})) id
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
# choose WINDOW NAME KEY...: with WINDOW focused, the keys open the window titled NAME. On a
# loaded machine a key can reach the window before its menu bar is ready: the menu is closed and
# the keys given again, a few times, before the test gives up.
choose() {
    local window=$1 name=$2 found
    shift 2
    for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        sleep 0.5
        for key in "$@"; do
            xdotool key "$key"
            sleep 0.5
        done
        if found=$(wait_for "$name" 15) && [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        xdotool key Escape
        sleep 1
    done
    return 1
}
"$host" >"$work/host.log" 2>&1 &
echo $! >"$work/pid"
main=$(wait_for '^tarnwick2xl-desktop$')
dialog=$(choose "$main" '^Open datasets$' alt+f o)
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 10 "$sample"
xdotool key Return
main=$(wait_for '^tarnwick2xl-desktop - ')
choose "$main" 'Export Features' alt+t Return >/dev/null
echo "the export dialog is open over $(xdotool getwindowname "$main")"
PLAY
chmod +x "$work/play.sh"

status=0
bash "$root/scripts/with-xvfb.sh" -s "-screen 0 800x600x24 -dpi 96" "$work/play.sh" "$host" "$sample" "$work" || status=$?
pid=$(cat "$work/pid" 2>/dev/null || echo 0)
if [ "$status" != 0 ]; then
    echo "open-from-menu: the menu did not open the dataset (status $status); the host said:" >&2
    cat "$work/host.log" >&2 || true
    exit 1
fi
grep -qxF "recentFiles=$sample" "$XDG_CONFIG_HOME/tarnwick2xl/tarnwick2xl-desktop.conf" || {
    echo "open-from-menu: the dataset is not among the recent files:" >&2
    cat "$XDG_CONFIG_HOME/tarnwick2xl/tarnwick2xl-desktop.conf" >&2 || true
    exit 1
}
