#!/usr/bin/env bash
# The seed inputs of the framework's fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh)
# and the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1
out=$2
mkdir -p "$out"
hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }

case "$name" in
GameStreamFuzz)
  # The source byte (0 memory, 1 file), then a saved game: header, version 100, level record,
  # has-board 1 with two board words, advisor flag 1 and two counts.
  game='0100 0200 6400 0300 0000 01000000 00000000 05000000 0100 02000000 0700 0800
        0100 02000000 2a000000 0300 e1930400 ffff'
  hex "00 $game" > "$out/memory"
  hex "01 $game" > "$out/file"
  # Written in the other byte order: every value after the header swapped.
  hex '00 0100 0002 0064 0003 0000 00000001 00000000 00000005 0000 0000' > "$out/swapped"
  ;;
DatabaseFuzz)
  # A compact file without slack: 'MOVL' 4 and 'ABCD' 1, one hole of 4 bytes.
  hex '00000000 4f564154 01000000 01000000 01000000 74000000 10000000 84000000 3c000000 c0000000
       1c000000 84000000 00000000
       0000000000000000000000000000000000000000000000000000000000000000
       0000000000000000000000000000000000000000000000000000000000000000
       0102030405060708 14151617 00000000
       02000000 00000000000000000000000000000000
       44434241 01000000 7c000000 04000000 00000000
       4c564f4d 04000000 74000000 08000000 00000000
       01000000 00000000000000000000000000000000 80000000 04000000' > "$out/records"
  # An empty file without slack, and an empty input (a new file is made).
  hex '00000000 4f564154 01000000 01000000 01000000 74000000 00000000 74000000 14000000 88000000
       14000000 74000000 00000000
       0000000000000000000000000000000000000000000000000000000000000000
       0000000000000000000000000000000000000000000000000000000000000000
       00000000 00000000000000000000000000000000 00000000 00000000000000000000000000000000' > "$out/empty"
  : > "$out/new"
  ;;
VideoCatalogueFuzz)
  # The reader byte (0/1 'vib ' little/big, 2/3 'blb ' little/big, 4 'MOVL'), a level byte, then
  # the bytes. 'vib ' entries are 516 bytes: an id and 512 bytes of anything.
  pad=$(printf '00%.0s' $(seq 512))
  hex "01 00 00000002 00001b59 $pad 00001b5b $pad" > "$out/vib-big"
  hex "00 00 00000000" > "$out/vib-empty"
  hex "03 02 00000003 0001abcd 00001b59 0002abcd 00001b5a 0002abcd 00001b5b" > "$out/blb-big"
  hex "02 01 02000000 0100abcd 591b0000 0200abcd 5a1b0000" > "$out/blb-little"
  hex "04 00 78563412 01000000 591b0000 $pad" > "$out/movl"
  ;;
TebRulesFuzz)
  # The byte-order byte (00 big-endian, 01 little-endian), then a 'teb ' resource: a count, then
  # records of a selector and a 32-byte rule {event, bucket, chance, required, excluded, user max,
  # run max, game flag, catalogue flag, video id, video chance, 2 bytes}.
  # Both tables, a duplicate id in table A, a rule of bucket 16 and one of another selector.
  hex "00 00000005
       00000000 000493e1 0002 0028 7fffffff 7fffffff 0003 7fff 0000 0000 00000000 0000 0000
       7fffffff 0000002a 0000 0032 7fffffff 7fffffff 0001 0001 0000 0001 00001b58 0064 abcd
       00000000 000493e1 0005 0063 7fffffff 7fffffff 0003 7fff 0000 0000 00000000 0000 0000
       00000000 000493e2 0010 0064 7fffffff 7fffffff 0003 7fff 0000 0000 00000000 0000 0000
       00000005 000493e3 0001 0064 7fffffff 7fffffff 0003 7fff 0000 0000 00000000 0000 0000" > "$out/both-tables"
  # One rule of table B, little-endian.
  hex "01 01000000 ffffff7f 2a000000 0000 6400 ffffff7f ffffff7f 0100 0100 0000 0100 591b0000 6400 0000" > "$out/little"
  # A count of 2 over one record.
  hex "00 00000002 00000000 000493e1 0002 0028 7fffffff 7fffffff 0003 7fff 0000 0000 00000000 0000 0000" > "$out/short"
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
