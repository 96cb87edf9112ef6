// SPDX-License-Identifier: MIT
// The platform layer: the one place that touches the process's standard
// input and output. platform_posix.cpp and platform_windows.cpp each define
// the two functions below, and nothing else knows which platform it runs on.
#pragma once

#include "line_reader.h"
#include "text_output.h"

// Standard input as text. Every call returns the same object; the first
// finds out whether the device is a console. Reads wait for input as a
// blocking device would, also where another program left the device
// non-blocking; a read that fails counts as the end of the input for the
// request that made it, and with no device at all every read meets the end.
TextInput& standard_input() noexcept;

// Standard output as text, lines ended as the platform ends them. Every call
// returns the same object; the first finds out whether the device is a
// console. A write waits until the device takes every byte, and fails only
// when the device cannot take them at all. What a file or a pipe is owed
// goes out at finish_output.
TextOutput& standard_output() noexcept;
