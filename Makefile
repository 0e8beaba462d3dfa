# The README's commands: `make run` builds and starts Tarnwick, `make test`
# builds and runs every test. Both first install what is missing.
# `make install` installs under PREFIX, `make package` builds a Debian package.
# `make test SANITIZE=1` builds in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there; TESTS, a regular
# expression, runs only the tests it matches.
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD  ?= build-sanitize
SANITIZE_FLAG = ON
# Leaks and type-check reports of the libraries below us, not ours, are listed
# in the suppressions.
export ASAN_OPTIONS  = detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS  = suppressions=$(CURDIR)/scripts/sanitize/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS = suppressions=$(CURDIR)/scripts/sanitize/ubsan.supp:print_stacktrace=1:halt_on_error=1
else
SANITIZE_FLAG = OFF
endif
BUILD  ?= build
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local
TESTS  ?=

.PHONY: setup build run test install package clean

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=$(SANITIZE_FLAG) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tarnwick

test: build
	scripts/run-tests.sh $(BUILD) $(if $(TESTS),-R '$(TESTS)')

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The package lands in $(BUILD)/package/tarnwick_<version>_<arch>.deb.
package: build
	cpack -G DEB --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package

# Keeps the user's favorites, home page, engine data and history in $(BUILD)/app/.
clean:
	@scripts/clean.sh $(BUILD)
