# make run   installs what is missing, builds the editor, its engine and serverpath, starts the editor
# make test  installs what is missing, builds, runs every test (CTest), then a short fuzz run
# make test-asan builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
#            any sanitizer report from any process fails it
# make fuzz-long runs each fuzz target for 10 000 000 executions or 30 minutes (see docs/reliability.md)
# make bench builds and runs the benchmarks (Release)
# make stress kills saves at random moments, 1000 times per kind of file (see docs/reliability.md)
# make check-style checks the format (clang-format) and the naming rule (clang-tidy, .clang-tidy)
# make install installs the programs under PREFIX (default /usr/local)
# make package builds the Debian package; make package-check also unpacks and tries it and runs
#            lintian, which must report no error and no warning
BUILD       ?= build
BUILD_ASAN  ?= build-asan
BUILD_FUZZ  ?= build-fuzz
BUILD_BENCH ?= build-bench
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 20
FUZZ_LONG_SECONDS ?= 1800
FUZZ_LONG_RUNS ?= 10000000
# fuzz targets run side by side, one per core
FUZZ_JOBS   ?= $(JOBS)
PREFIX      ?= /usr/local
CMAKE_GEN   := -G Ninja

.PHONY: all deps build run test check-style test-asan fuzz fuzz-build fuzz-long bench stress install package package-check clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what runs: the editor, its engine and serverpath (not the tests and benchmarks).
RUN_TARGETS := zemboria midas_dll serverpath

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	scripts/run-editor $(BUILD)/bin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) --no-print-directory fuzz

check-style: build
	scripts/check-style $(BUILD)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	scripts/run-sanitized-tests $(BUILD_ASAN) $(JOBS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DZB_ENGINE_ONLY=ON -DZB_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz $(BUILD_FUZZ) $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz $(BUILD_FUZZ) $(FUZZ_LONG_SECONDS) $(FUZZ_LONG_RUNS)

bench: deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	scripts/run-bench $(BUILD_BENCH)

stress: deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_BENCH) -j $(JOBS) --target zb_stress
	$(BUILD_BENCH)/bench/zb_stress --trials 1000

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	rm -f $(BUILD)/zemboria_*.deb
	cd $(BUILD) && cpack -G DEB

package-check: package
	tests/package/check_package.sh $(BUILD)/zemboria_*.deb $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_BENCH)
