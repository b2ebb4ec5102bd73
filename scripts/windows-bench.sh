#!/usr/bin/env bash
# simps-cli.exe under wine64 against the native simps-cli on the same long
# calculation, side by side, several rounds, alternating: 1/(x + 0.0001) over
# [0, 1] to eps 1e-14 (the refinement goes to 2^25 subintervals, on every free
# core). Prints each round's times and ratio wine / native, the best ratio and
# the spread; wine adds its start (some tenths of a second) and otherwise runs
# the program on this processor. The machine may be shared: quote the best.
# Usage: scripts/windows-bench.sh [--quick] [native build] [Windows build] [rounds]
#        (default build/release build/windows 3)
# --quick: one round of a short calculation (eps 1e-10), to check the script.
# Builds simps-cli in both folders first (scripts/build-targets.sh); the Windows
# one must have been configured (see README, "simps-cli for Windows").
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
eps=1e-14
if [ "${1:-}" = --quick ]; then rounds=1 eps=1e-10; shift; fi
native=${1:-build/release}
windows=${2:-build/windows}
rounds=${3:-$rounds}
[ -f "$windows/CMakeCache.txt" ] || { echo "$windows is not configured: see README, simps-cli for Windows" >&2; exit 1; }
scripts/build-targets.sh "$native" simps-cli
cmake --build "$windows" --target simps-cli simps_wine_prefix >/dev/null
scripts/cpu-model.sh
problem=(--f 1 --r 1 --t 0.0001 --a 0 --b 1 --eps "$eps" --verbose)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
seconds() {  # seconds COMMAND...: wall time of one run; its output goes to $out
    local start end
    start=$(date +%s.%N)
    "$@" >"$out" 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
ratios=()
for ((i = 1; i <= rounds; ++i)); do
    linux=$(seconds "$native/cli/simps-cli" "${problem[@]}")
    expected=$(cut -f1-3 "$out")
    wine=$(seconds "$windows/wine-run" "$windows/cli/simps-cli.exe" "${problem[@]}")
    [ "$(cut -f1-3 "$out")" = "$expected" ] ||
        { cat "$out" >&2; echo "simps-cli.exe gave another result than $expected" >&2; exit 1; }
    ratio=$(awk -v w="$wine" -v l="$linux" 'BEGIN { printf "%.3f", w / l }')
    echo "round $i: native $linux s, wine $wine s, ratio $ratio"
    ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk -v c="$(cut -f1-2 <<<"$expected" | tr '\t' ' ')" '
    NR == 1 { best = $1 } { last = $1 }
    END { printf "result (value, subintervals): %s\nbest ratio wine / native: %.3f, spread %.3f to %.3f\n", c, best, best, last }'
