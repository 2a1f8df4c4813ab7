#!/usr/bin/env bash
# Builds the script reader's fuzz target with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs
# it for a few seconds from the seeds of fuzz/seeds.sh. Leak checks are left to the sanitizer test
# build.
#   setup/installer/fuzz/run-fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-10}
build=$root/build/fuzz
jobs=${JOBS:-$(nproc)}

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSQ_FUZZ=ON \
  -DTSQ_WITH_SDL=OFF -DTSQ_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" --target ScriptReaderFuzz -j "$jobs" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/setup/installer/fuzz/seeds.sh" make ScriptReaderFuzz "$work/seeds"
# Scratch machines and headless sessions live in the host's temporary folder.
ASAN_OPTIONS=detect_leaks=0 TSQ_BACKEND=headless "$build/fuzz/ScriptReaderFuzz" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -print_final_stats=1 "$work/seeds" 2>&1 | tail -n 12
echo "fuzz: ScriptReaderFuzz ran ${seconds}s without a finding"
