#!/usr/bin/env bash
# Runs every benchmark program of a build directory in turn; extra arguments go to each program.
#   scripts/run-benchmarks.sh build/release [--benchmark_filter=...]
# Google Benchmark compiles its "Library was built as DEBUG" notice in only when the library
# itself lacks NDEBUG, so finding that text in a program, or in the benchmark library it loads,
# tells before any run that the library's own overhead is in the timings.
set -euo pipefail
build=${1:?usage: run-benchmarks.sh BUILD_DIR [benchmark arguments...]}
shift
shopt -s nullglob
programs=()
for p in "$build"/bench/*; do
  [ -f "$p" ] && [ -x "$p" ] && programs+=("$p")
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "run-benchmarks: no benchmark programs in $build/bench (configured with TSQ_BENCHMARKS=OFF?)" >&2
  exit 1
fi

marker='Library was built as DEBUG'
library=$(ldd "${programs[0]}" 2>/dev/null | awk '/libbenchmark/ { print $3; exit }')
if grep -qaF "$marker" "${programs[0]}" ${library:+"$library"}; then
  echo "NOTE: the Google Benchmark library (${library:-linked in statically}) is a debug build:" \
       "its own bookkeeping slows every timing below; the project's code is built with the release flags."
fi

for p in "${programs[@]}"; do
  "$p" "$@"
done
