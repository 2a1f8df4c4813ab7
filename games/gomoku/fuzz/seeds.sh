#!/usr/bin/env bash
# The seed inputs of Gomoku's fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh) and
# the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1
out=$2
mkdir -p "$out"
hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }

case "$name" in
GomokuSaveFuzz)
  # Header, version 100, module data format 1, 'GMKU', first option, two players, level, size,
  # result bits, has board; the board part (player 1 computer, in progress, computer's turn,
  # current player) and the move records; the advisor flag (and counts).
  hex '0100 0200 6400 0100 554b4d47 0000 0100 0100 0900 0000 0100
       00000000 0100 0000 0200 03000000
       04000000 04000000 01000000 01000000
       05000000 05000000 01000000 02000000
       03000000 03000000 01000000 01000000
       0000' > "$out/two-players"
  hex '0100 0200 6400 0100 554b4d47 0000 0000 0300 0d00 0100 0100
       00000000 0100 0000 0100 02000000
       06000000 06000000 01000000 01000000
       07000000 06000000 01000000 02000000
       0100 01000000 540d0300 0200' > "$out/one-player"
  hex '0100 0200 6400 0100 554b4d47 0000 0000 0200 0c00 0000 0000 0100 00000000' > "$out/no-board"
  ;;
*)
  echo "seeds.sh: no seeds for $name" >&2
  exit 1
  ;;
esac
