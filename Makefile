# Xelmor: `make run` sets up, builds and starts the program; `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns the project's compiler warnings into errors (CI and developers' checks).
WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CMAKE_FLAGS += -DXELMOR_WERROR=$(WERROR)

.PHONY: all deps configure build run test release bench package check-package check-sanitize \
	check-clang fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/xelmor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j$(JOBS)

# The Release configuration, benchmarks included, in a folder of its own; it serves the
# benchmarks and the Debian package.
RELEASE_BUILD ?= build-release
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DXELMOR_BENCH=ON -DXELMOR_WERROR=$(WERROR)
# Arguments for every benchmark program, e.g. BENCH_ARGS=--benchmark_min_time=0.01 for one
# brief run of each (CI) or --benchmark_filter=fast/ for a part.
BENCH_ARGS ?=

release: deps
	cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j$(JOBS)

bench: release
	@set -e; for b in $(RELEASE_BUILD)/bin/bench_*; do echo "== $$b"; $$b $(BENCH_ARGS); done

# xelmor_<version>_amd64.deb in the Release folder.
package: release
	cd $(RELEASE_BUILD) && cpack -G DEB

# Checks the package's files, installs it on this machine (root), starts its programs and
# removes it again.
check-package: package
	scripts/check-package $(RELEASE_BUILD)/xelmor_*_amd64.deb

# A Debug build with the address and undefined-behaviour sanitizers, with clang (so that every
# file is also compiled by the second compiler), that runs every test.
SANITIZE_BUILD ?= build-debug-asan
SANITIZE_CXX ?= clang++-14

check-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) \
		-DXELMOR_SANITIZE=ON -DXELMOR_WERROR=$(WERROR)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure --timeout 600 -j$(JOBS)

# The three configurations built with clang, each in build-clang-<configuration>.
CLANG_CXX ?= clang++-14
CLANG_CONFIGS ?= Debug Release RelWithDebInfo

check-clang: deps
	@set -e; for c in $(CLANG_CONFIGS); do \
		cmake -S . -B build-clang-$$c -DCMAKE_BUILD_TYPE=$$c -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
			-DXELMOR_BENCH=ON -DXELMOR_WERROR=$(WERROR); \
		cmake --build build-clang-$$c -j$(JOBS); done

# The readers' fuzz targets, built with clang and the sanitizers in their own folder; each runs
# for SECONDS seconds and any crash, leak or undefined behaviour fails.
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX ?= clang++-14
SECONDS ?= 60

fuzz: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DXELMOR_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	fuzz/run $(FUZZ_BUILD) $(SECONDS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(SANITIZE_BUILD) \
		$(foreach c,$(CLANG_CONFIGS),build-clang-$(c))
