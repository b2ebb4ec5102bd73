#!/usr/bin/env bash
# Memory of simps-cli --batch over a 100 MB input made on the fly through a pipe:
# the peak resident set (from /usr/bin/time -v, target under 30 MiB) and the
# resident set sampled every second during the run, which stays flat.
# Usage: scripts/cli-batch-memory.sh [--quick] [build dir] [jobs] [megabytes]
#        (default build/release, the number of cores, 100)
# --quick: 2 MB sampled every tenth of a second, to check that the script
# works; the target then does not decide the exit status.
# Builds simps-cli in the build folder first (scripts/build-targets.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=100 interval=1 quick=0
if [ "${1:-}" = --quick ]; then megabytes=2 interval=0.1 quick=1; shift; fi
build=${1:-build/release}
jobs=${2:-$(nproc)}
megabytes=${3:-$megabytes}
cli=$build/cli/simps-cli
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian package time)" >&2; exit 1; }
scripts/build-targets.sh "$build" simps-cli
scripts/cpu-model.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lines of varied problems with the default eps, one in a hundred malformed,
# one in a thousand with a pole on its interval, until the byte count is reached.
generate() {
  awk -v limit=$((megabytes * 1000000)) 'BEGIN {
    srand(20261215);
    for (i = 0; bytes < limit; ++i) {
      if (i % 100 == 99) { line = "1\t2\t3"; }
      else {
        c = int(rand() * 5) - 2; d = int(rand() * 7) - 3; e = int(rand() * 9) - 4; f = 1 + int(rand() * 9);
        q = int(rand() * 3); r = 1 + int(rand() * 4); t = (i % 1000 == 7) ? 0 : 1 + int(rand() * 5);
        a = (t == 0) ? 0 : int(rand() * 3); b = a + 1 + int(rand() * 4);
        line = sprintf("%d\t%d\t%d\t%d\t0\t%d\t%d\t%d\t%d\t%d\t", c, d, e, f, q, r, t, a, b);
      }
      print line;
      bytes += length(line) + 1;
    }
  }'
}

generate | /usr/bin/time -v -o "$work/time" "$cli" --batch --jobs "$jobs" > "$work/out" &
timer=$!
pid=
for _ in $(seq 100); do
  pid=$(pgrep -P "$timer" -x simps-cli || true)
  [ -n "$pid" ] && break
  sleep 0.05
done
: > "$work/rss"
start=$(date +%s)
while [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; do
  awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" >> "$work/rss" 2>/dev/null || true
  sleep "$interval"
done
# Exit status 1: the malformed lines and the poles were answered with errors.
status=0
wait "$timer" || status=$?
[ "$status" -eq 1 ] || { echo "simps-cli --batch ended with $status, not 1" >&2; exit 1; }
end=$(date +%s)
lines=$(wc -l < "$work/out")
peak=$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/time")
echo "simps-cli --batch --jobs $jobs over $megabytes MB ($lines lines) in $((end - start)) s"
awk -v peak="$peak" -v interval="$interval" -v quick="$quick" '
  { v[NR] = $1 }
  END {
    min = max = v[1];
    for (i = 2; i <= NR; ++i) { if (v[i] < min) min = v[i]; if (v[i] > max) max = v[i] }
    printf "  resident set, %d samples %s s apart: %.1f to %.1f MiB\n", NR, interval, min / 1024, max / 1024;
    printf "  samples:";
    step = NR > 10 ? int(NR / 10) : 1;
    for (i = 1; i <= NR; i += step) printf " %.1f", v[i] / 1024;
    printf " MiB\n";
    printf "  peak resident set: %.1f MiB (target under 30 MiB): %s\n", peak / 1024, peak < 30 * 1024 ? "ok" : "TOO HIGH";
    exit !(quick || peak < 30 * 1024);
  }' "$work/rss"
