#!/usr/bin/env bash
# Uses Simps as a new user would: starts it with the README's run command on a
# virtual X display (Xvfb, 96 DPI), types 1/x over [1, 2] with eps 1e-14 into
# the fields with real key presses, clicks "Calcola" with the mouse, copies the
# result field to the clipboard and checks it. Leaves a screenshot of the window
# with its result in docs/screenshot-result.png.
#
# The click goes to "Calcola"'s place in the layout, scaled as the window
# scales it: T is the line height of the form's font, 15 with the Liberation
# Sans that ./dev.sh installs (SIMPS_T overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."
expected=0.69314718055995
shot=${1:-docs/screenshot-result.png}
T=${SIMPS_T:-15}

command -v xvfb-run >/dev/null || { echo "needs xvfb-run (./dev.sh test installs it)" >&2; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -s "$expected" "$shot" "$T" <<'SESSION'
set -euo pipefail
expected=$1 shot=$2 T=$3
./dev.sh run > /tmp/simps-run.$$.log 2>&1 & runner=$!
cleanup() { pkill -f build/release/app/simps 2>/dev/null || true; wait "$runner" 2>/dev/null || true; }
trap cleanup EXIT

id=
for _ in $(seq 600); do  # the first run installs and builds: up to ten minutes
    id=$(xdotool search --name "^INTEGRALE-Simpson$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$runner" 2>/dev/null || { cat /tmp/simps-run.$$.log >&2; echo "the program ended" >&2; exit 1; }
    sleep 1
done
[ -n "$id" ] || { echo "no window appeared" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$id"
sleep 0.3

press() { xdotool key --delay 40 "$@"; sleep 0.1; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.1; }

# The focus starts in a; the tab order is a, ESCI, Calcola, b, eps, result, c, d, e, f, p, q, r, t.
press Tab Tab Tab Tab            # eps
type_text 1e-14
press Tab Tab Tab Tab Tab        # result, c, d, e, f
type_text 1
press Tab Tab Tab                # p, q, r
type_text 1

# Click the middle of "Calcola" (Left 144, Top 272, Width 105, Height 33 at T = 16).
muldiv() { echo $(( ($1 * $2 * 2 + $3) / ($3 * 2) )); }
left=$(muldiv 144 "$T" 16) right=$(muldiv 249 "$T" 16)
top=$(muldiv 272 "$T" 16) bottom=$(muldiv 305 "$T" 16)
xdotool mousemove --window "$id" $(( (left + right) / 2 )) $(( (top + bottom) / 2 )) click 1
sleep 1

# From "Calcola": b, eps, result. Tab selects the whole field; copy it.
press Tab Tab Tab ctrl+c
result=$(xclip -o -selection clipboard 2>/dev/null || true)

import -window root /tmp/simps-screen.$$.png
eval "$(xdotool getwindowgeometry --shell "$id")"
convert /tmp/simps-screen.$$.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
rm -f /tmp/simps-screen.$$.png /tmp/simps-run.$$.log

echo "result field: $result"
[ "$result" = "$expected" ] || { echo "expected $expected" >&2; exit 1; }
echo "ok: 1/x over [1, 2] with eps 1e-14 gives $expected"
SESSION
