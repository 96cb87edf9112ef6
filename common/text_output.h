// SPDX-License-Identifier: MIT
// Standard output as text: written at once to a console, collected in one
// buffer for a file or a pipe, and a record of whether every byte got out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "int_text.h"

// Large, so that bulk output to a file or a pipe costs few system calls: on
// a virtual machine one write of 64 KiB costs as much as laying out some
// fifty lines of riravurare's answers. Beyond 256 KiB it stops paying, as
// the buffer and the input chunk outgrow a core's second-level cache.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 262144;

// Writes all of bytes to one output device, or returns false when it cannot.
using WriteFunction = bool (*)(void* device, const char* bytes, std::size_t size);

struct TextOutput {
    WriteFunction write = nullptr;
    void* device = nullptr;
    // The part of the buffer a message may not wait in: all of it on a
    // console, which shows each message as it comes, none on a file or a
    // pipe. Added to used, it tells the device and the room in one test.
    std::size_t withheld = 0;
    bool failed = false; // once a write failed, the rest of the output is dropped
    std::size_t used = 0;
    char buffer[OUTPUT_BUFFER_SIZE] = {};
};

// Makes output a console's, whose messages go out one by one, or a file's or
// a pipe's, whose wait in the buffer.
inline void set_console(TextOutput& output, bool console) noexcept
{
    output.withheld = console ? OUTPUT_BUFFER_SIZE : 0;
}

// Whether size more bytes may wait in the buffer, short of filling it: on a
// console, never.
inline bool waits_short_of_full(const TextOutput& output, std::size_t size) noexcept
{
    return output.used + output.withheld + size < OUTPUT_BUFFER_SIZE;
}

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
    if (!waits_short_of_full(output, 0))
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

inline void print(TextOutput& output, std::string_view message) noexcept
{
    // A console, or a buffer about to fill, is the rare case: the common one
    // runs straight through.
    if (waits_short_of_full(output, message.size())) [[likely]] {
        std::memcpy(output.buffer + output.used, message.data(), message.size());
        output.used += message.size(); // short of full: nothing goes out yet
        return;
    }
    append(output, message.data(), message.size());
    end_message(output);
}

// A message with one number in it: the texts before and after the number.
struct NumberMessage {
    std::string_view before;
    std::string_view after;
};

// The most bytes message takes, whatever its number.
constexpr std::size_t longest(const NumberMessage& message) noexcept
{
    return message.before.size() + INT_TEXT_SIZE - 1 + message.after.size();
}

// Writes text at at; the byte after it.
inline char* put_text(char* at, std::string_view text) noexcept
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Whether the text before the number in message covers the bytes that
// int_text_at writes in front of a number, whatever its value: a message
// laid out by put_number_message must pass this.
constexpr bool covers_int_text(const NumberMessage& message) noexcept
{
    return message.before.size() >= INT_TEXT_SIZE - 1;
}

// Writes message around its number, already written from
// at + message.before.size() up to number_end; the byte after the message.
inline char* put_message_around(char* at, const NumberMessage& message, char* number_end) noexcept
{
    put_text(at, message.before);
    return put_text(number_end, message.after);
}

// Writes message with the text of value at at, where room for longest(message)
// is known; the byte after it. The number goes first, then the text before
// it, over what int_text_at wrote in front of the number: message must
// pass covers_int_text, which each caller asserts beside the message.
inline char* put_number_message(char* at, const NumberMessage& message, std::int32_t value) noexcept
{
    return put_message_around(at, message, int_text_at(value, at + message.before.size()));
}

// Prints message with the text of value in it. Nearly always the whole
// message fits: the number goes straight into the buffer.
inline void print_number(TextOutput& output, const NumberMessage& message,
                         std::int32_t value) noexcept
{
    if (covers_int_text(message) && longest(message) <= OUTPUT_BUFFER_SIZE - output.used) {
        output.used = static_cast<std::size_t>(
            put_number_message(output.buffer + output.used, message, value) - output.buffer);
    }
    else {
        char number[INT_TEXT_SIZE];
        append(output, message.before.data(), message.before.size());
        append(output, number, int_to_text(value, number));
        append(output, message.after.data(), message.after.size());
    }
    end_message(output);
}

// Whether a run of messages of at most size bytes can be laid out at
// output.buffer + output.used with no check between them: on a file or a
// pipe with that room left. On a console each message goes out by itself.
inline bool takes_at_once(const TextOutput& output, std::size_t size) noexcept
{
    return output.used + output.withheld + size <= OUTPUT_BUFFER_SIZE;
}

// Ends a run of messages laid out at once: end is the byte after the last.
// Never on a console: a full buffer alone goes out.
inline void end_messages(TextOutput& output, const char* end) noexcept
{
    output.used = static_cast<std::size_t>(end - output.buffer);
    if (output.used == OUTPUT_BUFFER_SIZE)
        flush_output(output);
}

// Writes out what waits in the buffer; returns the exit status the run
// earns: 0 when every byte got out, 1 when any could not be written.
inline int finish_output(TextOutput& output) noexcept
{
    flush_output(output);
    return output.failed ? 1 : 0;
}
