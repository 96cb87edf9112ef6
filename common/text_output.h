// Standard output as text: written at once to a console, collected in one
// buffer for a file or a pipe, and a record of whether every byte got out.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t OUTPUT_BUFFER_SIZE = 4096;

// Writes all of bytes to one output device, or returns false when it cannot.
using WriteFunction = bool (*)(void* device, const char* bytes, std::size_t size);

struct TextOutput {
    WriteFunction write;
    void* device;
    bool console;
    bool failed = false; // once a write failed, the rest of the output is dropped
    std::size_t used = 0;
    char buffer[OUTPUT_BUFFER_SIZE] = {};
};

// Prints a zero-terminated message; on a console it is out before this returns,
// elsewhere it waits in the buffer until the buffer is full or the output is
// finished.
void print(TextOutput& output, const char* message) noexcept;

// Prints message with its one "%d" replaced by the text form of value.
void print_number(TextOutput& output, const char* message, std::int32_t value) noexcept;

// Writes out what waits in the buffer; returns the exit status the run
// earns: 0 when every byte got out, 1 when any could not be written.
int finish_output(TextOutput& output) noexcept;

// The same on the process's standard output.
void print(const char* message) noexcept;
void print_number(const char* message, std::int32_t value) noexcept;
int finish_output() noexcept;
