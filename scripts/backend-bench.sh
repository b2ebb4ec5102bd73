#!/usr/bin/env bash
# The two arithmetic backends side by side: builds bench_Simpson and simps-cli
# for the x87 backend (build/release, as ./dev.sh builds it) and the software backend
# (build/soft-bench), runs the Simpson benchmark of both in turn several times
# (the machine is shared: interleaving spreads the noise over both), and prints
# ns per integrand evaluation of the engine on each backend, of the plain x87
# long double loop, and their ratios (best of the runs). Then sets the worst
# case (the pole inside [-1, 2] to 2^30 subintervals) beside its floor on each
# backend (bench_Floor: the same evaluations in independent streams on the
# same cores, without fault checks or fixed order; refinement and floor
# alternate, and their ratio is printed), and times the non-converging input
# to its bound on the software backend through simps-cli.
#
#   scripts/backend-bench.sh [--quick] [rounds] [x87 build dir] [software build dir]
#                            (default 3 build/release build/soft-bench)
# --quick: one round, each benchmark for a hundredth of a second, and a problem
# that converges at once instead of the non-converging one, and the floors to
# 2^16 only, to check that the script works. The build folders get benchmarks
# switched on and their bench_Simpson, bench_Floor and simps-cli built
# (scripts/build-targets.sh); a new software one is configured without
# link-time optimisation and the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3 quick=0
if [ "${1:-}" = --quick ]; then rounds=1 quick=1; shift; fi
rounds=${1:-$rounds}
x87=${2:-build/release}
soft=${3:-build/soft-bench}

scripts/build-targets.sh "$x87" -DSIMPS_BENCH=ON bench_Simpson bench_Floor simps-cli
scripts/build-targets.sh "$soft" --new -DSIMPS_SOFT_EXTENDED=ON --new -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
    --new -DSIMPS_GUI=OFF -DSIMPS_BENCH=ON bench_Simpson bench_Floor simps-cli
grep -Eqix 'SIMPS_SOFT_EXTENDED:BOOL=(on|1|true|yes|y)' "$soft/CMakeCache.txt" ||
    { echo "$soft is not a build of the software backend (-DSIMPS_SOFT_EXTENDED=ON)" >&2; exit 1; }
scripts/cpu-model.sh

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter='BM_EngineOneThread/.*/20/|BM_Plain/.*/20/'
options=()
if ((quick)); then options=(--benchmark_min_time=0.01); fi
for ((i = 1; i <= rounds; ++i)); do
    for backend in x87 soft; do
        "${!backend}/bench/bench_Simpson" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_out="$out/$backend-$i.json" --benchmark_out_format=json "${options[@]}" >/dev/null 2>&1
    done
done

python3 - "$out" <<'PY'
import glob, json, os, sys
best = {}
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    backend = "x87" if os.path.basename(path).startswith("x87") else "soft"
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

floor=(--rounds "$rounds")
if ((quick)); then floor+=(--max-log2 16); fi
for backend in x87 soft; do
    echo
    echo "the worst case beside its floor, $backend backend:"
    "${!backend}/bench/bench_Floor" "${floor[@]}" | grep -v '^CPU:'
done

echo
if ((quick)); then
    echo "1/x over [1, 2], eps 1e-14, software backend:"
    problem=(--f 1 --r 1 --a 1 --b 2 --eps 1e-14)
else
    echo "non-converging input to its bound, software backend:"
    problem=(--f 1 --r 1 --a -1 --b 2 --eps 1e-14)
fi
start=$(date +%s.%N)
status=0
"$soft/cli/simps-cli" "${problem[@]}" || status=$?
end=$(date +%s.%N)
((status <= 1)) || { echo "simps-cli ended with exit code $status" >&2; exit 1; }
python3 -c "print(f'{$end - $start:.1f} s')"
