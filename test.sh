#!/usr/bin/env bash
# Sets up what is missing (test tools included), builds everything and runs the whole suite:
#   build/       Release build: unit tests, benchmarks, and the end-to-end tests on a private Xvfb display,
#                then a 60 s soak of the game under random keys (tools/soak.sh)
#   build-asan/  unit tests and 20,000 fuzzed run-time calls (tests/fuzz) under AddressSanitizer +
#                UndefinedBehaviorSanitizer
#   build-tsan/  threading tests under ThreadSanitizer
#   build-web/   the game for WebAssembly (tools/web.sh): every kept recording replayed under Node
#                against its kept frames, the README's clip made under Node, and the page in
#                headless Chromium against the desktop game (tests/web/run_web_tests.sh)
#   build-windows/  the Windows build with mingw-w64 (tools/windows.sh --test): the tests that build
#                for Windows so far (the operating system's layer) run under Wine, skipped with a
#                line saying why where Wine cannot run
# Before building, tools/check_layers.sh checks that every #include follows the run-time's layers
# and tools/check_format.sh that every C++ file is laid out as .clang-format says.
# With --quick only build/ is built and tested (unit, threading and end-to-end tests), for a fast loop.
set -euo pipefail
cd "$(dirname "$0")"

usage="usage: ./test.sh [--quick]   (--quick: only the Release tree build/, no sanitizer trees)"
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

tools/deps.sh --test

# The layers and the layout first: an include that breaks the layers, or a C++ file that
# clang-format would change, fails the run before anything is built.
echo "== layers"
tools/check_layers.sh
echo "== layout"
tools/check_format.sh

configure() {  # configure <dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}
trees=(build)
configure build -DCMAKE_BUILD_TYPE=Release -DSKELL_BUILD_TESTS=ON -DSKELL_BUILD_BENCHMARKS=ON \
  -DSKELL_SANITIZER= -DSKELL_TEST_SELECT=all
if (( !quick )); then
  trees+=(build-asan build-tsan)
  configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELL_BUILD_TESTS=ON -DSKELL_BUILD_BENCHMARKS=OFF \
    -DSKELL_SANITIZER=address -DSKELL_TEST_SELECT=unit
  configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELL_BUILD_TESTS=ON -DSKELL_BUILD_BENCHMARKS=OFF \
    -DSKELL_SANITIZER=thread -DSKELL_TEST_SELECT=threads
fi
for dir in "${trees[@]}"; do
  echo "== building $dir"
  cmake --build "$dir"
done

# A private X display for the end-to-end tests, on the first free display number; always stopped.
# Its output goes to build/xvfb.log. If the server exits, or does not answer within 10 s, the
# script stops here rather than run the end-to-end tests against a dead display.
display_number=""
for n in $(seq 91 190); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display_number=$n; break; fi
done
[[ -n "$display_number" ]] || { echo "test.sh: no free X display number between :91 and :190" >&2; exit 1; }
xvfb_log=build/xvfb.log
xvfb_command=(Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp)
"${xvfb_command[@]}" >"$xvfb_log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
fail_if_xvfb_exited() {
  kill -0 "$xvfb_pid" 2>/dev/null && return 0
  local xvfb_status=0
  wait "$xvfb_pid" || xvfb_status=$?
  echo "test.sh: Xvfb on display :$display_number exited with status $xvfb_status before the display answered;" \
    "see $xvfb_log, or run '${xvfb_command[*]}' by hand" >&2
  exit 1
}
display_ready=0
deadline=$((SECONDS + 10))
while (( SECONDS < deadline )); do
  if DISPLAY=":$display_number" xdpyinfo >/dev/null 2>&1; then display_ready=1; break; fi
  fail_if_xvfb_exited
  sleep 0.1
done
if (( !display_ready )); then
  fail_if_xvfb_exited
  echo "test.sh: Xvfb on display :$display_number was running but did not answer xdpyinfo within 10 s;" \
    "see $xvfb_log, or run '${xvfb_command[*]}' by hand and 'DISPLAY=:$display_number xdpyinfo' beside it" >&2
  exit 1
fi

status=0
echo "== unit, threading and end-to-end tests (display :$display_number)"
DISPLAY=":$display_number" ctest --test-dir build --output-on-failure -j2 || status=1
# The real game under random keys for a minute, on a display of its own (tools/soak.sh): it fails
# on a crash, an exit code other than 0 on the close, or resident memory growing by 1 MiB or more
# between its two readings.
echo "== soak: the game under random keys for 60 s"
tools/soak.sh 60 || status=1
echo "== the game in the browser: the WebAssembly build under Node and in headless Chromium"
tests/web/run_web_tests.sh build/skellwarden || status=1
echo "== the game for Windows: cross-built with mingw-w64, its tests under Wine"
tools/windows.sh --test || status=1
if (( !quick )); then
  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  env -u DISPLAY ASAN_OPTIONS=abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j2 || status=1
  echo "== threading tests under ThreadSanitizer"
  env -u DISPLAY TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp halt_on_error=1" \
    ctest --test-dir build-tsan --output-on-failure -j2 || status=1
fi
exit $status
