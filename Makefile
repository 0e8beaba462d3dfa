# The README's commands: `make run` builds and starts Tarnwick, `make test`
# builds and runs every test. Both first install what is missing.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: setup build run test clean

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tarnwick

test: build
	scripts/run-tests.sh $(BUILD)

clean:
	rm -rf $(BUILD)
