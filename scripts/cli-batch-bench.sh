#!/usr/bin/env bash
# Batch throughput of simps-cli: 10,000 typical problems with eps 1e-14.
# Usage: scripts/cli-batch-bench.sh [build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/cli/simps-cli
[ -x "$cli" ] || { echo "no $cli: build first (./dev.sh test or cmake --build $build)" >&2; exit 1; }
input=$(mktemp)
trap 'rm -f "$input"' EXIT
# Rational functions without a pole on their interval, varied coefficients and limits.
awk 'BEGIN {
  srand(20261215);
  for (i = 0; i < 10000; ++i) {
    c = int(rand() * 5) - 2; d = int(rand() * 7) - 3; e = int(rand() * 9) - 4; f = 1 + int(rand() * 9);
    p = 0; q = int(rand() * 3); r = 1 + int(rand() * 4); t = 1 + int(rand() * 5);
    a = int(rand() * 3); b = a + 1 + int(rand() * 4);
    printf "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t1e-14\n", c, d, e, f, p, q, r, t, a, b;
  }
}' > "$input"
start=$(date +%s.%N)
"$cli" --batch < "$input" > /dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { t = e - s; printf "10000 lines in %.3f s: %.0f lines/s\n", t, 10000 / t }'
