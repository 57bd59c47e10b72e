# eNotra: `make run` starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	./scripts/run-enotra $(BUILD_DIR)/eNotra/enotra

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $$(( $(JOBS) * 2 )) --timeout 300

bench: build
	@for b in $(BUILD_DIR)/benchmarks/*/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz:
	./scripts/fuzz

clean:
	rm -rf $(BUILD_DIR)
