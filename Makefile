# Thin wrapper over the CMake presets: `make test`, `make run-riravurare`, `make run-ririvur`.
BUILD := build/default

.PHONY: test build run-riravurare run-ririvur

test:
	cmake --workflow --preset default

build:
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run-riravurare: build
	@$(BUILD)/riravurare/riravurare

run-ririvur: build
	@$(BUILD)/ririvur/ririvur
