// SPDX-License-Identifier: MIT
// Output's rare paths, kept out of line: writing the buffer out, and adding
// bytes that fill it.
#include "text_output.h"

void flush_output(TextOutput& output) noexcept
{
    if (output.used > 0 && !output.failed)
        output.failed = !output.write(output.device, output.buffer, output.used);
    output.used = 0;
}

void append_output(TextOutput& output, const char* bytes, std::size_t size) noexcept
{
    while (size > 0 && !output.failed) {
        std::size_t room = OUTPUT_BUFFER_SIZE - output.used;
        std::size_t part = size < room ? size : room;
        std::memcpy(output.buffer + output.used, bytes, part);
        output.used += part;
        bytes += part;
        size -= part;
        if (output.used == OUTPUT_BUFFER_SIZE)
            flush_output(output);
    }
}
