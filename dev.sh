#!/usr/bin/env bash
# ./dev.sh run   installs what is missing, builds the window program in build/run
#                (warnings stay warnings: a newer compiler's new one does not stop
#                it), starts it
# ./dev.sh web   installs what is missing, builds the web page into build/web/page,
#                serves it on 127.0.0.1 (port SIMPS_WEB_PORT, 8000 by default)
# ./dev.sh test  installs what is missing, checks that every include goes down
#                the layers (scripts/check-layers.py), builds, and runs the
#                tests five times (warnings are errors in every build):
#                1. optimised with link-time optimisation (x87 backend, GCC),
#                   then checks what it installs and its Debian package
#                2. AddressSanitizer + UBSan (GCC), then a quick run of every
#                   benchmark script (each builds what it runs)
#                3. ThreadSanitizer with Clang, everything but the window program,
#                   then the libFuzzer targets (scripts/fuzz.sh --check): each
#                   over its corpus and SIMPS_FUZZ_SECONDS (10) of exploring
#                4. the ARM64 cross build, everything but the window program,
#                   under qemu: the software arithmetic backend (with the
#                   128-bit multiply) in the whole suite
#                5. the Windows cross build (mingw-w64), everything but the window
#                   program, under wine64, compared with build 1's simps-cli, and
#                   its zip; then the software arithmetic on Windows with the
#                   plain multiply and divide of targets without 128-bit
#                   integers: simps-cli, the arithmetic's and the engine's tests
#                   and the golden texts (builds 1, 2 and 3 test the software
#                   arithmetic against the x87 unit in its own tests)
#                then builds the web page and drives it in headless Chromium
#                (with axe-core, which `npm ci` installs in tests/web)
# Any CMake generator works (CMAKE_GENERATOR=Ninja, for example).
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the window program needs. Boost's headers serve
# every build, the ARM64 cross build and the web page's included.
PACKAGES=(build-essential cmake pkg-config librsvg2-bin libboost-dev
          qt6-base-dev qt6-tools-dev qt6-svg-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation2)
# What the tests need besides: the Clang build, the ARM64 cross build with
# its libraries from Debian's arm64 packages, and the Windows cross build with
# wine (GMP and MPFR for it come from Debian's sources, GoogleTest's from
# googletest; m4 serves GMP's build).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
               xvfb xauth xdotool xclip imagemagick locales weston qt6-wayland parallel time procps
               dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
               desktop-file-utils appstream man-db lintian dpkg-dev file
               clang libclang-rt-14-dev
               g++-aarch64-linux-gnu qemu-user
               libgtest-dev:arm64 libgmock-dev:arm64 libmpfr-dev:arm64 libgmp-dev:arm64
               g++-mingw-w64-x86-64-posix wine64 googletest m4
               chromium chromium-driver python3-selenium)
# What building the web page needs.
WEB_PACKAGES=(cmake python3 emscripten libboost-dev esbuild librsvg2-bin zopfli)

install_missing() {  # install_missing PACKAGE...
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    case " ${missing[*]}" in
        *:arm64*) dpkg --print-foreign-architectures | grep -qx arm64 ||
                      "${sudo[@]}" dpkg --add-architecture arm64 ;;
    esac
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

configure() {  # configure DIR [cmake options...]: warnings are errors unless an option says otherwise
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSIMPS_WERROR=ON "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    configure "$dir" "$@"
    cmake --build "$dir" -j"$(nproc)" >/dev/null
}

check() {  # check DIR: runs the tests built in DIR (a test that hangs fails after 15 minutes)
    (cd "$1" && ctest --output-on-failure --timeout 900 -j"$(nproc)")
}

step() {  # step TITLE: announces a step and the time the previous one took
    local now=$SECONDS
    [ -z "${STEP_START:-}" ] || echo "   ($((now - STEP_START)) s)"
    STEP_START=$now
    [ -z "$1" ] || echo "== $1"
}

RELEASE=(-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)

build_web() {  # build_web [cmake options...]: the web page into build/web/page, with emscripten
    # Debian's emscripten runs its tools with the system's Node.js, whose
    # modules it finds only here.
    export NODE_PATH=/usr/share/nodejs
    emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DSIMPS_WERROR=ON \
        -DSIMPS_GUI=OFF -DSIMPS_BENCH=OFF "$@" >/dev/null
    cmake --build build/web -j"$(nproc)" >/dev/null
}

case "${1:-}" in
    run)
        install_missing "${PACKAGES[@]}"
        configure build/run "${RELEASE[@]}" -DSIMPS_WERROR=OFF -DBUILD_TESTING=OFF -DSIMPS_BENCH=OFF
        cmake --build build/run -j"$(nproc)" --target simps >/dev/null
        exec build/run/app/simps
        ;;
    web)
        install_missing "${WEB_PACKAGES[@]}"
        build_web -DSIMPS_WERROR=OFF -DBUILD_TESTING=OFF
        port=${SIMPS_WEB_PORT:-8000}
        echo "Simps in a browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
        exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/page
        ;;
    test)
        install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
        step "layers: every include goes down"
        python3 scripts/check-layers.py
        step "optimised build, link-time optimisation"
        build build/release "${RELEASE[@]}" -DBUILD_TESTING=ON -DSIMPS_GUI=ON -DSIMPS_BENCH=ON
        check build/release
        step "install and Debian package"
        scripts/check-install.sh build/release
        step "AddressSanitizer + UndefinedBehaviorSanitizer build"
        build build/asan -DBUILD_TESTING=ON -DSIMPS_GUI=ON -DSIMPS_SANITIZE=ON -DSIMPS_CHECK_KERNELS=ON -DSIMPS_BENCH=OFF
        (
            export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
            export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
            export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
            check build/asan
        )
        step "benchmark scripts: build options, quick runs"
        scripts/bench-quick.sh --x87 build/release
        step "Clang with ThreadSanitizer, no window program"
        build build/tsan -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER=clang++ -DSIMPS_TSAN=ON -DSIMPS_GUI=OFF -DSIMPS_BENCH=OFF
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 check build/tsan
        step "fuzzing targets: each over its corpus, then ${SIMPS_FUZZ_SECONDS:-10} s exploring"
        scripts/fuzz.sh --check
        step "ARM64 cross build, no window program, tests under qemu-aarch64"
        build build/arm64 -DBUILD_TESTING=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DSIMPS_GUI=OFF -DSIMPS_BENCH=OFF
        check build/arm64
        step "Windows cross build, no window program, tests under wine64; its zip"
        WINDOWS=(-DBUILD_TESTING=ON -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DSIMPS_GUI=OFF -DSIMPS_BENCH=OFF)
        scripts/windows-deps.sh
        build build/windows "${WINDOWS[@]}" -DSIMPS_NATIVE_CLI="$PWD/build/release/cli/simps-cli"
        check build/windows
        (cd build/windows && cpack -G ZIP >/dev/null)
        # The software arithmetic on Windows: the arithmetic's and the engine's
        # tests and the golden texts (the rest does not see the backend).
        configure build/windows-soft "${WINDOWS[@]}" -DSIMPS_SOFT_EXTENDED=ON -DSIMPS_SOFT_PORTABLE=ON
        cmake --build build/windows-soft -j"$(nproc)" --target simps-cli numeric_tests engine_tests simps_wine_prefix >/dev/null
        (cd build/windows-soft && ctest --output-on-failure --timeout 900 -j"$(nproc)" -R '^(numeric_tests|engine_tests|cli\.GoldenTexts)$')
        step "web page: the core in WebAssembly, the page in headless Chromium"
        # The accessibility engine the page's tests run, from the npm registry
        # as its lock file pins it. Node.js and npm come with these machines;
        # Debian's npm where they do not.
        command -v npm >/dev/null || install_missing npm
        (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
        build_web -DBUILD_TESTING=ON
        check build/web
        scripts/bench-quick.sh --x87 build/release web-bench
        step ""
        ;;
    *)
        echo "usage: $0 run|test|web" >&2
        exit 2
        ;;
esac
