// SPDX-License-Identifier: MIT
// A caller of the line reader that reads lines where they lie, byte by
// byte, as any caller may: the tests and the fuzz target hold the reader's
// side of that contract to read_answer with it.
#pragma once

#include <cstddef>
#include <string>

#include "line_reader.h"

// Takes the next line of input where it lies, if it can, and returns true
// with its characters in line. Returns false and takes nothing where the
// line is not pending whole, holds a CR or a zero byte, or is longer than
// an answer holds: read_answer must read it then.
inline bool take_line_where_it_lies(TextInput& input, std::string& line)
{
    BytesAhead ahead = bytes_ahead(input);
    std::size_t length = 0;
    while (length < LINE_BUFFER_SIZE - 1 && ahead.bytes[length] != '\n' &&
           ahead.bytes[length] != '\r' && ahead.bytes[length] != '\0')
        ++length;
    std::size_t line_end = line_end_size(ahead, length);
    if (line_end == 0)
        return false;
    line.assign(reinterpret_cast<const char*>(ahead.bytes), length);
    take_line_in_place(input, length + line_end);
    return true;
}
