# The two commands a player or developer needs: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all deps configure build sanitize-build run test bench fuzz clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what its tests run: the end-to-end runs of the real program stay in $(BUILD_DIR).
sanitize-build: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTIRZELYA_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target test_programs

run: build
	./$(BUILD_DIR)/tirzelya

test: build sanitize-build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -LE e2e

bench: build
	cmake -S . -B $(BUILD_DIR) -DTIRZELYA_BENCH=ON
	bash bench/run.sh $(BUILD_DIR)

# Each fuzz target for FUZZ_SECONDS, starting from its committed corpus.
fuzz:
	bash scripts/install-deps.sh scripts/debian-packages.txt scripts/debian-packages-fuzz.txt
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTIRZELYA_SANITIZE=ON -DTIRZELYA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Never deletes a settings or history file: the player's history outlives a build.
clean:
	bash scripts/clean-build-folders.sh "$(BUILD_DIR)" "$(SANITIZE_DIR)" "$(FUZZ_DIR)"
