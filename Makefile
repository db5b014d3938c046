# The two commands of the README. Everything else is CMake's and ctest's.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: test demo deps configure build clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

demo: build
	scripts/demo $(BUILD)

clean:
	rm -rf $(BUILD)
