#!/usr/bin/env bash
# The seed inputs of the resource readers' fuzz targets, shared by the libFuzzer run
# (scripts/run-fuzz.sh) and the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER ELFPACK   writes the seeds into FOLDER
set -euo pipefail
name=$1

make_seeds() { # folder elfpack
  local out=$1 elfpack=$2 work
  mkdir -p "$out"
  case "$name" in
  ElfLibraryFuzz)
    work=$(mktemp -d)
    printf 'five' > "$work/a"
    printf 'sixteen bytes!!!' > "$work/b"
    : > "$work/empty"
    "$elfpack" "$out/two.elf" IMG 5 "$work/a" PAL -3 "$work/b" > /dev/null
    "$elfpack" --little-endian "$out/little.elf" WAVE 1 "$work/b" TER 2 "$work/empty" > /dev/null
    "$elfpack" "$out/one.elf" ANIM 2147483647 "$work/a" > /dev/null
    rm -rf "$work"
    ;;
  PictureDecodeFuzz)
    # The selector byte, then a resource ('IMG ' header fields, 'PAL ' count + entries).
    printf '\x00\x00\x04\x00\x02\x00\x04\x00\x00\x00\x00\x00\x0c\x01\x02\x03\x04\x05\x06\x07\x08' > "$out/img"
    printf '\x03\x00\x02\x00\x00\x00\x00\xff\xff\xff\x00' > "$out/pal"
    ;;
  PackAnimFuzz)
    # The selector byte (0/1 'ANIM' little/big-endian, 2/3 pack little/big-endian), then the resource.
    hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }
    # One frame of one cel, a pack in list A, event 5 and sound 3 on the frame.
    hex '01 0000 0000 00000000 00000000 00000001 00000001 00000000 00000008 00000000 00000000
         00000000000000000000000000000000 23494D4700000002
         00000064 00000000 00000005 00000003 00000000
         00000007 01 00 0002 0003 0000 00000000' > "$out/anim-big"
    # Two frames of two cels with a gap before the cels, little-endian.
    hex '00 0000 0000 00000000 00000000 02000000 02000000 2c000000 00000000 08000000 00000000
         00000000000000000000000000000000 494D472009000000
         32000000 00000000 00000000 00000000 00000000 19000000 00000000 07000000 01000000 02000000
         00000000
         05000000 01 00 0100 0200 0000 00000000  06000000 01 00 0300 0400 0000 00000000
         05000000 00 00 0100 0200 0000 00000000  08000000 01 00 0500 0600 0000 00000000' > "$out/anim-little"
    # Two members, big-endian; then one member little-endian.
    hex '03 00000002 00000005 00000003 0000001c 00000006 00000001 0000001f aabbcc dd' > "$out/pack-big"
    hex '02 01000000 09000000 02000000 10000000 1234' > "$out/pack-little"
    ;;
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2" "${3:-}"
