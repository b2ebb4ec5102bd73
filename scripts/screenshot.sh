#!/usr/bin/env bash
# Takes docs/screenshot.png: the window program under Xvfb at 96 DPI, cropped
# to the window. Needs xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/app/simps}
out=${2:-docs/screenshot.png}
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c '
    "$0" & pid=$!
    for _ in $(seq 50); do
        id=$(xdotool search --name "^INTEGRALE-Simpson$" 2>/dev/null | head -1) && [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 0.5
    import -window root /tmp/simps-screen.$$.png
    geometry=$(xdotool getwindowgeometry --shell "$id")
    eval "$geometry"
    convert /tmp/simps-screen.$$.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
    rm -f /tmp/simps-screen.$$.png
    kill "$pid"; wait "$pid" 2>/dev/null || true
' "$program" "$out"
echo "wrote $out"
