#!/usr/bin/env bash
# Builds the fuzz targets of the resource readers with clang (libFuzzer, ASan, UBSan) in build/fuzz
# and runs each for a few seconds from the seeds of fuzz/seeds.sh. Leak checks are left to the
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

run_fuzzer() { # name
  "$root/engine/foundation/fuzz/seeds.sh" make "$1" "$work/$1" "$build/devtools/elfpack/elfpack"
  ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$1" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -print_final_stats=1 "$work/$1" 2>&1 | tail -n 12
  echo "fuzz: $1 ran ${seconds}s without a finding"
}
run_fuzzer ElfLibraryFuzz
run_fuzzer PictureDecodeFuzz
