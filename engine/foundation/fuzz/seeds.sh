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
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2" "${3:-}"
