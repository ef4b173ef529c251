# The two commands a player or developer needs: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# What the game needs to be built and to run; what the tests need besides.
BUILD_PACKAGES = scripts/debian-packages-build.txt
TEST_PACKAGES = $(BUILD_PACKAGES) scripts/debian-packages-tests.txt

.PHONY: all deps test-deps game run configure build sanitize-configure sanitize-build test bench fuzz format clean

all: build

deps:
	bash scripts/install-deps.sh $(BUILD_PACKAGES)

test-deps:
	bash scripts/install-deps.sh $(TEST_PACKAGES)

# The game and tirzelya-stats only, without the tests and what they need.
game: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tirzelya tirzelya-stats

run: game
	./$(BUILD_DIR)/tirzelya

# Everything with the tests. The benchmarks are configured too, so that the
# naming check sees how they compile; only `make bench` builds them. Line
# tables (-g1) are all the tests' reports need and compile faster than full
# debug information.
configure: test-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTIRZELYA_BENCH=ON \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Line tables are all a sanitizer's report needs (-g1); full debug information
# would only slow the build.
sanitize-configure: test-deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
		-DTIRZELYA_SANITIZE=ON

# Only what its tests run: the end-to-end runs of the real program stay in $(BUILD_DIR).
sanitize-build: sanitize-configure
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target test_programs

SANITIZER_OPTIONS = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The build, then its unit, window and end-to-end tests; meanwhile, at a low
# priority on the processor time those leave idle, the sanitizer build and
# then its unit and window tests, and at the lowest the checks that need
# neither a window nor a clock and only the build configured
# (tests/checks: the layout, the names, the packagers' build); both report
# last. The end-to-end tests mostly wait on their X servers, and their
# moments come from the display server, so work at a low priority beside
# them changes nothing they measure.
test: configure sanitize-configure
	@echo "tests/checks run beside the rest and report last ($(BUILD_DIR)/checks.log)"
	setsid nice -n 19 ctest --test-dir $(BUILD_DIR)/tests/checks --output-on-failure -j $(JOBS) \
		>$(BUILD_DIR)/checks.log 2>&1 & checks=$$!; \
	trap 'kill -- -$$checks $${sanitize:+-$$sanitize} 2>/dev/null; exit 130' INT TERM HUP; \
	status=0; \
	if cmake --build $(BUILD_DIR) -j $(JOBS); then \
	  setsid nice -n 15 sh -c 'if cmake --build $(SANITIZE_DIR) -j $(JOBS) --target test_programs \
		>$(SANITIZE_DIR)/build.log 2>&1; then \
	    $(SANITIZER_OPTIONS) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -LE "e2e|checks"; \
	  else tail -n 40 $(SANITIZE_DIR)/build.log; exit 1; fi' >$(SANITIZE_DIR)/tests.log 2>&1 & sanitize=$$!; \
	  ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE checks || status=1; \
	  echo "sanitizer build and tests ($(SANITIZE_DIR)/tests.log):"; \
	  wait $$sanitize || status=1; \
	  cat $(SANITIZE_DIR)/tests.log; \
	else status=1; fi; \
	echo "tests/checks:"; wait $$checks || status=1; \
	cat $(BUILD_DIR)/checks.log; exit $$status

bench: build
	bash bench/run.sh $(BUILD_DIR)

# Each fuzz target for FUZZ_SECONDS, starting from its committed corpus.
fuzz:
	bash scripts/install-deps.sh $(TEST_PACKAGES) scripts/debian-packages-fuzz.txt
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTIRZELYA_SANITIZE=ON -DTIRZELYA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Lays out every C and C++ file of ours as .clang-format says.
format: test-deps
	bash scripts/cpp-sources.sh | xargs -0 -r clang-format -i

# Never deletes a settings or history file: the player's history outlives a build.
clean:
	bash scripts/clean-build-folders.sh "$(BUILD_DIR)" "$(SANITIZE_DIR)" "$(FUZZ_DIR)"
