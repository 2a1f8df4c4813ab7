#!/usr/bin/env bash
# The seed inputs of the sample readers' fuzz target, shared by the libFuzzer run
# (scripts/run-fuzz.sh) and the fuzz-smoke test of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1

make_seeds() { # folder
  local out=$1
  mkdir -p "$out"
  case "$name" in
  SampleReadersFuzz)
    # PCM: 8 kHz mono 8-bit, four samples.
    printf 'RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data\x04\x00\x00\x00\x80\x90\x70\x80' > "$out/pcm"
    # IMA ADPCM mono: block align 12, 17 samples per block, two blocks.
    printf 'RIFF\x40\x00\x00\x00WAVEfmt \x14\x00\x00\x00\x11\x00\x01\x00\x22\x56\x00\x00\x00\x00\x00\x00\x0c\x00\x04\x00\x02\x00\x11\x00data\x18\x00\x00\x00\x10\x00\x05\x00\x12\x34\x56\x78\x9a\xbc\xde\xf0\xf0\xff\x58\x00\x77\x77\x88\x88\x01\x23\x45\x67' > "$out/ima-mono"
    # IMA ADPCM stereo: block align 16, 9 samples per block per side, one block.
    printf 'RIFF\x38\x00\x00\x00WAVEfmt \x14\x00\x00\x00\x11\x00\x02\x00\x22\x56\x00\x00\x00\x00\x00\x00\x10\x00\x04\x00\x02\x00\x09\x00data\x10\x00\x00\x00\x00\x01\x0a\x00\x00\xfe\x14\x00\x12\x34\x56\x78\x87\x65\x43\x21' > "$out/ima-stereo"
    # Raw blocks: block size 4 + 8, a header and nibbles.
    printf '\x08\x00\x10\x20\x00\x11\x22\x33\x44\x55\x66\x77\x88' > "$out/raw"
    ;;
  *)
    echo "seeds.sh: no seeds known for $name" >&2
    exit 2
    ;;
  esac
}

make_seeds "$2"
