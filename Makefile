# The two commands that matter: `make play` runs the game, `make test` runs every test.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test bench sim server sanitize soak fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/apps/vantorra $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -j $(JOBS) $(CTEST_ARGS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || exit 1; done

sim: build
	$(BUILD)/apps/vantorra-sim $(ARGS)

server: build
	$(BUILD)/apps/vantorra-server $(ARGS)

# Matches of every mode back to back in one process; fails on a crash or on memory that keeps
# growing. SOAK_MINUTES=30 for a long run.
SOAK_MINUTES ?= 10
soak: build
	$(BUILD)/apps/vantorra-sim --soak-minutes $(SOAK_MINUTES) --data-dir $$(mktemp -d /tmp/vt-soak-XXXXXX)

# libFuzzer targets under fuzz/ (clang), each for FUZZ_SECONDS over its seed corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-sanitize TYPE=Sanitize

clean:
	rm -rf $(BUILD)
