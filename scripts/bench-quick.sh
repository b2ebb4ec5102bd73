#!/usr/bin/env bash
# Quick runs of the benchmark scripts, so that none of them stops working
# unseen (./dev.sh test runs this after its sanitizer build, and its
# web-bench check after the web page's build):
#   scripts/bench-quick.sh [--x87 DIR] [--soft DIR] [CHECK...]
# DIR: build folders of the x87 and the software backend (default build/release
# and build/soft-bench, the folders the scripts use by default); the scripts
# that take a folder use these, so a folder that is built already only has its
# programs checked up to date. startup-bench.sh builds its programs in the x87
# folder too. CHECK: configure and the script names without .sh
# (default: all but web-bench, in the order below).
#   configure          scripts/check-configure.sh: every combination of the
#                      build options configures
#   startup-bench, cli-batch-bench, cli-batch-memory, worst-case-bench,
#   monkey-wait-bench, backend-bench, web-bench
#                      scripts/NAME.sh --quick: ends with status 0 and prints
#                      the CPU line (scripts/cpu-model.sh) and each of its
#                      figure lines with a number; the figures themselves are
#                      not judged. web-bench needs the page built in build/web
#                      (./dev.sh web); it compares with the simps-cli of both
#                      folders.
# Stops at the first failure with that script's output.
set -euo pipefail
cd "$(dirname "$0")/.."
x87=build/release
soft=build/soft-bench
while (($#)); do
    case $1 in
        --x87) x87=${2:?--x87 needs a folder}; shift 2 ;;
        --soft) soft=${2:?--soft needs a folder}; shift 2 ;;
        *) break ;;
    esac
done
all=(configure startup-bench cli-batch-bench cli-batch-memory worst-case-bench monkey-wait-bench backend-bench)
known=("${all[@]}" web-bench)
checks=("$@")
((${#checks[@]})) || checks=("${all[@]}")
for check in "${checks[@]}"; do
    [[ " ${known[*]} " == *" $check "* ]] || { echo "bench-quick: no check '$check' (one of: ${known[*]})" >&2; exit 2; }
done

n='[0-9]+(\.[0-9]+)?'  # a figure
# The line that every script prints beside its figures.
cpu="^CPU: .+, [1-9][0-9]* cores, load average $n$"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() {  # fail MESSAGE: shows the output of the failed run and stops
    cat "$out" >&2
    echo "bench-quick: $*" >&2
    exit 1
}

# quick SCRIPT [ARGUMENTS...]: runs scripts/SCRIPT.sh --quick ARGUMENTS; the
# CPU line and each pattern of `figures` must match a line of its output, none
# of `gaps`.
quick() {
    local script=scripts/$1.sh start=$SECONDS status=0 pattern
    shift
    local run="$script --quick${*:+ $*}"
    "$script" --quick "$@" >"$out" 2>&1 || status=$?
    ((status == 0)) || fail "$run ended with status $status"
    for pattern in "$cpu" "${figures[@]}"; do
        grep -Eq -- "$pattern" "$out" || fail "$run printed no line matching '$pattern'"
    done
    for pattern in "${gaps[@]}"; do
        ! grep -Eq -- "$pattern" "$out" || fail "$run left a figure out: a line matches '$pattern'"
    done
    echo "-- $run: ok ($((SECONDS - start)) s)"
}

for check in "${checks[@]}"; do
    gaps=()
    case $check in
        configure)
            start=$SECONDS
            scripts/check-configure.sh >"$out" 2>&1 || fail "scripts/check-configure.sh failed"
            echo "-- scripts/check-configure.sh: ok ($((SECONDS - start)) s)"
            ;;
        startup-bench)
            figures=("^  empty Qt window +$n ms$" "^  Qt window with a label +$n ms$" "^  simps +$n ms$"
                     "^  simps / empty window +$n$" "^  simps / window with text +$n$")
            quick startup-bench 1 "$x87"
            ;;
        cli-batch-bench)
            figures=("^  --jobs 1: $n s \\($n s\\), $n lines/s$" "^  --jobs 2: $n s \\($n s\\), $n lines/s$"
                     "^  speed-up: ${n}x " "^  cores obtained .*: $n and $n$")
            quick cli-batch-bench "$x87"
            ;;
        cli-batch-memory)
            figures=("^simps-cli --batch --jobs $n over $n MB \\([1-9][0-9]* lines\\) in $n s$"
                     "^  resident set, [1-9][0-9]* samples $n s apart: $n to $n MiB$"
                     "^  peak resident set: $n MiB ")
            quick cli-batch-memory "$x87"
            ;;
        worst-case-bench)
            figures=("^round 1: simps-cli $n s, plain loop $n s, ratio $n$" "^best $n, worst $n, spread $n ")
            quick worst-case-bench "$x87"
            ;;
        monkey-wait-bench)
            figures=("^round 1, seed 1: longest wait $n ms after ." "^longest wait over all runs: $n ms ")
            quick monkey-wait-bench "$x87"
            ;;
        backend-bench)
            # A table row per integrand: the three times and the three ratios;
            # "-" stands where a backend gave no time.
            figures=("^[A-Za-z]+ +$n +$n +$n +$n +$n +$n$" "^$n s$")
            gaps=("^[A-Za-z]+ .* -( |$)")
            quick backend-bench 1 "$x87" "$soft"
            ;;
        web-bench)
            figures=("^page: 1 file\(s\), $n KB \($n KB gzip -9\)"
                     "^installed page: [1-9][0-9]* file\(s\), $n KB \($n KB gzip -9\)"
                     "^  WebAssembly under Node.js +$n s" "^  WebAssembly in the page +$n s"
                     "^  native, software arithmetic.* +$n s, $n x the software arithmetic "
                     "^  native, x87 unit +$n s, $n x the software arithmetic "
                     "^page usable $n ms after" "^Escape to the cancel box: $n ms")
            gaps=("not measured")
            quick web-bench --x87 "$x87" --soft "$soft"
            ;;
    esac
done
