#!/usr/bin/env bash
# Builds the fuzz targets of the resource readers with clang (libFuzzer, ASan, UBSan) in build/fuzz
# and runs each for a few seconds: the library reader from seed libraries written by elfpack, the
# picture and palette decoders from a few hand-made resources. Leak checks are left to the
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
cmake --build "$build" --target ElfLibraryFuzz PictureDecodeFuzz elfpack -j "$jobs" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
printf 'five' > "$work/a"
printf 'sixteen bytes!!!' > "$work/b"
: > "$work/empty"
"$build/tools/elfpack/elfpack" "$work/corpus/two.elf" IMG 5 "$work/a" PAL -3 "$work/b" > /dev/null
"$build/tools/elfpack/elfpack" --little-endian "$work/corpus/little.elf" WAVE 1 "$work/b" TER 2 "$work/empty" > /dev/null
"$build/tools/elfpack/elfpack" "$work/corpus/one.elf" ANIM 2147483647 "$work/a" > /dev/null

run_fuzzer() { # name corpus
  ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$1" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -print_final_stats=1 "$2" 2>&1 | tail -n 12
  echo "fuzz: $1 ran ${seconds}s without a finding"
}
run_fuzzer ElfLibraryFuzz "$work/corpus"

# Picture seeds: the selector byte, then a resource ('IMG ' header fields, 'PAL ' count + entries).
mkdir -p "$work/pictures"
printf '\x00\x00\x04\x00\x02\x00\x04\x00\x00\x00\x00\x00\x0c\x01\x02\x03\x04\x05\x06\x07\x08' > "$work/pictures/img"
printf '\x03\x00\x02\x00\x00\x00\x00\xff\xff\xff\x00' > "$work/pictures/pal"
run_fuzzer PictureDecodeFuzz "$work/pictures"
