#!/usr/bin/env bash
# Sets up what is missing, builds the game into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELL_BUILD_TESTS=OFF -DSKELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target skellwarden
exec ./build/skellwarden "$@"
