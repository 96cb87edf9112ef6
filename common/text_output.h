// SPDX-License-Identifier: MIT
// Standard output as text: written at once to a console, collected in one
// buffer for a file or a pipe, and a record of whether every byte got out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversions.h"

// Large, so that bulk output to a file or a pipe costs few system calls.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 65536;

// Writes all of bytes to one output device, or returns false when it cannot.
using WriteFunction = bool (*)(void* device, const char* bytes, std::size_t size);

struct TextOutput {
    WriteFunction write = nullptr;
    void* device = nullptr;
    bool console = false;
    bool failed = false; // once a write failed, the rest of the output is dropped
    std::size_t used = 0;
    char buffer[OUTPUT_BUFFER_SIZE] = {};
};

// Writes out what waits in the buffer and empties it.
void flush_output(TextOutput& output) noexcept;

// Adds bytes to the buffer, writing it out each time it fills.
void append_output(TextOutput& output, const char* bytes, std::size_t size) noexcept;

// The common case, a message that fits, is a copy inlined at the caller,
// where the message's length is known at compile time.
inline void append(TextOutput& output, const char* bytes, std::size_t size) noexcept
{
    if (size <= OUTPUT_BUFFER_SIZE - output.used) {
        std::memcpy(output.buffer + output.used, bytes, size);
        output.used += size;
    }
    else {
        append_output(output, bytes, size);
    }
}

// A console shows each message whole before the program goes on; a full
// buffer goes out at once on any device.
inline void end_message(TextOutput& output) noexcept
{
    if (output.console || output.used == OUTPUT_BUFFER_SIZE)
        flush_output(output);
}

// Prints a zero-terminated message; on a console it is out before this returns,
// elsewhere it waits in the buffer until the buffer is full or the output is
// finished.
inline void print(TextOutput& output, const char* message) noexcept
{
    append(output, message, std::strlen(message));
    end_message(output);
}

// Prints message with its one "%d" replaced by the text form of value.
// Nearly always the whole message fits, and the text before the number is
// long enough to cover what int_text_before writes in front of it: the
// number goes straight into the buffer, then the text around it.
inline void print_number(TextOutput& output, const char* message, std::int32_t value) noexcept
{
    const char* mark = std::strstr(message, "%d");
    if (mark == nullptr) {
        print(output, message);
        return;
    }
    auto before = static_cast<std::size_t>(mark - message);
    const char* after = mark + 2;
    std::size_t after_size = std::strlen(after);
    std::size_t length = int_text_length(value);
    std::size_t size = before + length + after_size;
    if (before + length >= INT_TEXT_SIZE - 1 && size < OUTPUT_BUFFER_SIZE - output.used) {
        char* start = output.buffer + output.used;
        int_text_before(value, start + before + length);
        std::memcpy(start, message, before);
        // The tail's zero comes along, in the byte that size < room keeps.
        std::memcpy(start + before + length, after, after_size + 1);
        output.used += size;
    }
    else {
        char number[INT_TEXT_SIZE];
        append(output, message, before);
        append(output, number, int_to_text(value, number));
        append(output, after, after_size);
    }
    end_message(output);
}

// Writes out what waits in the buffer; returns the exit status the run
// earns: 0 when every byte got out, 1 when any could not be written.
inline int finish_output(TextOutput& output) noexcept
{
    flush_output(output);
    return output.failed ? 1 : 0;
}
