# Thin wrapper over CMake presets. `make run` starts the game (release build), `make test` runs every
# test (debug build).
JOBS ?= $(shell nproc)
PRESET ?= debug
BUILD := build/$(PRESET)

.PHONY: all deps configure build run-configure run setup test asan-test tsan-test shuffle-test bench format check-format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset $(PRESET) >/dev/null

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What a player starts is optimised: `make run` and `make setup` build only the programs they start
# (and the disc) with the release preset, in build/release; the tests keep the debug build.
RUN_PRESET ?= release
RUN_BUILD := build/$(RUN_PRESET)

run-configure: deps
	cmake --preset $(RUN_PRESET) >/dev/null

run: run-configure
	cmake --build $(RUN_BUILD) -j $(JOBS) --target tsq disc tsq_machine
	@scripts/mount-disc.sh $(RUN_BUILD)
	@scripts/run-newest.sh $(RUN_BUILD)

# The installer in a real window, installing from the stand-in disc mounted as the CD-ROM drive D:
# of the machine (TSQ_MACHINE_ROOT, by default the per-user one). The installed Start Menu entries
# start the programs it copies from the same release build.
setup: run-configure
	cmake --build $(RUN_BUILD) -j $(JOBS) --target disc tsq setstone clearstone lanthorn tunebox tsq_machine
	setup/installer/program/install-from-disc.sh $(RUN_BUILD)

# Leaks inside the system libraries SDL loads are not the project's (cmake/lsan-system-libraries.supp).
LSAN_SUPPRESSIONS := suppressions=$(CURDIR)/cmake/lsan-system-libraries.supp

# TEST_JOBS: how many tests run at once (default JOBS).
TEST_JOBS ?= $(JOBS)

test: build
	LSAN_OPTIONS="$(if $(LSAN_OPTIONS),$(LSAN_OPTIONS):)$(LSAN_SUPPRESSIONS)" \
	  ctest --test-dir $(BUILD) -j $(TEST_JOBS) --output-on-failure --timeout 300

asan-test:
	$(MAKE) test PRESET=asan

# The sound layer's threads (the mixer's timer, the wave output's callbacks, SDL's audio thread of
# the real output) and the computer players' worker under the thread sanitizer: only the test
# programs that run them are built.
GAME_THREAD_TESTS := games/mancala/tsq_mancala_thread_tests games/morris/tsq_morris_thread_tests \
  games/gomoku/tsq_gomoku_thread_tests
TSAN_TESTS := engine/media/tsq_media_tests platform/tsq_platform_thread_tests devtools/realaudio/tsq_real_audio_tests \
  $(GAME_THREAD_TESTS)
tsan-test: deps
	cmake --preset tsan >/dev/null
	cmake --build build/tsan -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	TSQ_BACKEND=headless TSAN_OPTIONS=halt_on_error=1 build/tsan/engine/media/tsq_media_tests --gtest_brief=1
	TSQ_BACKEND=headless TSAN_OPTIONS=halt_on_error=1 build/tsan/platform/tsq_platform_thread_tests \
	  --gtest_filter='Multimedia*:WaveOut*:*ConvertPcm*' --gtest_brief=1
	TSQ_BACKEND=headless TSAN_OPTIONS=halt_on_error=1 build/tsan/devtools/realaudio/tsq_real_audio_tests --gtest_brief=1
	for test in $(GAME_THREAD_TESTS); do \
	  TSQ_BACKEND=headless TSAN_OPTIONS=halt_on_error=1 build/tsan/$$test --gtest_brief=1 || exit 1; \
	done

# Every test program twice in one process, its cases shuffled (SEED picks the order; default: a
# new one each run, printed).
shuffle-test: build
	@scripts/run-shuffled.sh $(BUILD) $(SEED)

# Builds only the benchmark programs and what they link, with the release preset's flags, then
# runs each; BENCH_ARGS go to every program (e.g. BENCH_ARGS=--benchmark_filter=Tree).
bench: deps
	cmake --preset release >/dev/null
	cmake --build build/release --target tsq_benchmarks -j $(JOBS)
	@scripts/run-benchmarks.sh build/release $(BENCH_ARGS)

# Formatting is pinned to one clang-format version, so every developer and CI agree.
format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

check-format: deps
	scripts/check-format.sh

clean:
	rm -rf build
