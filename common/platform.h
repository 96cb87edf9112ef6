// The platform layer: the only code that touches the process's standard
// input and output devices.
#pragma once

#include "line_reader.h"
#include "text_output.h"

TextInput& standard_input() noexcept;
TextOutput& standard_output() noexcept;
