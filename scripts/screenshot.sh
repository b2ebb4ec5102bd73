#!/usr/bin/env bash
# Takes docs/screenshot.png: the window program under Xvfb at 96 DPI, cropped
# to the window. Needs xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/app/simps}
out=${2:-docs/screenshot.png}
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c '
    "$0" & pid=$!
    . scripts/window-wait.sh
    id=$(wait_for_window INTEGRALE-Simpson)
    import -window root /tmp/simps-screen.$$.png
    geometry=$(xdotool getwindowgeometry --shell "$id")
    eval "$geometry"
    convert /tmp/simps-screen.$$.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
    rm -f /tmp/simps-screen.$$.png
    kill "$pid"; wait "$pid" 2>/dev/null || true
' "$program" "$out"
echo "wrote $out"
