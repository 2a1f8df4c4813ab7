#!/usr/bin/env bash
# The layer check itself: a tree that keeps to the map passes, and each kind of wrong include
# (upwards, across games, into another folder's internal header) fails naming the file and line.
set -euo pipefail
src=${1:?usage: check-layers-test.sh SOURCE_ROOT}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/scripts" "$dir/engine/foundation" "$dir/entities" "$dir/games/morris" "$dir/games/gomoku" \
         "$dir/platform/gdi" "$dir/platform/user" "$dir/engine/foundation/tests"
cp "$src/scripts/layers.txt" "$src/scripts/check-layers.py" "$dir/scripts/"
check() { python3 "$dir/scripts/check-layers.py" "$dir"; }

printf '#pragma once\n' > "$dir/platform/gdi/GdiInternal.h"
printf '#pragma once\n#include "platform/gdi/GdiInternal.h"\n' > "$dir/platform/gdi/Gdi.h"
printf '#include "platform/gdi/Gdi.h"\n' > "$dir/platform/user/Window.h"
printf '#pragma once\n#include "platform/user/Window.h"\n' > "$dir/engine/foundation/Dib.h"
printf '#include "engine/foundation/Dib.h"\n#include "platform/testing/HeadlessSession.h"\n' \
  > "$dir/engine/foundation/tests/DibTest.cpp"
printf '#pragma once\n#include "engine/foundation/Dib.h"\n' > "$dir/entities/VIN.h"
printf '#include "entities/VIN.h"\n' > "$dir/games/morris/Board.cpp"
printf '#pragma once\n' > "$dir/games/gomoku/Stone.h"
check > "$dir/out" || { echo "a tree that keeps to the map failed:"; cat "$dir/out"; exit 1; }

expect_failure() { # file, line text, words the report must hold
  printf '%s\n' "$2" > "$dir/$1"
  if check > "$dir/out"; then echo "$1 with '$2' passed the check"; exit 1; fi
  grep -qE "^$1(:1)?: .*$3" "$dir/out" || { echo "report for $1 lacks '$3':"; cat "$dir/out"; exit 1; }
  rm "$dir/$1"
}
expect_failure engine/foundation/Up.cpp '#include "entities/VIN.h"' "engine/foundation may not include entities/VIN.h"
expect_failure games/morris/Across.cpp '#include "games/gomoku/Stone.h"' "games/morris may not include"
expect_failure platform/user/Peek.cpp '#include "platform/gdi/GdiInternal.h"' "internal to platform/gdi"
expect_failure engine/foundation/Test.cpp '#include "platform/testing/HeadlessSession.h"' "may not include"
mkdir -p "$dir/engine/unknown"
expect_failure engine/unknown/New.cpp '#include "engine/foundation/Dib.h"' "not in scripts/layers.txt"
echo "layer check test passed"
