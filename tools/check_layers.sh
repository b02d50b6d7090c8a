#!/usr/bin/env bash
# Checks the run-time's layers on every #include of the repository's own headers:
#   - a file of a run-time layer includes headers of its own layer and of the layers it builds on
#     only (the same order as runtime/CMakeLists.txt links them);
#   - nobody includes another folder's private/ header (a test folder counts as the folder of
#     the run-time it tests: tests/host/ may use runtime/host/private/);
#   - the game includes the run-time through its interface, runtime/runtime.h, only.
# Prints one line per offending include and exits 1 when there is any.
#
#   tools/check_layers.sh [repository root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The layers each layer may include, itself first.
declare -A allowed=(
  [base]="base"
  [core]="core base"
  [graphics]="graphics core base"
  [text]="text graphics core base"
  [host]="host graphics core base"
  [process]="process host text graphics core base"
)

failures=0
fail() {  # fail <file:line> <message>
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# The folder whose private/ headers a file may include: its own run-time folder, or for a test
# the run-time folder of the same name.
owning_folder() {
  case "$1" in
    runtime/*/*) local rest=${1#runtime/}; echo "${rest%%/*}" ;;
    tests/*/*) local rest=${1#tests/}; echo "${rest%%/*}" ;;
    *) echo "" ;;
  esac
}

while IFS= read -r -d '' file; do
  owner=$(owning_folder "$file")
  layer=""
  [[ "$file" == runtime/*/* ]] && layer=$owner
  while IFS=: read -r line header; do
    [[ "$header" == runtime/* || "$header" == game/* ]] || continue
    where="$file:$line"
    if [[ "$header" == runtime/*/private/* ]]; then
      target=${header#runtime/}
      target=${target%%/*}
      [[ "$target" == "$owner" ]] || fail "$where" "includes $header, a private header of runtime/$target/"
    fi
    if [[ "$file" == game/* && "$header" == runtime/* && "$header" != runtime/runtime.h ]]; then
      fail "$where" "includes $header; the game uses the run-time through runtime/runtime.h only"
    fi
    if [[ -n "$layer" && -n "${allowed[$layer]:-}" ]]; then
      if [[ "$header" == runtime/runtime.h || "$header" == game/* ]]; then
        fail "$where" "includes $header, which is above every run-time layer"
      elif [[ "$header" == runtime/*/* ]]; then
        target=${header#runtime/}
        target=${target%%/*}
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
          fail "$where" "includes $header: layer $layer builds on ${allowed[$layer]// /, } only"
        fi
      fi
    elif [[ -n "$layer" ]]; then
      fail "$file" "is in runtime/$layer/, which is no layer (add it to tools/check_layers.sh and runtime/CMakeLists.txt)"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done < <(find runtime game tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [[ $failures -gt 0 ]]; then
  echo "layer check: $failures include(s) break the layers" >&2
  exit 1
fi
echo "layer check: every include follows the layers"
