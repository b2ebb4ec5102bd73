#!/usr/bin/env bash
# Batch throughput of simps-cli: 10,000 typical problems with eps 1e-14, run with
# --jobs 1 and with --jobs 2 in turn (five rounds each, alternating so both see
# the same machine load). Prints each mode's median and the speed-up; checks
# that both modes print the same bytes. The machine should be otherwise idle:
# on a busy one the speed-up measures the load, not simps-cli.
# Usage: scripts/cli-batch-bench.sh [--quick] [build dir] [rounds]   (default build/release, 5)
# --quick: 2000 problems, one round, to check that the script works.
# Builds simps-cli in the build folder first (scripts/build-targets.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
lines=10000 rounds=5
if [ "${1:-}" = --quick ]; then lines=2000 rounds=1; shift; fi
build=${1:-build/release}
rounds=${2:-$rounds}
cli=$build/cli/simps-cli
scripts/build-targets.sh "$build" simps-cli
scripts/cpu-model.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Rational functions without a pole on their interval, varied coefficients and limits.
awk -v lines="$lines" 'BEGIN {
  srand(20261215);
  for (i = 0; i < lines; ++i) {
    c = int(rand() * 5) - 2; d = int(rand() * 7) - 3; e = int(rand() * 9) - 4; f = 1 + int(rand() * 9);
    p = 0; q = int(rand() * 3); r = 1 + int(rand() * 4); t = 1 + int(rand() * 5);
    a = int(rand() * 3); b = a + 1 + int(rand() * 4);
    printf "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t1e-14\n", c, d, e, f, p, q, r, t, a, b;
  }
}' > "$work/input"

run() {  # run JOBS: one run's wall time and processor time (user + system), in seconds
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$cli" --batch --jobs "$1" < "$work/input" > "$work/out$1"
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}
median() {  # median of column $1
  awk -v c="$1" '{ print $c }' | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: > "$work/t1"
: > "$work/t2"
for ((i = 0; i < rounds; ++i)); do
  run 1 >> "$work/t1"
  run 2 >> "$work/t2"
done
cmp -s "$work/out1" "$work/out2" || { echo "--jobs 1 and --jobs 2 print different output" >&2; exit 1; }
awk -v a="$(median 1 < "$work/t1")" -v b="$(median 1 < "$work/t2")" \
    -v ca="$(median 2 < "$work/t1")" -v cb="$(median 2 < "$work/t2")" -v n="$rounds" -v lines="$lines" 'BEGIN {
  printf "%d lines, median of %d runs (wall time; processor time in brackets):\n", lines, n;
  printf "  --jobs 1: %.3f s (%.2f s), %.0f lines/s\n", a, ca, lines / a;
  printf "  --jobs 2: %.3f s (%.2f s), %.0f lines/s\n", b, cb, lines / b;
  printf "  speed-up: %.2fx (target 1.7x; needs two idle cores)\n", a / b;
  printf "  cores obtained (processor time / wall time): %.2f and %.2f\n", ca / a, cb / b;
}'
