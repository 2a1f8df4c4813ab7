#!/usr/bin/env bash
# Fails when a C++ source differs from what the pinned clang-format makes of it. With a git
# revision, only the files changed since it are checked; without, every tracked source (the tree
# is kept formatted, so an unformatted file is always a changed one).
#   scripts/check-format.sh [REV]
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" > /dev/null || { echo "check-format: $format is not installed (make deps)"; exit 2; }
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
bad=()
for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (run make format):\n'
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
