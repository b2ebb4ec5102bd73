#!/usr/bin/env bash
# Uses Simps as a new user would: starts it with the README's run command on a
# virtual X display (Xvfb, 96 DPI), types 1/x over [1, 2] with eps 1e-14 into
# the fields with real key presses, presses "Calcola", copies the result field
# to the clipboard and checks it. Leaves a screenshot of the window with its
# result in docs/screenshot-result.png.
#
# Controls are reached the way a keyboard user reaches them: Tab from the
# field that has the focus at start, then Enter on "Calcola". Nothing depends
# on where the fonts put the controls. The script ends only what it started:
# the run command's process group, by its id.
set -euo pipefail
cd "$(dirname "$0")/.."
expected=0.69314718055995
shot=${1:-docs/screenshot-result.png}

command -v xvfb-run >/dev/null || { echo "needs xvfb-run (./dev.sh test installs it)" >&2; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -s "$expected" "$shot" <<'SESSION'
set -euo pipefail
expected=$1 shot=$2
log=$(mktemp)
# In a session of its own: the run command, its build and then the program it
# becomes all share the process group whose id is $runner.
setsid ./dev.sh run > "$log" 2>&1 & runner=$!
cleanup() {
    kill -TERM -- -"$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    rm -f "$log"
}
trap cleanup EXIT

id=
for _ in $(seq 600); do  # the first run installs and builds: up to ten minutes
    id=$(xdotool search --name "^INTEGRALE-Simpson$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$runner" 2>/dev/null || { cat "$log" >&2; echo "the program ended" >&2; exit 1; }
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
press Tab Tab Tab Tab            # t, a, ESCI, Calcola
press Return
sleep 1

# From "Calcola": b, eps, result. Tab selects the whole field; copy it.
press Tab Tab Tab ctrl+c
result=$(xclip -o -selection clipboard 2>/dev/null || true)

import -window "$id" "$shot"

echo "result field: $result"
[ "$result" = "$expected" ] || { echo "expected $expected" >&2; exit 1; }
echo "ok: 1/x over [1, 2] with eps 1e-14 gives $expected"
SESSION
