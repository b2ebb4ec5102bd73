#!/usr/bin/env bash
# simps-cli.exe under wine64 against the native simps-cli on the same long
# calculation, side by side, several rounds, alternating: the refinement's
# worst case, 1/x over [-1, 2] to eps 1e-14 (every count up to 2^30, on every
# free core, then the convergence error). Prints each round's wall and
# processor times (user + system, GNU time) and their ratios wine / native,
# then the best ratios and the spread; wine adds its start (some tenths of a
# second) and otherwise runs the program on this processor. On a shared
# machine the wall time follows the load: the processor time is the figure
# to quote there.
# Usage: scripts/windows-bench.sh [--quick] [native build] [Windows build] [rounds]
#        (default build/release build/windows 3)
# --quick: one round of a short calculation (1/(x + 0.0001) over [0, 1], eps
# 1e-10), to check the script.
# Builds simps-cli in both folders first (scripts/build-targets.sh); the Windows
# one must have been configured (see README, "simps-cli for Windows").
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
problem=(--f 1 --r 1 --a -1 --b 2 --eps 1e-14 --verbose)
if [ "${1:-}" = --quick ]; then
    rounds=1 problem=(--f 1 --r 1 --t 0.0001 --a 0 --b 1 --eps 1e-10 --verbose)
    shift
fi
native=${1:-build/release}
windows=${2:-build/windows}
rounds=${3:-$rounds}
[ -f "$windows/CMakeCache.txt" ] || { echo "$windows is not configured: see README, simps-cli for Windows" >&2; exit 1; }
scripts/build-targets.sh "$native" simps-cli
cmake --build "$windows" --target simps-cli simps_wine_prefix >/dev/null
scripts/cpu-model.sh
out=$(mktemp)
times=$(mktemp)
trap 'rm -f "$out" "$times"' EXIT
seconds() {  # seconds COMMAND...: "WALL CPU" of one run; its output goes to $out
    /usr/bin/time -o "$times" -f '%e %U %S' "$@" >"$out" 2>&1 || true
    tail -n 1 "$times" | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }'
}
rows=()
for ((i = 1; i <= rounds; ++i)); do
    read -r linuxWall linuxCpu < <(seconds "$native/cli/simps-cli" "${problem[@]}")
    expected=$(cut -f1-3 "$out")  # the result's texts, or the error
    read -r wineWall wineCpu < <(seconds "$windows/wine-run" "$windows/cli/simps-cli.exe" "${problem[@]}")
    [ "$(cut -f1-3 "$out")" = "$expected" ] ||
        { cat "$out" >&2; echo "simps-cli.exe answered otherwise than: $expected" >&2; exit 1; }
    row=$(awk -v lw="$linuxWall" -v lc="$linuxCpu" -v ww="$wineWall" -v wc="$wineCpu" \
        'BEGIN { printf "%.3f %.3f", ww / lw, wc / lc }')
    echo "round $i: native $linuxWall s wall, $linuxCpu s processor; wine $wineWall s wall, $wineCpu s processor;" \
         "ratios wall ${row% *}, processor ${row#* }"
    rows+=("$row")
done
echo "answer of both: $(head -c 120 <<<"$expected" | tr '\t' ' ')"
printf '%s\n' "${rows[@]}" | awk '
    NR == 1 || $1 < wall { wall = $1 } NR == 1 || $2 < cpu { cpu = $2 }
    $1 > wallMax { wallMax = $1 } $2 > cpuMax { cpuMax = $2 }
    END { printf "best ratios wine / native: wall %.3f (up to %.3f), processor %.3f (up to %.3f)\n", wall, wallMax, cpu, cpuMax }'
