#!/bin/sh
# Cross-builds the software extended arithmetic for ARM64 and runs its hand-picked
# cases under qemu-user (no x87 unit there: the written-down bits are the reference).
set -eu
cd "$(dirname "$0")/.."
out=build/arm64-soft
mkdir -p "$out"
aarch64-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -Werror -I. -Itests \
    numeric/SoftExtended.cpp tests/cross/SoftExtendedTables.cpp -o "$out/soft-extended-tables"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/soft-extended-tables"
