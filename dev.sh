#!/usr/bin/env bash
# ./dev.sh run   installs what is missing, builds, and starts Simps
# ./dev.sh test  installs what is missing, builds, and runs every test twice:
#                an optimised build, then one under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config
          qt6-base-dev qt6-tools-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
          xvfb xauth xdotool xclip imagemagick fonts-dejavu-core fonts-liberation2 locales
          weston qt6-wayland parallel time)

install_missing() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)" -- --no-print-directory >/dev/null
}

case "${1:-}" in
    run)
        install_missing
        build build/release
        exec build/release/app/simps
        ;;
    test)
        install_missing
        echo "== optimised build"
        build build/release
        (cd build/release && ctest --output-on-failure -j"$(nproc)")
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
        build build/asan -DSIMPS_SANITIZE=ON -DSIMPS_CHECK_KERNELS=ON -DSIMPS_BENCH=OFF
        export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
        (cd build/asan && ctest --output-on-failure -j"$(nproc)")
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
