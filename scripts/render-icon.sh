#!/usr/bin/env bash
# Paints the program's icon (the drawing of app/simps.svg) into the PNG sizes
# that the window program carries as its resource "MAINICON" (app/icons/).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/icon
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSIMPS_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target simps_icon_painter -j2 >/dev/null
"$dir/app/simps_icon_painter" app/icons 16 32 48 64 256
