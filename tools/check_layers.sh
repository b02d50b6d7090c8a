#!/usr/bin/env bash
# Checks the run-time's layers on every #include of the repository's own headers:
#   - a file of a run-time layer includes headers of its own layer and of the layers it builds on
#     only (the same order as runtime/CMakeLists.txt links them); the display host's rooms
#     (runtime/host/<room>/) are layers of their own, in one order from the platform port up;
#   - nobody includes another folder's private/ header (a test folder counts as the folder of
#     the run-time it tests: tests/host/frame/ may use runtime/host/frame/private/);
#   - the game includes the run-time through its interface, runtime/runtime.h, only;
#   - windowing-system headers (SDL, OpenGL, GLEW, X11, emscripten's) appear in the host's
#     platform folders (runtime/host/platform/<name>/) and their tests only, and in the
#     end-to-end tests, which drive the real window from outside. Emscripten's threading header
#     is its C library's, not a windowing system's: the os layer's sleep on a word uses it;
#   - the operating system's own headers (POSIX's unistd.h, fcntl.h, signal.h, sys/..., pthread.h,
#     ...; Windows's windows.h and the rest) appear in runtime/os/ (its system folders) and the
#     host's platform folders only: every other folder of the run-time uses the os layer.
# Prints one line per offending include and exits 1 when there is any.
#
#   tools/check_layers.sh [repository root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The host's rooms from the bottom up: each may include the rooms below it.
host_rooms=(host/port host/frame host/capture host/present host/input host/dialog host/window host/platform)
below_host="graphics core base os"

# The layers each layer may include, itself first.
declare -A allowed=(
  [os]="os"
  [base]="base os"
  [core]="core base os"
  [graphics]="graphics core base os"
  [text]="text graphics core base os"
)
rooms_so_far=""
for room in "${host_rooms[@]}"; do
  rooms_so_far="$room $rooms_so_far"
  allowed[$room]="$rooms_so_far$below_host"
done
allowed[process]="process ${rooms_so_far}text $below_host"

# Files of the run-time that still use the system directly, until they move onto the os layer:
# the settings file's and the options' code (the settings folder, the atomic rewrite and the
# screenshot folder's descriptor are still their own), the picture
# files and screenshots (a folder held open by its descriptor), the chain hand-over's file
# checks and the floating-point trap.
pending_system_headers=(
  runtime/process/settings_file.cpp
  runtime/process/host_options.cpp
  runtime/process/host_wiring.cpp
  runtime/process/session_settings.cpp
  runtime/process/chain_handover.cpp
  runtime/process/program_floating_point.cpp
  runtime/host/capture/png_file.cpp
  runtime/host/capture/screenshot.cpp
  runtime/host/capture/screenshot_file.cpp
)

failures=0
fail() {  # fail <file:line> <message>
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# The layer a run-time path belongs to: runtime/host/<room>/... is host/<room>; runtime/<layer>/...
# is <layer>; empty for anything else (runtime/runtime.h, a file directly in runtime/host/).
layer_of() {
  case "$1" in
    runtime/host/*/*) local rest=${1#runtime/host/}; echo "host/${rest%%/*}" ;;
    runtime/host/*) echo "" ;;
    runtime/*/*) local rest=${1#runtime/}; echo "${rest%%/*}" ;;
    *) echo "" ;;
  esac
}

# The folder whose private/ headers a file may include: the run-time folder the file lies in
# (its private/ folder's owner for a private file), or for a test the run-time folder of the same
# path under tests/.
owning_folder() {
  local dir
  case "$1" in
    runtime/*/*) dir=$(dirname "${1#runtime/}") ;;
    tests/*/*) dir=$(dirname "${1#tests/}") ;;
    *) echo ""; return ;;
  esac
  echo "${dir%/private}"
}

while IFS= read -r -d '' file; do
  owner=$(owning_folder "$file")
  layer=""
  [[ "$file" == runtime/*/* ]] && layer=$(layer_of "$file")
  if [[ "$file" == runtime/host/* && -z "$layer" ]]; then
    fail "$file" "lies directly in runtime/host/; every file of the host belongs to a room (runtime/host/<room>/)"
  fi
  while IFS=: read -r line header; do
    [[ "$header" == runtime/* || "$header" == game/* ]] || continue
    where="$file:$line"
    if [[ "$header" == runtime/*/private/* ]]; then
      target=$(dirname "${header#runtime/}")
      target=${target%/private}
      [[ "$target" == "$owner" ]] || fail "$where" "includes $header, a private header of runtime/$target/"
    fi
    if [[ "$file" == game/* && "$header" == runtime/* && "$header" != runtime/runtime.h ]]; then
      fail "$where" "includes $header; the game uses the run-time through runtime/runtime.h only"
    fi
    if [[ -n "$layer" && -n "${allowed[$layer]:-}" ]]; then
      if [[ "$header" == runtime/runtime.h || "$header" == game/* ]]; then
        fail "$where" "includes $header, which is above every run-time layer"
      elif [[ "$header" == runtime/*/* ]]; then
        target=$(layer_of "$header")
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
          fail "$where" "includes $header: layer $layer builds on ${allowed[$layer]// /, } only"
        fi
      fi
    elif [[ -n "$layer" ]]; then
      fail "$file" "is in runtime/$layer/, which is no layer (add it to tools/check_layers.sh and runtime/CMakeLists.txt)"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  case "$file" in
    runtime/host/platform/*/* | tests/host/platform/*/* | tests/e2e/*) ;;
    *)
      while IFS=: read -r line header; do
        fail "$file:$line" "includes <$header>, a windowing system's header, outside runtime/host/platform/"
      done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(SDL\|SDL2/\|GL/\|X11/\|emscripten\)' "$file" |
        grep -v '<emscripten/threading\.h>' | sed -E 's/^([0-9]+):[^<]*<([^>]*)>.*/\1:\2/')
      ;;
  esac
  case "$file" in
    runtime/os/* | runtime/host/platform/*/*) ;;
    runtime/* | game/*)
      [[ " ${pending_system_headers[*]} " == *" $file "* ]] && continue
      while IFS=: read -r line header; do
        fail "$file:$line" "includes <$header>, an operating system's header, outside runtime/os/"
      done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" | sed -E 's/^([0-9]+):[^<]*<([^>]*)>.*/\1:\2/' |
        grep -E ':(unistd|fcntl|signal|spawn|poll|getopt|syscall|pthread|sched|dlfcn|pwd|dirent|termios|errno|fenv|semaphore|process|io|direct|windows|winbase|shellapi|shlobj|synchapi)\.h$|:(sys|linux|asm)/' || true)
      ;;
  esac
done < <(find runtime game tests bench tools -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [[ $failures -gt 0 ]]; then
  echo "layer check: $failures include(s) break the layers" >&2
  exit 1
fi
echo "layer check: every include follows the layers"
