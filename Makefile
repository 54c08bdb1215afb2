# The front door. CMake does the building; see CMakePresets.json for the other trees.

PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

export PATH := $(CURDIR)/build/node/node_modules/.bin:$(PATH)
# Lets every checkout share one compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

NPM_FOLDERS := frontend tests/e2e
CXX_FILES = $(shell find $(wildcard src tests bench) -name node_modules -prune -o -name '*.[ch]pp' -print)
CTEST := ctest --output-on-failure --no-tests=error --parallel $(JOBS)
NEED_DISPLAY := @test -n "$$DISPLAY$$WAYLAND_DISPLAY" || { echo "Plivet is built, but there is no display to open it on." >&2; exit 1; }

.PHONY: all run demo install test bench sanitize races fuzz lint format clean setup test-setup test-build
.NOTPARALLEL:

all: setup
	cmake --preset release --log-level WARNING -DPLIVET_TESTS=OFF --install-prefix "$(PREFIX)"
	cmake --build build --parallel $(JOBS)

run: all
	$(NEED_DISPLAY)
	build/bin/plivet

# The real window on a throw-away profile, with made-up mail and a scripted stand-in for the model.
demo: test-setup
	cmake --preset release --log-level WARNING -DPLIVET_TESTS=ON
	cmake --build build --parallel $(JOBS) --target plivet-drive plivet-automated
	$(NEED_DISPLAY)
	npm --prefix tests/e2e run --silent demo

install: all
	cmake --install build --strip

test: test-build
	$(CTEST) --test-dir build
	npm --prefix frontend test
	npm --prefix tests/e2e test

# Runs every benchmark, one at a time, and fails if one of them missed its limit.
bench: test-build
	scripts/npm-install.sh bench
	@missed=0; for program in build/bin/*_bench; do $$program || missed=1; done; \
	  npm --prefix tests/e2e run --silent bench && exit $$missed

# The C++ tests again, under AddressSanitizer and UBSan.
sanitize: test-setup
	cmake --preset asan --log-level WARNING
	cmake --build build/asan --parallel $(JOBS) --target unit_tests
	$(CTEST) --test-dir build/asan

# The C++ tests under ThreadSanitizer. Run it after a change to threaded code: CI does not.
races: test-setup
	cmake --preset tsan --log-level WARNING
	cmake --build build/tsan --parallel $(JOBS) --target unit_tests
	TSAN_OPTIONS="suppressions='$(CURDIR)/tests/thread_sanitizer.supp'" $(CTEST) --test-dir build/tsan

# The readers of mail, HTML, TNEF, IMAP responses and a model's answers under libFuzzer, for FUZZ_SECONDS each.
fuzz: test-setup
	scripts/npm-install.sh bench
	cmake --preset fuzz --log-level WARNING
	cmake --build build/fuzz --parallel $(JOBS) --target fuzzers
	scripts/fuzz.sh $(FUZZ_SECONDS)

lint: test-build
	@clang-format --dry-run --Werror $(CXX_FILES)
	shellcheck .ci/run scripts/*.sh
	for folder in $(NPM_FOLDERS); do npm --prefix $$folder run check || exit; done
	node scripts/tidy.mjs build $(JOBS)

format: test-setup
	@clang-format -i $(CXX_FILES)
	for folder in $(NPM_FOLDERS); do npm --prefix $$folder run format || exit; done

clean:
	rm -rf build

setup:
	scripts/setup.sh

test-setup:
	scripts/setup.sh test
	for folder in $(NPM_FOLDERS); do scripts/npm-install.sh $$folder || exit; done

# The tests share the optimised tree: they check what ships, and it is compiled once.
test-build: test-setup
	cmake --preset release --log-level WARNING -DPLIVET_TESTS=ON
	cmake --build build --parallel $(JOBS)
