#!/usr/bin/env bash
# The refinement's worst case through simps-cli (1/x over [-1, 2], eps 1e-14:
# every count up to 2^30, then the convergence error) against the plain x87
# loop of the same refinement (bench_Refinement's BM_PlainPoleAtZero), side by
# side, several rounds. Prints each round's ratio simps-cli / plain, the best
# and the spread. The machine may be shared: the best ratio is the one to quote.
# Usage: scripts/worst-case-bench.sh [--quick] [build dir] [rounds]   (default build/release 3)
# --quick: one round, to check that the script works (the worst case has no
# smaller form: a round takes half a minute of processor time).
# Builds simps-cli and bench_Refinement in the build folder first
# (scripts/build-targets.sh; benchmarks are switched on there).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
if [ "${1:-}" = --quick ]; then rounds=1; shift; fi
build=${1:-build/release}
rounds=${2:-$rounds}
cli=$build/cli/simps-cli
bench=$build/bench/bench_Refinement
scripts/build-targets.sh "$build" -DSIMPS_BENCH=ON simps-cli bench_Refinement
scripts/cpu-model.sh
out=$(mktemp)
trap 'rm -f "$out"' EXIT
seconds() {  # seconds COMMAND...: wall time of one run; its output goes to $out
    local start end
    start=$(date +%s.%N)
    "$@" > "$out" 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
ratios=()
for ((i = 1; i <= rounds; ++i)); do
    engine=$(seconds "$cli" --f 1 --r 1 --a -1 --b 2 --eps 1e-14)
    grep -q 'did not converge' "$out" ||
        { cat "$out" >&2; echo "simps-cli did not end with the convergence error" >&2; exit 1; }
    plain=$(seconds "$bench" --benchmark_filter=BM_PlainPoleAtZero)
    grep -q '^BM_PlainPoleAtZero.*last count' "$out" ||
        { cat "$out" >&2; echo "$bench did not run BM_PlainPoleAtZero (it needs the x87 backend)" >&2; exit 1; }
    ratio=$(awk -v a="$engine" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
    echo "round $i: simps-cli $engine s, plain loop $plain s, ratio $ratio"
    ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "best %.3f, worst %.3f, spread %.3f (%d rounds, %s cores)\n", r[1], r[NR], r[NR] - r[1], NR, "'"$(nproc)"'" }'
