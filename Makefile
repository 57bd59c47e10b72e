# eNotra: `make run` starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench fuzz clean install uninstall package

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/bin/enotra

# Most test processes wait on pages and timers rather than compute, so even
# a small machine runs eight side by side.
test: build
	./scripts/run-tests $(BUILD_DIR) $$(( $(JOBS) * 2 > 8 ? $(JOBS) * 2 : 8 ))

# Installs for every account (DESTDIR honoured): `make build`, then
# `sudo make install`. An existing build is only brought up to date, so a
# root install neither reconfigures nor takes over the build folder.
install:
	@if [ -f $(BUILD_DIR)/build.ninja ]; then cmake --build $(BUILD_DIR) --parallel $(JOBS); else $(MAKE) build; fi
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(BUILD_DIR)/install_manifest.txt -P cmake/uninstall.cmake

# The Debian package, build/eNotra_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The benchmarks are built here, not by `make build`.
bench: build
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target enotra_benchmarks
	@for b in $(BUILD_DIR)/benchmarks/*/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz:
	./scripts/fuzz

clean:
	rm -rf $(BUILD_DIR)
