#!/usr/bin/env bash
# The seed inputs of the Morris fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh)
# and the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1
out=$2
mkdir -p "$out"
hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }

case "$name" in
T9mmSaveFuzz)
  # Header, version 100, format 1, '9mm ', first option 1, no flying, two players, level 3, no
  # results, has-board 1; the board: player 1 not the computer, in progress, not the computer's
  # turn, player 1 to move; two moves {24, 0, 0, 1} {25, 8, 0, 2}; no advisor counts.
  hex '0100 0200 6400 0100 206d6d39 0100 0000 0100 0300 0000 0100
       00000000 0100 0000 0100
       02000000 18000000 00000000 00000000 01000000 19000000 08000000 00000000 02000000
       0000' > "$out/two-moves"
  # The options only: level 7, flying, has-board 0.
  hex '0100 0200 6400 0100 206d6d39 0000 0100 0000 0700 0100 0000 0000' > "$out/options-only"
  ;;
*)
  echo "seeds.sh: no seeds for $name" >&2
  exit 1
  ;;
esac
