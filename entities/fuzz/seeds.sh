#!/usr/bin/env bash
# The seed inputs of the entity tables' fuzz target, shared by the libFuzzer run
# (scripts/run-fuzz.sh) and the fuzz-smoke test of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1 out=$2
mkdir -p "$out"

# Writes the selector byte then the hex words given.
seed() { # file selector words...
  local file=$1 selector=$2
  shift 2
  printf "$(printf '%s' "$selector $*" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')" > "$out/$file"
}

case "$name" in
VINTablesFuzz)
  # One 'TER ' record for event 12, response 1001; big-endian.
  seed ter 00 00000001 00000000 0000000c 00000005 00000064 00000001 00000032 00000000 000003e9 00000000 \
    00000003 7fffffff 00000000 00000001 00000000
  # Two 'TCR ' records, the second the event's click response; big-endian.
  seed tcr 01 00000002 00000000 0000000c 00000001 00000028 00000000 000003e9 000007d1 00000000 00000000 00000001 \
    00000000 0000000c 00000002 00000028 00000000 000003e9 7fffffff 00000000 00000000 00000000
  # One 'TRR ' record, little-endian.
  seed trr 0a 01000000 1e000000 00000000 f2030000 88130000 d0070000 00000000 00000000
  # Two 'TRC ' records, big-endian.
  seed trc 03 00000002 0000001e 00000032 00000001 000003f2 00000000 00000046 00000032 00000001 000003f3 00000000
  # 'TLP ': response 1001 from 1 to 2 with two sequences (2 ids, 1 id); response 1002 with none.
  seed tlp 04 00000002 000003e9 00000001 00000002 00000002 00000002 00000005 00000006 00000001 00000007 \
    000003ea 00000002 00000001 00000000
  # 'TTR ': (1, 2) twice and (2, 1), little-endian.
  seed ttr 0d 03000000 01000000 02000000 02000000 28000000 29000000 01000000 02000000 00000000 \
    02000000 01000000 01000000 2a000000
  ;;
TeachingRuleTableFuzz)
  # Two rules of selector 0 in buckets 0 and 15 and one of selector 0x7fffffff; big-endian.
  seed teb 00 00000003 \
    00000000 000186a1 0000 0032 7fffffff 7fffffff 0003 0001 0000 0000 00001b58 0000 0000 \
    00000000 000186a2 000f 0064 000186a1 7fffffff 0002 0002 0001 0001 00001b59 0019 abcd \
    7fffffff 000186a1 0003 000a 7fffffff 00000000 0001 0001 0000 0000 00000000 0000 0000
  # One rule, little-endian, with a bucket out of range.
  seed teb-little 01 01000000 00000000 a3860100 1400 0500 ffffff7f ffffff7f 0100 0100 0000 0000 00000000 0000 0000
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
