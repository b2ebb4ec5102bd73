#!/usr/bin/env bash
# Configures the tree in every combination of BUILD_TESTING, SIMPS_BENCH,
# SIMPS_GUI and SIMPS_SOFT_EXTENDED with the packages that the combination
# does not need hidden from CMake (GoogleTest without tests, Google Benchmark
# without benchmarks, Qt Test without either, Qt without the window program).
# So every target finds what it links, whichever parts are built, and a
# packager's build asks for nothing it does not use. Configure and generate
# only, nothing is compiled: one fresh folder per backend, configured again for
# each of its eight combinations (a target is linked to what this very run
# looked for, whatever the cache holds from the run before).
#   scripts/check-configure.sh
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

hidden() {  # hidden NEEDED: ON when the package is not needed
    if [ "$1" = ON ]; then echo OFF; else echo ON; fi
}

configure_all() {  # configure_all SOFT: the combinations of one backend, in turn
    local soft=$1 testing bench gui name qtTest
    for testing in ON OFF; do
        for bench in ON OFF; do
            for gui in ON OFF; do
                name="BUILD_TESTING=$testing SIMPS_BENCH=$bench SIMPS_GUI=$gui SIMPS_SOFT_EXTENDED=$soft"
                qtTest=OFF
                if [ "$gui" = ON ] && { [ "$testing" = ON ] || [ "$bench" = ON ]; }; then qtTest=ON; fi
                if ! cmake --no-warn-unused-cli -S . -B "$work/$soft" -DCMAKE_BUILD_TYPE=Release \
                        -DBUILD_TESTING="$testing" -DSIMPS_BENCH="$bench" -DSIMPS_GUI="$gui" \
                        -DSIMPS_SOFT_EXTENDED="$soft" \
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest="$(hidden "$testing")" \
                        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark="$(hidden "$bench")" \
                        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6="$(hidden "$gui")" \
                        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test="$(hidden "$qtTest")" >"$work/log-$soft" 2>&1; then
                    {
                        echo "check-configure: configuring with $name failed:"
                        grep -v -e '^--' -e '^Not searching for unused variables' "$work/log-$soft" | head -40
                    } >"$work/failed-$soft"
                    return
                fi
                echo "$name" >>"$work/ok-$soft"
            done
        done
    done
}

configure_all OFF &
configure_all ON &
wait
if [ -e "$work/failed-OFF" ] || [ -e "$work/failed-ON" ]; then
    cat "$work"/failed-* >&2
    exit 1
fi
echo "check-configure: all $(cat "$work"/ok-* | wc -l) combinations configure"
