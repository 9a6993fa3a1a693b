# The two set-up commands of the README: `make test` and `make run`. Every
# build configuration is a CMake preset (CMakePresets.json); these targets
# only call them.
JOBS ?= $(shell nproc)

.PHONY: all deps configure build web web-figures test test-sanitize test-windows test-sheet run bench fuzz dist clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

# The suite, with the browser's build tested against this one.
test: build web
	@ctest --preset default -j $(JOBS)

# The browser's page, build-web/kestrova.html (one file, opens offline), and
# kestrova-cli for node, build-web/kestrova-cli.js, both by Debian's emscripten.
web:
	@bash scripts/install-deps.sh --web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# The page's size and its warm timings in headless Chromium.
web-figures: build web
	@NODE_PATH=/usr/share/nodejs node tests/web/page.mjs build-web/kestrova.html build/src/cli/kestrova-cli examples build-web/screens --figures

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# The core, kestrova-cli and the core's tests cross-built for Windows, run under Wine.
test-windows:
	@bash scripts/install-deps.sh --windows
	@bash scripts/test-windows.sh

# The set-up sheet rendered by headless Chromium: a screenshot and a one-page A4 PDF.
test-sheet: build
	@bash scripts/install-deps.sh --sheet
	@bash scripts/test-sheet.sh

# Builds only what it starts: the window and kestrova-cli.
run: configure
	@cmake --build --preset run -j $(JOBS)
	@bash scripts/run.sh build

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@build-release/bench/kestrova_bench

# The release packages in dist/: the Debian package, the Windows zip and installer.
dist:
	@bash scripts/install-deps.sh --windows --dist --web
	@bash scripts/dist.sh

clean:
	rm -rf build build-release build-sanitize build-fuzz build-windows build-dist build-web dist

# libFuzzer targets, each run for FUZZ_SECONDS (default 60).
fuzz: deps
	@bash scripts/fuzz.sh
