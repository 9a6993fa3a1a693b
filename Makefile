# The two set-up commands of the README: `make test` and `make run`.
BUILD_DIR ?= build
BENCH_DIR ?= build-release
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: all deps configure build test test-sanitize test-windows run bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKESTROVA_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_SANITIZE=ON \
	  -DKESTROVA_BUILD_BENCH=OFF -DKESTROVA_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The core, kestrova-cli and the core's tests cross-built for Windows, run under Wine.
test-windows:
	@bash scripts/install-deps.sh --windows
	@bash scripts/test-windows.sh

run: build
	@bash scripts/run.sh $(BUILD_DIR)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target kestrova_bench
	@$(BENCH_DIR)/bench/kestrova_bench

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(SANITIZE_DIR) build-fuzz build-windows

# libFuzzer targets, each run for FUZZ_SECONDS (default 60).
fuzz: deps
	@bash scripts/fuzz.sh
