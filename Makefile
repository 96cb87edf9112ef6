# SPDX-License-Identifier: MIT
# Thin wrapper over the CMake presets.
#   make test             configure, build and run every test (what CI runs first,
#                         with CI=true: then every warning is an error)
#   make run-riravurare   build riravurare alone and start it
#   make run-ririvur      the same for ririvur
#   make package          every package of a release in build/dist/ with SHA256SUMS, built and checked
# The run targets leave standard output to the program: configuring and
# building report on standard error, so `make -s run-riravurare <in >out`
# puts in out exactly the bytes that riravurare wrote. A program that ends
# with a status other than 0 makes make fail, with its own status 2.
BUILD := build/default
# A user's build shows the warnings of a compiler newer than CI's and goes
# on; CI (CI=true, as CI services set it) stops at any. Both build in
# $(BUILD), and each sets its choice again when it configures the folder.
TEST_PRESET := $(if $(filter true 1,$(CI)),ci,default)

.PHONY: test build run-riravurare run-ririvur package

test:
	cmake --workflow --preset $(TEST_PRESET)

build: $(BUILD)/build.ninja
	@cmake --build --preset default

# Configured once; from then on the build runs CMake again by itself when a
# CMakeLists.txt changes. CMake's progress goes to standard output, its
# warnings and errors to standard error.
$(BUILD)/build.ninja:
	@cmake --preset default >/dev/null </dev/null

# Nothing but the program may read make's standard input.
run-riravurare run-ririvur: run-%: $(BUILD)/build.ninja
	@cmake --build --preset default --target $* >&2 </dev/null
	@$(BUILD)/$*/$*

package:
	packaging/check
