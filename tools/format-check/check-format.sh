#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree is not as
# clang-format and the tree's .clang-format would write it.
# Usage: check-format.sh [SOURCE-ROOT] (default: the tree this script is in).
# To reformat a file: clang-format -i FILE.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
# The tree's own sources: tracked files when it is a git checkout, else every
# source outside the build and corpus folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -path ./build -o -path ./fuzz/corpus \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
fi
# Many files to a call, a call per core: each violation is reported as
# "FILE:LINE:COLUMN: error: ...".
report=$(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 50 "$format" --dry-run --Werror 2>&1 || true)
bad=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
if [ -n "$bad" ] || printf '%s\n' "$report" | grep -q .; then
  echo "not formatted as .clang-format asks (clang-format -i FILE mends it):" >&2
  if [ -n "$bad" ]; then printf '  %s\n' $bad >&2; else printf '%s\n' "$report" >&2; fi
  exit 1
fi
echo "${#files[@]} sources follow .clang-format"
