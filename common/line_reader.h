// SPDX-License-Identifier: MIT
// The line reader: answer lines from standard input, read as text. Input is
// read from the device in large chunks; the text rules for CR LF, Ctrl-Z
// and the end of the input apply as the chunk is taken.
#pragma once

#include <cstddef>

constexpr int LINE_BUFFER_SIZE = 128;
// Large, so that bulk input from a file or a pipe costs few system calls.
constexpr std::size_t INPUT_CHUNK_SIZE = 65536;

// Reads up to size bytes of one input device into bytes. Returns the count
// read, 0 at the end of the input, or -1 when the read failed.
using ReadFunction = long (*)(void* device, unsigned char* bytes, std::size_t size);

// Standard input as text: the device, and what was read from it but not yet
// taken. A console differs from a file or a pipe only in what a Ctrl-Z
// ends: on a console, the read it came in; elsewhere, the whole input.
struct TextInput {
    ReadFunction read = nullptr;
    void* device = nullptr;
    bool console = false;
    bool closed = false;      // a Ctrl-Z from a file or a pipe ended the input
    bool end_pending = false; // the end of the input, met while looking past a CR
    bool holds_given_back = false;
    unsigned char given_back = 0; // the byte a full buffer handed back
    std::size_t next = 0;         // the next byte of chunk to take
    std::size_t end = 0;          // the end of the bytes read into chunk
    unsigned char chunk[INPUT_CHUNK_SIZE] = {};
};

// Reads one answer line from input into buffer. Returns the number of
// characters stored, 0 to size - 1. Requires size of at least 1, and size
// writable bytes at buffer.
//
// The characters go into the buffer in order, then a zero. The line feed
// that ends the line is consumed and never stored. Every other byte, zero
// and 0x80 to 0xFF included, is stored as it came. A line longer than
// size - 1 characters leaves its rest for the next call. At the end of the
// input, or after a failed read, the answer holds what came before it.
//
// Nothing past the zero is written or read: those bytes keep whatever they
// held, whether or not the caller ever set them.
int read_answer(TextInput& input, char* buffer, int size) noexcept;
