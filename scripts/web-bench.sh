#!/usr/bin/env bash
# The web page's figures (size, speed against the native builds, load and
# cancel times): scripts/web-bench.py, run by a Python that has Selenium.
# Usage: scripts/web-bench.sh [--quick] [--web DIR] [--soft DIR] [--x87 DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
for python in python3 /usr/bin/python3; do
    if "$python" -c "import selenium" 2>/dev/null; then
        exec "$python" scripts/web-bench.py "$@"
    fi
done
echo "web-bench: no Python with Selenium (python3-selenium)" >&2
exit 1
