// SPDX-License-Identifier: MIT
// The platform layer: the one place that touches the process's standard
// input and output. platform_posix.cpp and platform_windows.cpp each define
// the two functions below. Nothing else knows which platform it runs on.
#pragma once

#include "line_reader.h"
#include "text_output.h"

// Returns standard input as text. Every call returns the same object; the
// first finds out whether the device is a console. A read waits for input
// as on a blocking device, even where another program left the device
// non-blocking. A read that fails is the end of the input for the request
// that made it. With no device at all, every read meets the end.
TextInput& standard_input() noexcept;

// Returns standard output as text, its lines ended as the platform ends
// them. Every call returns the same object; the first finds out whether the
// device is a console. A write waits until the device has taken every byte,
// and fails only when the device cannot take them at all. What waits for a
// file or a pipe goes out at finish_output.
TextOutput& standard_output() noexcept;
