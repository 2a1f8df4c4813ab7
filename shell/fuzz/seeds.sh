#!/usr/bin/env bash
# The seed inputs of the shell's fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh)
# and the fuzz-smoke tests of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1
out=$2
mkdir -p "$out"
hex() { printf "$(printf '%s' "$1" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')"; }
zeros() { printf '00%.0s' $(seq "$1"); }

case "$name" in
NooktopFilesFuzz)
  # The reader byte (0 swap file, 1 PUPILS.INF, 2 CHILDREN.INF), a capacity byte, then the file.
  # A child record: "Ann" and "Lee" in 16-byte fields, id 7.
  child="416e6e$(zeros 13)4c6565$(zeros 13)0700"
  # A swap file: "C:\NOOK" at 0, the layout flag at 138, grown-up number 2 at 170, the child at
  # 2247.
  hex "00 00 433a5c4e4f4f4b$(zeros 121) $(zeros 10) 01 $(zeros 31) 0200 $(zeros 2075) $child" > "$out/swap"
  hex "01 05 $child $(zeros 2108) $child $(zeros 500)" > "$out/pupils"
  hex "02 05 0200 $child $child" > "$out/children"
  hex "02 05 0500 $child" > "$out/children-short"
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
