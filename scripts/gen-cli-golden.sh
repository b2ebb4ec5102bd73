#!/bin/sh
# Regenerates simps-cli's golden problems and their texts from an x86-64 build
# (tests/cli/golden/); see gen-cli-golden.py.
set -eu
exec python3 "$(dirname "$0")/gen-cli-golden.py" "$@"
