#!/usr/bin/env bash
# Starts the newest runnable program of the build (the game once it exists).
set -euo pipefail
build=$1
for program in tsq stagedemo platform_demo; do
  exe=$(find "$build" -type f -name "$program" -perm -u+x | head -n 1)
  if [ -n "$exe" ]; then
    [ "$program" = tsq ] && "$(dirname "$0")/check-disc.sh"
    exec "$exe"
  fi
done
echo "No runnable program has been built yet." >&2
exit 1
