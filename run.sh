#!/usr/bin/env bash
# Sets up what is missing, builds the game into build-run/ and starts it.
# build-run/ is this script's own tree, so that it and test.sh (which uses build/ and others)
# never reconfigure each other.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELL_BUILD_TESTS=OFF -DSKELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-run --target skellwarden
exec ./build-run/skellwarden "$@"
