#!/bin/sh
# Cross-builds the software extended arithmetic for ARM64 and runs its check under
# qemu-user: the hand-picked cases (their written-down bits are the reference there)
# and digests of the differential test's results, which must equal the digests of
# the same program built for this machine.
set -eu
cd "$(dirname "$0")/.."
out=build/arm64-soft
mkdir -p "$out"
sources="numeric/SoftExtended.cpp tests/cross/SoftExtendedTables.cpp"
flags="-std=c++20 -O2 -Wall -Wextra -Werror -I. -Itests"
# shellcheck disable=SC2086
aarch64-linux-gnu-g++ $flags $sources -o "$out/soft-extended-arm64"
# shellcheck disable=SC2086
g++ $flags $sources -o "$out/soft-extended-native"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/soft-extended-arm64" | tee "$out/arm64.txt"
"$out/soft-extended-native" > "$out/native.txt"
if diff "$out/native.txt" "$out/arm64.txt"; then
    echo "ARM64 and native results agree"
else
    echo "ARM64 and native results differ" >&2
    exit 1
fi
