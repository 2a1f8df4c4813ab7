# Thin wrapper over CMake presets. `make run` starts the game, `make test` runs every test.
JOBS ?= $(shell nproc)
PRESET ?= debug
BUILD := build/$(PRESET)

.PHONY: all deps configure build run test asan-test shuffle-test bench format check-format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset $(PRESET) >/dev/null

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-newest.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

asan-test:
	$(MAKE) test PRESET=asan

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
