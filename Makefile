# Thin wrapper over the CMake presets.
#   make test             configure, build and run every test (what CI runs first)
#   make run-riravurare   build and start riravurare
#   make run-ririvur      build and start ririvur
#   make package          the Debian package and the Windows ZIP, built and checked
BUILD := build/default

.PHONY: test build run-riravurare run-ririvur package

test:
	cmake --workflow --preset default

build:
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run-riravurare: build
	@$(BUILD)/riravurare/riravurare

run-ririvur: build
	@$(BUILD)/ririvur/ririvur

package:
	packaging/check
