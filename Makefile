# The two commands that matter: `make play` runs the game, `make test` runs every test.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps deps-play configure configure-play build play install test bench sim server sanitize soak arena-quality fuzz release release-apps clang art check-art clean golden grid

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS) >/dev/null

# The game alone: its build and runtime packages, and only the targets it is made of.
deps-play:
	@bash scripts/install-deps.sh --play

configure-play: deps-play
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: configure-play
	@cmake --build $(BUILD) --target vantorra -j $(JOBS)
	$(BUILD)/apps/vantorra $(ARGS)

# Installs the programs, assets, desktop entry and service unit under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -j $(JOBS) $(CTEST_ARGS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || exit 1; done

# A change meant to move the match (enemies, physics, tuning) rewrites the seeded run's report
# the golden test compares against; commit tests/e2e/golden/ with the change.
golden: build
	VT_WRITE_GOLDEN=1 $(BUILD)/tests/e2e/test_e2e --gtest_filter='Golden.*'

# The scripted match grid, one vantorra-sim process per match (at most GRID_JOBS at a time):
# each run's result, seconds and kills per tank and level, in GRID_OUT/summary.md.
# GRID=adventure (5 levels x 9 tanks x 5 seeds), modes (Classic and Boss Rush) or all.
GRID ?= all
GRID_OUT ?= $(BUILD)/grid
GRID_JOBS ?= 6
grid: build
	bench/match_grid.py --sim $(BUILD)/apps/vantorra-sim --grid $(GRID) --out $(GRID_OUT) --jobs $(GRID_JOBS)

sim: build
	$(BUILD)/apps/vantorra-sim $(ARGS)

server: build
	$(BUILD)/apps/vantorra-server $(ARGS)

# Matches of every mode back to back in one process; fails on a crash or on memory that keeps
# growing. SOAK_MINUTES=30 for a long run.
SOAK_MINUTES ?= 10
soak: build
	$(BUILD)/apps/vantorra-sim --soak-minutes $(SOAK_MINUTES) --data-dir $$(mktemp -d /tmp/vt-soak-XXXXXX)

# AI against AI in both arena modes, ARENA_MATCHES seeded matches each: stuck tanks, the
# higher-rated side's win share by rating gap, median length, boosters used.
ARENA_MATCHES ?= 200
arena-quality: build
	scripts/arena_quality.py --sim $(BUILD)/apps/vantorra-sim --matches $(ARENA_MATCHES) --jobs 4

# libFuzzer targets under fuzz/ (clang), each for FUZZ_SECONDS over its seed corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(JOBS)

# ASan + UBSan over every test; LeakSanitizer ignores only the third-party leaks listed in
# cmake/lsan.supp.
sanitize:
	LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0 $(MAKE) test BUILD=build-sanitize TYPE=Sanitize

# The optimised build (-O3), and the whole tree built with clang: both must stay warning-free.
release:
	$(MAKE) build BUILD=build-release TYPE=Release

# What CI builds besides the default: the libraries and the three programs at -O3 (the tests
# are built and run once, in the default build).
release-apps:
	$(MAKE) configure BUILD=build-release TYPE=Release
	@cmake --build build-release -j $(JOBS) --target vantorra vantorra-sim vantorra-server

clang:
	$(MAKE) build BUILD=build-clang CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"

# Regenerates the generated assets (art and the templates drawn with it) from their scripts,
# then checks nothing else is stale.
art:
	@for g in $$(find assets/art -name 'generate_*.py' | sort); do echo "== $$g"; PYTHONDONTWRITEBYTECODE=1 python3 "$$g" >/dev/null || exit 1; done
	@bash scripts/check-generated.sh

check-art:
	@bash scripts/check-generated.sh

clean:
	rm -rf $(BUILD)
