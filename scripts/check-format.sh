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
# Many files to a call and several calls at once: one process per file made this the slowest
# step of a CI run on two cores. A file that needs formatting gets "file:line:col: error: ...".
bad=()
if [ ${#files[@]} -gt 0 ]; then
  status=0
  report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" "$format" --dry-run --Werror 2>&1 >/dev/null) || status=$?
  mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<< "$report" | sort -u)
  if [ $status -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
    printf 'check-format: %s failed:\n%s\n' "$format" "$report"
    exit 2
  fi
fi
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (run make format):\n'
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
