#!/usr/bin/env bash
# The window's answering time under the monkey: runs the monkey test's seeds
# (3 seeds of 1,500 actions, real window and message boxes, offscreen) several
# rounds, and prints each seed's longest wait between two events the loop
# delivered (the lesser of wall time and the event-loop thread's processor
# time), the action before it, and the longest over all runs against the
# 100 ms target. Run it on a quiet machine: on a busy one the waits measure
# the load.
# Usage: scripts/monkey-wait-bench.sh [--quick] [build dir] [rounds]   (default build/release 3)
# --quick: the first seed, one round, to check that the script works.
# Builds gui_tests in the build folder first (scripts/build-targets.sh; tests
# are switched on there).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3 seeds='Seeds/MonkeyTest.*'
if [ "${1:-}" = --quick ]; then rounds=1 seeds='Seeds/MonkeyTest.*/0'; shift; fi
build=${1:-build/release}
rounds=${2:-$rounds}
tests=$build/tests/gui/gui_tests
scripts/build-targets.sh "$build" -DBUILD_TESTING=ON gui_tests
scripts/cpu-model.sh
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 1; i <= rounds; ++i)); do
    QT_QPA_PLATFORM=offscreen "$tests" --gtest_filter="$seeds" 2>/dev/null |
        grep -o '^seed [0-9]*: .*longest wait [0-9]* ms after [^,]*' | sed "s/^/round $i, /" | tee -a "$out" |
        sed 's/: .*longest wait/: longest wait/'
done
awk '{ for (k = 1; k <= NF; ++k) if ($k == "wait") { w = $(k + 1) + 0; if (w > worst) worst = w } }
     END { printf "longest wait over all runs: %d ms (target 100 ms): %s\n", worst, worst <= 100 ? "met" : "missed" }' "$out"
