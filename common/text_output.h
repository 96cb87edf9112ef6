// SPDX-License-Identifier: MIT
// Standard output as text. A console gets each message as soon as it is
// printed. A file or a pipe gets the output in large pieces: messages wait
// in one buffer until it is full or the program finishes. The output also
// records whether every byte got out, for the exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "int_text.h"

// Large, so that bulk output to a file or a pipe costs few system calls: on
// a virtual machine one write of 64 KiB costs as much as laying out some
// fifty lines of riravurare's replies. Beyond 256 KiB it stops paying, as
// the buffer and the input chunk outgrow a core's second-level cache.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 262144;

// Writes all size bytes to one output device. Returns false when it cannot.
using WriteFunction = bool (*)(void* device, const char* bytes, std::size_t size);

struct TextOutput {
    WriteFunction write = nullptr;
    void* device = nullptr;
    // The part of the buffer that no message may wait in: all of it on a
    // console, none on a file or a pipe. used + withheld tells both the
    // device and the room left in one test.
    std::size_t withheld = 0;
    bool failed = false; // once a write has failed, the rest is dropped
    std::size_t used = 0;
    char buffer[OUTPUT_BUFFER_SIZE] = {};
};

// Makes output a console's, which writes each message as it comes, or a
// file's or a pipe's, which collects them in the buffer.
inline void set_console(TextOutput& output, bool console) noexcept
{
    output.withheld = console ? OUTPUT_BUFFER_SIZE : 0;
}

// Returns whether size more bytes can wait in the buffer and still leave it
// short of full. Never on a console.
inline bool waits_short_of_full(const TextOutput& output, std::size_t size) noexcept
{
    return output.used + output.withheld + size < OUTPUT_BUFFER_SIZE;
}

// Writes out what waits in the buffer, and empties it.
void flush_output(TextOutput& output) noexcept;

// Adds size bytes to the buffer, writing it out each time it fills.
void append_output(TextOutput& output, const char* bytes, std::size_t size) noexcept;

// Adds size bytes to the buffer. The common case, bytes that fit, is a copy
// inlined at the caller, where a message's length is known when compiling.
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

// Ends a message: a console writes it out now, so that it is on the screen
// before the program goes on. A full buffer goes out on any device.
inline void end_message(TextOutput& output) noexcept
{
    if (!waits_short_of_full(output, 0))
        flush_output(output);
}

// Prints a zero-terminated message. On a console it is out before this
// returns; elsewhere it waits in the buffer.
inline void print(TextOutput& output, const char* message) noexcept
{
    append(output, message, std::strlen(message));
    end_message(output);
}

// Prints message, as the overload above.
inline void print(TextOutput& output, std::string_view message) noexcept
{
    // The common case, a file or a pipe with room to spare, runs straight
    // through; a console or a buffer about to fill takes the other way.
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

// Returns the most bytes message can take, whatever its number.
constexpr std::size_t longest(const NumberMessage& message) noexcept
{
    return message.before.size() + INT_TEXT_SIZE - 1 + message.after.size();
}

// Laying out a message in place
//
// Where the buffer has room, a message with a number is laid out straight
// into it, with no copy. The functions that write a number's text (such as
// int_text_at) store whole words for speed, so they also write scratch
// bytes around the number. Every layout keeps three rules:
//
//   1. Each number goes in first; the texts around it after, over the
//      scratch the number left in front of itself.
//   2. The text in front of a number is at least as long as the scratch its
//      writer leaves there (for int_text_at, see covers_int_text).
//   3. The room checked before the layout covers the longest message and
//      all scratch past its end.
//
// For "A szam forditottja: %d\n" with 321, int_text_at writes "000000-321"
// at bytes 13 to 22 of the message: seven bytes of scratch, then the
// number. Then "A szam forditottja: ", bytes 0 to 19, goes in over the
// scratch, and "\n" after the number.

// Copies text to at. Returns a pointer past the last byte written.
inline char* put_text(char* at, std::string_view text) noexcept
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Returns whether the text before the number in message covers the scratch
// that int_text_at writes in front of any number (rule 2). Each message
// laid out with put_number_message is checked with it when compiling.
constexpr bool covers_int_text(const NumberMessage& message) noexcept
{
    return message.before.size() >= INT_TEXT_SIZE - 1;
}

// Writes the texts of message around a number already written from
// at + message.before.size() to number_end. Returns a pointer past the last
// byte written.
inline char* put_message_around(char* at, const NumberMessage& message, char* number_end) noexcept
{
    put_text(at, message.before);
    return put_text(number_end, message.after);
}

// Lays out message with the text of value at at. Returns a pointer past the
// last byte written. Requires room for longest(message) at at, and a
// message that passes covers_int_text.
inline char* put_number_message(char* at, const NumberMessage& message, std::int32_t value) noexcept
{
    return put_message_around(at, message, int_text_at(value, at + message.before.size()));
}

// Prints message with the text of value in it. Nearly always the buffer has
// room for the longest form of the message, and it is laid out in place.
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

// Returns whether messages of at most size bytes, scratch included, can be
// laid out at once from output.buffer + output.used, with no check between
// them, and still leave the buffer short of full: true on a file or a pipe
// with that room to spare, never on a console, where each message goes out
// by itself.
inline bool takes_at_once(const TextOutput& output, std::size_t size) noexcept
{
    return waits_short_of_full(output, size);
}

// Ends messages laid out at once, given a pointer past their last byte.
// They wait in the buffer, which takes_at_once found would stay short of
// full.
inline void end_messages(TextOutput& output, const char* end) noexcept
{
    output.used = static_cast<std::size_t>(end - output.buffer);
}

// Writes out what waits in the buffer. Returns the exit status the run has
// earned: 0 when every byte got out, 1 when any could not be written.
inline int finish_output(TextOutput& output) noexcept
{
    flush_output(output);
    return output.failed ? 1 : 0;
}
