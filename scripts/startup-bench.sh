#!/usr/bin/env bash
# Start-up time of the window program, from process start to the main window's
# first paint (offscreen), beside two minimal Qt Widgets programs: one empty
# window, and one window with a line of text (so its start-up includes the
# font system's). Runs them alternately; reports medians and ratios.
#   scripts/startup-bench.sh [--quick] [RUNS] [BUILD_DIR]
# --quick: one run of each (the default is 30), to check that the script works.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=30
if [ "${1:-}" = --quick ]; then runs=1; shift; fi
runs=${1:-$runs}
dir=${2:-build/startup-bench}
# A new folder is configured for the window program and its benchmarks alone;
# one configured already (./dev.sh's optimised build) keeps its options.
[ -f "$dir/CMakeCache.txt" ] ||
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSIMPS_GUI=ON -DSIMPS_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target bench_startup_minimal bench_startup_label bench_startup_simps -j2 >/dev/null
scripts/cpu-model.sh
QT_QPA_PLATFORM=offscreen python3 - "$runs" "$dir/bench/startup/bench_startup_minimal" "$dir/bench/startup/bench_startup_label" "$dir/bench/startup/bench_startup_simps" <<'PY'
import statistics, subprocess, sys, time
runs, programs = int(sys.argv[1]), sys.argv[2:]
times = {p: [] for p in programs}
for p in programs:  # warm the file cache
    subprocess.run([p], capture_output=True, check=True)
for _ in range(runs):
    for p in programs:
        start = time.time_ns()
        out = subprocess.run([p], capture_output=True, check=True).stdout.split()
        times[p].append((int(out[-1]) - start) / 1e6)
empty, label, simps = (statistics.median(times[p]) for p in programs)
print(f"start to first paint, median of {runs} runs (offscreen)")
print(f"  empty Qt window          {empty:7.1f} ms")
print(f"  Qt window with a label   {label:7.1f} ms")
print(f"  simps                    {simps:7.1f} ms")
print(f"  simps / empty window     {simps / empty:7.2f}")
print(f"  simps / window with text {simps / label:7.2f}")
PY
