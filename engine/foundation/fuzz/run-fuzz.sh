#!/usr/bin/env bash
# Builds the ELF library reader's fuzz target with clang (libFuzzer, ASan, UBSan) in build/fuzz and
# runs it for a few seconds from seed libraries written by elfpack. Leak checks are left to the
# sanitizer test build: per-input leak scans would slow the run to a few inputs a second.
#   engine/foundation/fuzz/run-fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-10}
build=$root/build/fuzz
jobs=${JOBS:-$(nproc)}

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSQ_FUZZ=ON \
  -DTSQ_WITH_SDL=OFF -DTSQ_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" --target elf_library_fuzz elfpack -j "$jobs" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
printf 'five' > "$work/a"
printf 'sixteen bytes!!!' > "$work/b"
: > "$work/empty"
"$build/tools/elfpack/elfpack" "$work/corpus/two.elf" IMG 5 "$work/a" PAL -3 "$work/b" > /dev/null
"$build/tools/elfpack/elfpack" --little-endian "$work/corpus/little.elf" WAVE 1 "$work/b" TER 2 "$work/empty" > /dev/null
"$build/tools/elfpack/elfpack" "$work/corpus/one.elf" ANIM 2147483647 "$work/a" > /dev/null

ASAN_OPTIONS=detect_leaks=0 "$build/tools/elfpack/elf_library_fuzz" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 12
echo "fuzz: elf_library_fuzz ran ${seconds}s without a finding"
