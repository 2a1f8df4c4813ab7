#!/usr/bin/env bash
# Builds every fuzz target (each folder's fuzz/*.cpp) with clang — libFuzzer, ASan, UBSan — in
# build/fuzz and runs each for a few seconds from the seeds its folder's fuzz/seeds.sh makes. Leak
# checks are left to the sanitizer test build: per-input leak scans would slow the run to a few
# inputs a second, and libFuzzer would run every input that allocates more than it frees twice.
# The build is optimised (-O1, as libFuzzer advises) and does not trace the standard library's
# templates for coverage (cmake/fuzz-coverage-ignorelist.txt): both make each run several times
# cheaper, so a short run explores further.
#   scripts/run-fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build=$root/build/fuzz
jobs=${JOBS:-$(nproc)}
cd "$root"
mapfile -t sources < <(git ls-files '*/fuzz/*.cpp')
[ ${#sources[@]} -gt 0 ] || { echo "run-fuzz: no fuzz targets"; exit 1; }
targets=()
for source in "${sources[@]}"; do targets+=("$(basename "$source" .cpp)"); done

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSQ_FUZZ=ON \
  -DTSQ_WITH_SDL=OFF -DTSQ_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fsanitize-coverage-ignorelist=$root/cmake/fuzz-coverage-ignorelist.txt" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" --target "${targets[@]}" elfpack -j "$jobs" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in "${sources[@]}"; do
  name=$(basename "$source" .cpp)
  "$(dirname "$source")/seeds.sh" "$name" "$work/$name" "$build/devtools/elfpack/elfpack"
done
# The targets run side by side, one to a core: each libFuzzer run uses a single thread.
fuzz_one() {
  local name=$1
  # Scratch machines and headless sessions live in the host's temporary folder.
  if ASAN_OPTIONS=detect_leaks=0 TSQ_BACKEND=headless "$build/fuzz/$name" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -detect_leaks=0 -print_final_stats=1 "$work/$name" > "$work/$name.log" 2>&1; then
    tail -n 12 "$work/$name.log"
    echo "fuzz: $name ran ${seconds}s without a finding"
  else
    tail -n 60 "$work/$name.log"
    echo "fuzz: $name FOUND A FAULT (above)"
    return 1
  fi
}
export -f fuzz_one
export build work seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {}
