#!/usr/bin/env bash
# The line every benchmark script prints beside its figures, since a ratio
# moves with the processor: the CPU model (the first "model name" of
# /proc/cpuinfo, "unknown" where there is none, as on most ARM machines), the
# number of CPUs this process may use, and the load average of the last minute.
#   scripts/cpu-model.sh    prints, for example: CPU: AMD EPYC, 2 cores, load average 0.52
set -euo pipefail
model=$(awk '/^model name[ \t]*:/ { sub(/^[^:]*:[ \t]*/, ""); print; exit }' /proc/cpuinfo 2>/dev/null || true)
load=$(awk '{ print $1 }' /proc/loadavg 2>/dev/null || true)
echo "CPU: ${model:-unknown}, $(nproc) cores, load average ${load:-unknown}"
