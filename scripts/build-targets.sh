#!/usr/bin/env bash
# Brings the programs a benchmark script runs up to date, so that it measures
# the code as it is and works on a clean clone:
#   scripts/build-targets.sh DIR [--new -DNAME=VALUE]... [-DNAME=VALUE]... TARGET...
# A new DIR is configured as ./dev.sh configures build/release (optimised, with
# link-time optimisation), without tests and benchmarks, and with the --new
# options. The other -D options are what the targets need (benchmarks or tests
# switched on): they are set in DIR's cache where it holds another value, so an
# up-to-date folder costs no configure run. Then the targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: $0 DIR [--new -DNAME=VALUE]... [-DNAME=VALUE]... TARGET..."
dir=${1:?$usage}
shift
new=() options=()
while (($#)); do
    case $1 in
        --new) new+=("${2:?$usage}"); shift 2 ;;
        -D*) options+=("$1"); shift ;;
        *) break ;;
    esac
done
(($#)) || { echo "$usage" >&2; exit 2; }

cache=$dir/CMakeCache.txt
configure=()
if [ ! -f "$cache" ]; then
    configure=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
               -DBUILD_TESTING=OFF -DSIMPS_BENCH=OFF "${new[@]}" "${options[@]}")
else
    for option in "${options[@]}"; do
        name=${option#-D}
        value=${name#*=}
        name=${name%%=*}
        name=${name%%:*}
        grep -qxF -e "$name:BOOL=$value" -e "$name:STRING=$value" -e "$name:UNINITIALIZED=$value" "$cache" ||
            configure+=("$option")
    done
fi
if ((${#configure[@]})); then
    cmake -S . -B "$dir" "${configure[@]}" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target "$@" >/dev/null
