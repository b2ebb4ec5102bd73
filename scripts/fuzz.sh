#!/usr/bin/env bash
# The libFuzzer targets of fuzz/ (clang, in build/fuzz, built here with only
# the targets):
#   scripts/fuzz.sh TARGET MINUTES   runs fuzz_TARGET (Exact, Batch, Backend,
#                                    Picture, Binding, ScanNumber) for MINUTES
#                                    on every CPU, then merges what found new
#                                    coverage into fuzz/corpus/TARGET
#   scripts/fuzz.sh --check          every target over its corpus, then
#                                    exploring for SIMPS_FUZZ_SECONDS (default
#                                    10) each; the corpus is left as it is
# A failure (a crash, a property, a time limit) leaves its input in
# build/fuzz/findings/TARGET/ and ends the script with status 1; keep it in
# fuzz/corpus/TARGET once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${SIMPS_FUZZ_BUILD:-build/fuzz}
targets=(ScanNumber Exact Batch Picture Binding)
[ "$(uname -m)" = x86_64 ] && targets+=(Backend)

build() {  # build TARGET...
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        local generator=()
        command -v ninja >/dev/null && generator=(-G Ninja)
        command -v ccache >/dev/null && generator+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
              -DSIMPS_FUZZ=ON -DSIMPS_WERROR=ON -DSIMPS_GUI=OFF -DSIMPS_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
    fi
    local names=()
    for t in "$@"; do names+=("fuzz_$t"); done
    cmake --build "$dir" --target "${names[@]}" -j"$(nproc)"
}

# The options of a target: its time limit per input (seconds: the targets
# check their own, finer budgets), its longest input, its dictionary.
options() {  # options TARGET
    local o=(-timeout=60 -rss_limit_mb=4096 -print_final_stats=1)
    case $1 in
        Exact | Picture) o+=(-max_len=600) ;;
        Batch | Binding) o+=(-max_len=8192) ;;
        ScanNumber) o+=(-dict=fuzz/ScanNumber.dict) ;;
    esac
    printf '%s\n' "${o[@]}"
}

run() {  # run TARGET WORKDIR libFuzzer-options...: over the corpus, then exploring
    local t=$1 work=$2; shift 2
    local findings=$dir/findings/$t
    mkdir -p "$findings" "$work" "fuzz/corpus/$t"
    mapfile -t o < <(options "$t")
    "$dir/fuzz/fuzz_$t" "${o[@]}" -artifact_prefix="$findings/" "$@" "$work" "fuzz/corpus/$t"
}

if [ "${1:-}" = --check ]; then
    build "${targets[@]}"
    seconds=${SIMPS_FUZZ_SECONDS:-10}
    status=0
    for t in "${targets[@]}"; do
        work=$(mktemp -d)
        echo "== fuzz_$t: its corpus, then $seconds s"
        # One fixed seed: each run tries the same inputs in the same order, so
        # the test command does not pass or fail by luck (the long runs take
        # fresh seeds).
        if ! run "$t" "$work" -seed=1 -max_total_time="$seconds" 2>"$work.log"; then
            tail -n 40 "$work.log"
            status=1
        else
            grep -E '^#[0-9]+.*(DONE|cov:)' "$work.log" | tail -n 1
        fi
        rm -rf "$work" "$work.log"
    done
    exit $status
fi

[ $# -eq 2 ] || { echo "usage: $0 TARGET MINUTES | --check" >&2; exit 2; }
t=$1 minutes=$2
build "$t"
work=$dir/work/$t
jobs=$(nproc)
run "$t" "$work" -max_total_time=$((minutes * 60)) -fork="$jobs" -ignore_crashes=0
# What the run found that the corpus lacks, by coverage, named by content.
"$dir/fuzz/fuzz_$t" -merge=1 $(options "$t" | grep -E 'max_len|dict|rss') "fuzz/corpus/$t" "$work"
