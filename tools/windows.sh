#!/usr/bin/env bash
# Builds the game for 64-bit Windows into build-windows/ with Debian's mingw-w64, and runs its
# tests under Wine.
#
#   tools/windows.sh            installs what is missing (tools/deps.sh --windows), builds the
#                               libraries once (build-windows/third_party/), configures and
#                               builds build-windows/cmake/
#   tools/windows.sh --test     the same, then runs the Windows unit tests under Wine with a
#                               private WINEPREFIX (build-windows/wine/)
#
# SKELL_JOBS sets the parallel jobs (2 unless set); the build runs at a lower priority.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
jobs=${SKELL_JOBS:-2}
mode=${1:-build}

"$root/tools/deps.sh" --windows
export SKELL_JOBS=$jobs
nice -n 10 "$root/tools/windows/third_party.sh" "$out/third_party/src" "$out/third_party"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64.cmake" -DSKELL_WINDOWS_LIBRARIES="$out/third_party" \
  -DSKELL_BUILD_TESTS=ON -DSKELL_BUILD_BENCHMARKS=OFF -DSKELL_SANITIZER= "${launcher[@]}" >/dev/null

# What builds for Windows today: the operating system's layer and its tests.
targets=(runtime_os files_test settings_folder_test)
nice -n 10 cmake --build "$out/cmake" -j "$jobs" --target "${targets[@]}"

if [[ "$mode" == --test ]]; then
  export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if ! command -v wine >/dev/null 2>&1; then
    echo "windows.sh: wine is not installed; the Windows tests are skipped" >&2
    exit 0
  fi
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot --init >/dev/null 2>&1 || {
      echo "windows.sh: Wine cannot make its prefix in $WINEPREFIX; the Windows tests are skipped" >&2
      exit 0
    }
    wineserver -w
  fi
  ctest --test-dir "$out/cmake" -L os --output-on-failure
fi
