// The platform layer, the only code that touches the process's standard
// input and output devices: platform_posix.cpp or platform_windows.cpp
// defines standard_input() (line_reader.h) and standard_output()
// (text_output.h), and nothing else knows which platform it runs on.
#pragma once

#include "line_reader.h"
#include "text_output.h"
