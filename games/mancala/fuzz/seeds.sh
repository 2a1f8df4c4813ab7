#!/usr/bin/env bash
# The seed inputs of the Mancala fuzz target, shared by the libFuzzer run (scripts/run-fuzz.sh) and
# the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1
out=$2
mkdir -p "$out"
hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }

case "$name" in
MancalaSaveFuzz)
  # Header, version 100, module data 1 'MANC', first option 0, 3 stones, one player, level 2,
  # result bits 0, has board 1; the board's words (current player 2), two moves (pit 2 of player 1,
  # then pit 9 of player 2), no advisor counts.
  hex '0100 0200 6400 0100 434e414d 0000 0300 0000 0200 0000 0100
       00000000 0100 0000 0100
       02000000 02000000 07000000 01000000 03000000 00000000 0000
                09000000 07000000 02000000 03000000 00000000 0000
       0000' > "$out/two-moves"
  # Without the board, with the advisor's counts.
  hex '0100 0200 6400 0100 434e414d 0100 0700 0100 0a00 0500 0000
       0100 02000000 2a000000 0300 e1930400 0100' > "$out/no-board"
  ;;
*)
  echo "seeds.sh: unknown target $name" >&2
  exit 1
  ;;
esac
