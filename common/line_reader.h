// SPDX-License-Identifier: MIT
// The line reader: answer lines from standard input read as text, through a
// chunk buffer that applies the text rules for CR LF, Ctrl-Z and end of input.
#pragma once

#include <cstddef>

constexpr int LINE_BUFFER_SIZE = 128;
// Large, so that bulk input from a file or a pipe costs few system calls.
constexpr std::size_t INPUT_CHUNK_SIZE = 65536;

// Raw reads of one input device: up to size bytes into bytes; the count read,
// 0 at the end of the input, or -1 when the read failed.
using ReadFunction = long (*)(void* device, unsigned char* bytes, std::size_t size);

// Standard input as text: the device and what was read from it but not yet
// taken. A console differs only in what a Ctrl-Z ends: the request that met
// it, not the whole input.
struct TextInput {
    ReadFunction read = nullptr;
    void* device = nullptr;
    bool console = false;
    bool closed = false;      // a Ctrl-Z from a pipe or a file ended it for good
    bool end_pending = false; // an end of input met while looking past a CR
    bool holds_given_back = false;
    unsigned char given_back = 0; // the byte a full buffer handed back
    std::size_t next = 0;
    std::size_t end = 0;
    unsigned char chunk[INPUT_CHUNK_SIZE] = {};
};

// Reads one line of input into buffer, which holds size bytes, size at
// least 1: at most size - 1 characters and a zero byte; returns the count
// stored. Every byte after the zero keeps what it held before the call. The
// word a line ends in is stored once, the line, its zero and the bytes after
// it as they were, never a byte at or past size: those bytes are read too,
// so a buffer is best initialised. The line feed that ends the line is
// consumed, never stored; the rest of a longer line stays for the next call.
// Every other byte, zero and 0x80 to 0xFF included, is stored as it came.
// Input that ends or fails first gives what was stored before it.
int read_answer(TextInput& input, char* buffer, int size) noexcept;
