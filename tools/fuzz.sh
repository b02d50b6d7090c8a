#!/usr/bin/env bash
# Runs the run-time fuzz harness (tests/fuzz) for longer than the test suite does.
#
#   tools/fuzz.sh [SECONDS | --calls N] [--seed K] [--release] [runtime_fuzz options...]
#
# Default: 300 seconds with a seed from the clock, under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (configured as ./test.sh configures it, and the
# harness built if needed). --release runs the Release build in build/ instead, for the timing of
# the slowest call without the sanitizers' cost. The seed is printed first; --seed replays a run,
# and with --calls N stops at the same call. Other options (--deadline-ms, --limit-circles,
# --trace) go to runtime_fuzz as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

run=(--seconds 300)
seed=$(( $(date +%s) % 1000000 ))
tree=build-asan
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --calls) run=(--calls "$2"); shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --release) tree=build; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    [0-9]*) run=(--seconds "$1"); shift ;;
    *) extra+=("$1"); shift ;;
  esac
done

if [[ ! -f "$tree/CMakeCache.txt" ]]; then
  if [[ "$tree" == build-asan ]]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELL_BUILD_TESTS=ON \
      -DSKELL_BUILD_BENCHMARKS=OFF -DSKELL_SANITIZER=address -DSKELL_TEST_SELECT=unit >/dev/null
  else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELL_BUILD_TESTS=ON -DSKELL_BUILD_BENCHMARKS=ON \
      -DSKELL_SANITIZER= -DSKELL_TEST_SELECT=all >/dev/null
  fi
fi
cmake --build "$tree" -j2 --target runtime_fuzz
echo "== tools/fuzz.sh: $tree, seed $seed, ${run[*]}"
env -u DISPLAY ASAN_OPTIONS=allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$tree/tests/fuzz/runtime_fuzz" "${run[@]}" --seed "$seed" "${extra[@]}"
