#!/usr/bin/env bash
# ./dev.sh run   installs what is missing, builds the window program, starts it
# ./dev.sh test  installs what is missing, builds, and runs every test twice:
#                an optimised build (then checks what it installs and its
#                Debian package), then one under AddressSanitizer + UBSan
# Any CMake generator works (CMAKE_GENERATOR=Ninja, for example).
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the window program needs.
PACKAGES=(build-essential cmake pkg-config librsvg2-bin
          qt6-base-dev qt6-tools-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation2)
# What the tests need besides.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
               xvfb xauth xdotool xclip imagemagick locales weston qt6-wayland parallel time
               desktop-file-utils appstream man-db lintian dpkg-dev file)

install_missing() {  # install_missing PACKAGE...
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

configure() {  # configure DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSIMPS_WERROR=ON "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    configure "$dir" "$@"
    cmake --build "$dir" -j"$(nproc)" >/dev/null
}

case "${1:-}" in
    run)
        install_missing "${PACKAGES[@]}"
        configure build/release -DBUILD_TESTING=OFF -DSIMPS_BENCH=OFF
        cmake --build build/release -j"$(nproc)" --target simps >/dev/null
        exec build/release/app/simps
        ;;
    test)
        install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        echo "== optimised build"
        build build/release -DBUILD_TESTING=ON -DSIMPS_BENCH=ON
        (cd build/release && ctest --output-on-failure -j"$(nproc)")
        echo "== install and Debian package"
        scripts/check-install.sh build/release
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
