#!/usr/bin/env bash
# The seed inputs of the launcher's fuzz targets, shared by the libFuzzer run (scripts/run-fuzz.sh)
# and the fuzz-smoke test of every build (scripts/fuzz-smoke.sh).
#   seeds.sh TARGET_NAME FOLDER [ELFPACK]   writes the seeds into FOLDER
set -euo pipefail
name=$1 out=$2
mkdir -p "$out"
case "$name" in
VersionMarkerFuzz)
  printf 'Corvane Disc\r\nTessary 1.0\r\n' > "$out/marker"
  printf 'Corvane\nOther 2.0\nTessary\n' > "$out/third-line"
  printf '*Tessary* *the Tessary disc* *~:\\TSQ\\TSQ.EXE*' > "$out/command-line"
  head -c 450 /dev/zero | tr '\0' 'x' > "$out/long-line"
  ;;
*)
  echo "seeds.sh: no seeds known for $name" >&2
  exit 2
  ;;
esac
