#!/usr/bin/env bash
# Cross-builds the libraries that the tests of the Windows build link
# (GoogleTest, GMP, MPFR) with Debian's mingw-w64 compiler, from Debian's own
# sources: GoogleTest from the googletest package (/usr/src/googletest), GMP
# and MPFR from their source packages (apt-get source, which needs deb-src
# entries: added for Debian's archive when none are there). Static libraries
# only, installed into build/windows-deps/prefix (or PREFIX_DIR); each library
# is built once per source version, so a second run does nothing.
#   scripts/windows-deps.sh [PREFIX_DIR]
# Needs: g++-mingw-w64-x86-64-posix, googletest, dpkg-dev, cmake, make, m4.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build/windows-deps
prefix=$(realpath -m "${1:-$root/prefix}")
host=x86_64-w64-mingw32
jobs=$(nproc)
mkdir -p "$root/src" "$prefix"

# stamp NAME VERSION: true when NAME at VERSION is installed already.
stamp() { [ "$(cat "$prefix/.$1" 2>/dev/null)" = "$2" ]; }
done_() { echo "$2" >"$prefix/.$1"; }

# The version of Debian's source package SOURCE that apt would fetch.
source_version() {
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

# apt-get source needs deb-src entries; a fresh Debian 12 has none.
ensure_sources() {
    [ -n "$(source_version gmp)" ] && return 0
    local list=/etc/apt/sources.list.d/simps-debian-src.sources sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    if [ ! -e "$list" ]; then
        echo "windows-deps: adding Debian's source entries ($list)"
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
            "Suites: bookworm bookworm-updates" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | "${sudo[@]}" tee "$list" >/dev/null
    fi
    "${sudo[@]}" apt-get update -qq
    [ -n "$(source_version gmp)" ] || { echo "windows-deps: no source package gmp" >&2; exit 1; }
}

# fetch SOURCE: unpacks Debian's source package (its patches applied) under
# src/ and prints its folder.
fetch() {
    local version upstream dir
    version=$(source_version "$1")
    upstream=${version#*:}
    upstream=${upstream%-*}
    dir=$root/src/$1-$upstream
    if [ ! -d "$dir" ]; then
        (cd "$root/src" && apt-get source -qq "$1=$version" >/dev/null 2>&1)
    fi
    echo "$dir"
}

# GoogleTest (and GoogleMock) from Debian's googletest package.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if ! stamp googletest "$gtest_version"; then
    echo "windows-deps: GoogleTest $gtest_version"
    cmake -S /usr/src/googletest -B "$root/googletest" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" -DSIMPS_WINDOWS_DEPS="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$root/googletest" -j"$jobs" >/dev/null
    cmake --install "$root/googletest" >/dev/null
    done_ googletest "$gtest_version"
fi

# autotools_build NAME DIR CONFIGURE-OPTIONS...: configure, make, install.
autotools_build() {
    local name=$1 dir=$2
    shift 2
    rm -rf "$root/$name"
    mkdir -p "$root/$name"
    (cd "$root/$name" &&
        "$dir/configure" --host=$host --prefix="$prefix" --disable-shared --enable-static \
            CC=$host-gcc-posix CFLAGS=-O2 "$@" >configure.log 2>&1 &&
        make -j"$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
        { echo "windows-deps: $name failed; see $root/$name/*.log" >&2; exit 1; }
}

ensure_sources
gmp_version=$(source_version gmp)
if ! stamp gmp "$gmp_version"; then
    echo "windows-deps: GMP $gmp_version"
    gmp_dir=$(fetch gmp)
    # Debian's GMP source leaves the manual out, and its build makes the
    # makefiles again without it (autoreconf); an empty makefile in doc/
    # does the same without the autotools.
    if [ ! -e "$gmp_dir/doc/Makefile.in" ]; then
        mkdir -p "$gmp_dir/doc"
        printf '%s:\n' all install install-data install-exec uninstall check installcheck \
            clean distclean mostlyclean >"$gmp_dir/doc/Makefile.in"
    fi
    autotools_build gmp "$gmp_dir"
    done_ gmp "$gmp_version"
    rm -f "$prefix/.mpfr"  # built against the old GMP
fi
mpfr_version=$(source_version mpfr4)
if ! stamp mpfr "$mpfr_version"; then
    echo "windows-deps: MPFR $mpfr_version"
    autotools_build mpfr "$(fetch mpfr4)" --with-gmp="$prefix"
    done_ mpfr "$mpfr_version"
fi
