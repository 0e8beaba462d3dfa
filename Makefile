# The README's commands: `make run` builds and starts Tarnwick, `make test`
# builds and runs every test. Both first install what is missing.
# `make install` installs under PREFIX, `make package` builds a Debian package.
BUILD  ?= build
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup build run test install package clean

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tarnwick

test: build
	scripts/run-tests.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The package lands in $(BUILD)/package/tarnwick_<version>_<arch>.deb.
package: build
	cpack -G DEB --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package

# Keeps the user's favorites, home page and engine data in $(BUILD)/app/.
clean:
	@scripts/clean.sh $(BUILD)
