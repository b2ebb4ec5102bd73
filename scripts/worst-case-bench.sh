#!/usr/bin/env bash
# The refinement's worst case through simps-cli (1/x over [-1, 2], eps 1e-14:
# every count up to 2^30, then the convergence error) against the plain x87
# loop of the same refinement (bench_Refinement's BM_PlainPoleAtZero), side by
# side, several rounds. Prints each round's ratio simps-cli / plain, the best
# and the spread. The machine may be shared: the best ratio is the one to quote.
# Usage: scripts/worst-case-bench.sh [build dir] [rounds]   (default build/release 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-3}
cli=$build/cli/simps-cli
bench=$build/bench/bench_Refinement
for program in "$cli" "$bench"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
seconds() {  # seconds COMMAND...: wall time of one run
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
ratios=()
for ((i = 1; i <= rounds; ++i)); do
    engine=$(seconds "$cli" --f 1 --r 1 --a -1 --b 2 --eps 1e-14)
    plain=$(seconds "$bench" --benchmark_filter=BM_PlainPoleAtZero)
    ratio=$(awk -v a="$engine" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
    echo "round $i: simps-cli $engine s, plain loop $plain s, ratio $ratio"
    ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "best %.3f, worst %.3f, spread %.3f (%d rounds, %s cores)\n", r[1], r[NR], r[NR] - r[1], NR, "'"$(nproc)"'" }'
