#!/usr/bin/env bash
# The fuzz-smoke test of one fuzz target built with the smoke driver (cmake/FuzzSmokeMain.cpp): its
# folder's seeds.sh writes the seeds into a scratch folder, then the target runs over them and
# their mutations.
#   scripts/fuzz-smoke.sh SEEDS_SCRIPT TARGET_NAME TARGET ELFPACK [DRIVER ARGUMENTS...]
set -euo pipefail
seeds=$1 name=$2 target=$3 elfpack=$4
shift 4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$seeds" "$name" "$dir" "$elfpack"
"$target" "$@" "$dir"/*
