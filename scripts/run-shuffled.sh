#!/usr/bin/env bash
# Runs every test program of a build once more with its cases shuffled and each run twice in one
# process, so a test that leans on another's leftovers, or on running first, fails here. The seed
# each program used is printed (gtest: "Note: Randomizing tests' orders with a seed of N"); rerun
# with --gtest_random_seed=N to repeat an order.
#   scripts/run-shuffled.sh BUILD_DIR [SEED]
set -uo pipefail
build=${1:?usage: run-shuffled.sh BUILD_DIR [SEED]}
seed_arg=${2:+--gtest_random_seed=$2}
jobs=${JOBS:-$(nproc)}
mapfile -t programs < <(find "$build" -type f -name '*_tests' -perm -u+x | sort)
[ ${#programs[@]} -gt 0 ] || { echo "run-shuffled: no test programs in $build"; exit 1; }
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
run() {
  TSQ_BACKEND=headless "$1" --gtest_shuffle --gtest_repeat=2 $seed_arg > "$2/$(basename "$1").log" 2>&1 \
    || { echo "FAILED: $1"; grep -E "random_seed|seed of|FAILED|Failure" "$2/$(basename "$1").log" | head -20; exit 1; }
}
export -f run
export seed_arg
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {} "$log"
status=$?
[ $status -eq 0 ] && echo "run-shuffled: ${#programs[@]} test programs passed shuffled, twice each"
exit $status
