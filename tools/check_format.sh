#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format says: prints the
# files clang-format would change, with the first lines it would change, and exits 1 when there
# is any. Format a file with `clang-format -i FILE`, or what you changed with `git clang-format`.
#
#   tools/check_format.sh [repository root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

unformatted=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file: not as .clang-format lays it out:" >&2
    clang-format --dry-run "$file" 2>&1 | grep -m 3 'warning:' | sed 's/^/  /' >&2 || true
    unformatted=$((unformatted + 1))
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if [[ $unformatted -gt 0 ]]; then
  echo "format check: $unformatted file(s) differ from .clang-format's layout" >&2
  exit 1
fi
echo "format check: every C++ file is laid out as .clang-format says"
