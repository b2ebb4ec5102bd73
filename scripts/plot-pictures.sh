#!/usr/bin/env bash
# The README's pictures of the plot, made by the program itself:
#   docs/plot-smooth.png   simps-cli --plot of (x³ − 2x + 1)/(x² + 1) over [−2, 2]
#   docs/plot-pole.png     simps-cli --plot of 1/(x − 0.3) over [0, 1], whose
#                          refinement runs to its bound (half a minute or so)
#   docs/convergence-*.png simps-cli --convergence: smooth ((x³ − 2x + 1)/(x² + 1)
#                          over [−2, 2]), cube (x³ over [0, 1]: Simpson is exact),
#                          peak (1e-6/((x − 0.3)² + 1e-12) over [0, 1]: the rule
#                          stops early), pole (1/(x − 0.3) over [0, 1], the same run
#                          as plot-pole.png)
#   docs/screenshot-grafico.png
#                          the main window and the window "Grafico" after
#                          x/(x² + 0.01) over [−1, 2], under Xvfb at 96 DPI
#   docs/screenshot-convergence.png
#                          the window "Grafico" on its tab "Convergenza" (Alt+C)
# Usage: scripts/plot-pictures.sh [build dir]   (default build/release)
# Needs rsvg-convert, xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/cli/simps-cli
simps=$build/app/simps
for program in "$cli" "$simps"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
svg=$(mktemp --suffix=.svg) convergence=$(mktemp --suffix=.svg)
trap 'rm -f "$svg" "$convergence"' EXIT

# picture OUTPUT CONVERGENCE-OUTPUT OPTIONS...: the SVGs of simps-cli --plot
# and --convergence as PNG ("-": not that one)
picture() {
    local out=$1 out2=$2
    shift 2
    "$cli" --separator . "$@" --plot "$svg" --convergence "$convergence" >/dev/null 2>&1 || true  # a pole's ends in an error
    [ "$out" = - ] || { rsvg-convert "$svg" -o "$out"; echo "wrote $out"; }
    [ "$out2" = - ] || { rsvg-convert "$convergence" -o "$out2"; echo "wrote $out2"; }
}
picture docs/plot-smooth.png - --c 1 --e -2 --f 1 --q 1 --t 1 --a -2 --b 2 --eps 1e-10
picture - docs/convergence-smooth.png --c 1 --e -2 --f 1 --q 1 --t 1 --a -2 --b 2 --eps 1e-14
picture - docs/convergence-cube.png --c 1 --t 1 --a 0 --b 1 --eps 1e-14
picture - docs/convergence-peak.png --f 1e-6 --q 1 --r -0.6 --t 0.090000000001 --a 0 --b 1 --eps 1e-2
picture docs/plot-pole.png docs/convergence-pole.png --f 1 --r 1 --t -0.3 --a 0 --b 1

# The main window's fields in tab order: a, ESCI, Calcola, b, eps, the result,
# then c d e f p q r t.
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" bash -c '
    simps=$1 out=$2
    "$simps" & pid=$!
    . scripts/window-wait.sh
    id=$(wait_for_window INTEGRALE-Simpson)
    type() { xdotool type --delay 5 -- "$1"; xdotool key --delay 5 Tab; }
    type -1; xdotool key Tab Tab; type 2; type 1e-6; xdotool key Tab
    for text in 0 0 1 0 0 1 0 0.01; do type "$text"; done
    xdotool key Tab Tab Return  # Calcola
    sleep 1
    xdotool key ctrl+g
    sleep 1.5
    import -window root "$out.whole.png"
    main=$(xdotool search --name "^INTEGRALE-Simpson$" | head -1)
    graph=$(xdotool search --name "^Grafico$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$main")"; left=$X top=$Y
    eval "$(xdotool getwindowgeometry --shell "$graph")"
    right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
    [ "$top" -le "$Y" ] || top=$Y
    convert "$out.whole.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out"
    rm -f "$out.whole.png"
    # The tab "Convergenza" of the window "Grafico" alone.
    xdotool windowactivate --sync "$graph"; xdotool key alt+c
    sleep 1
    import -window "$graph" "$3"
    kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$simps" docs/screenshot-grafico.png docs/screenshot-convergence.png
echo "wrote docs/screenshot-grafico.png and docs/screenshot-convergence.png"
