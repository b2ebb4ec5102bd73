#!/usr/bin/env bash
# The two arithmetic backends side by side: builds bench_Simpson and simps-cli
# for the x87 backend (build/release, as ./dev.sh builds it) and the software backend
# (build/soft-bench), runs the Simpson benchmark of both in turn several times
# (the machine is shared: interleaving spreads the noise over both), and prints
# ns per integrand evaluation of the engine on each backend, of the plain x87
# long double loop, and their ratios (best of the runs). Then times the
# non-converging input to its bound on the software backend.
#
#   scripts/backend-bench.sh [rounds]     (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}

configure() {  # configure DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target bench_Simpson simps-cli -- --no-print-directory >/dev/null
}
configure build/release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
configure build/soft-bench -DSIMPS_SOFT_EXTENDED=ON -DSIMPS_BENCH=ON -DSIMPS_GUI=OFF

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter='BM_EngineOneThread/.*/20/|BM_Plain/.*/20/'
for ((i = 1; i <= rounds; ++i)); do
    for backend in release soft-bench; do
        "build/$backend/bench/bench_Simpson" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_out="$out/$backend-$i.json" --benchmark_out_format=json >/dev/null 2>&1
    done
done

python3 - "$out" <<'PY'
import glob, json, os, sys
best = {}
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    backend = "x87" if os.path.basename(path).startswith("release") else "soft"
    text = open(path).read()
    if not text.strip():
        continue
    for b in json.loads(text)["benchmarks"]:
        if b.get("error_occurred") or "perEval" not in b:
            continue
        kind, integrand, _ = b["name"].split("/")[:3]
        column = "plain" if kind == "BM_Plain" else backend
        key = (integrand, column)
        ns = b["perEval"] * 1e9
        best[key] = min(best.get(key, ns), ns)
print(f"{'integrand (n = 2^20)':24} {'x87 engine':>11} {'soft engine':>12} {'plain x87':>10} "
      f"{'x87/plain':>10} {'soft/plain':>11} {'soft/x87':>9}")
for integrand in sorted({k[0] for k in best}):
    x87, soft, plain = (best.get((integrand, c), 0.0) for c in ("x87", "soft", "plain"))
    ratio = lambda a, b: f"{a / b:.2f}" if a and b else "-"
    print(f"{integrand:24} {x87:11.2f} {soft:12.2f} {plain:10.2f} {ratio(x87, plain):>10} "
          f"{ratio(soft, plain):>11} {ratio(soft, x87):>9}")
print("ns per integrand evaluation, one thread, best of the runs")
PY

echo
echo "non-converging input to its bound, software backend:"
start=$(date +%s.%N)
build/soft-bench/cli/simps-cli --f 1 --r 1 --a -1 --b 2 --eps 1e-14 || true
end=$(date +%s.%N)
python3 -c "print(f'{$end - $start:.1f} s')"
