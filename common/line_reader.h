// SPDX-License-Identifier: MIT
// The line reader: answers, the lines a person types, from standard input,
// read as text. Input is read from the device in large chunks, and the
// bytes of a chunk are taken one line at a time: a byte taken is used up,
// and the next call begins after it.
//
// The text rules make the text of lines from the bytes read: a CR right
// before an LF is part of the line end, also when the two come in separate
// reads; a Ctrl-Z ends the input (on a console only the rest of its read);
// a read that brings nothing, or fails, is the end of the input for the
// request that made it. A plain byte is one above CR (0x0D): no text rule
// looks at it, so runs of plain bytes are copied as they stand.
#pragma once

#include <cassert>
#include <cstddef>

constexpr int LINE_BUFFER_SIZE = 128;
// Large, so that bulk input from a file or a pipe costs few system calls.
constexpr std::size_t INPUT_CHUNK_SIZE = 65536;
// What a caller reading a line where it lies may load from any byte ahead
// (see "Reading a line where it lies" below): two words of eight bytes.
constexpr std::size_t IN_PLACE_READABLE = 16;

// Reads at most buffer_size bytes of one input device into the buffer at
// bytes. Returns the count read, 0 at the end of the input, or -1 when the
// read failed.
using ReadFunction = long (*)(void* device, unsigned char* bytes, std::size_t buffer_size);

// Standard input as text: the device, and the bytes read from it and not
// yet taken, chunk[next] to chunk[end - 1]. A console differs from a file
// or a pipe only in what a Ctrl-Z ends: on a console, the read it came in;
// elsewhere, the whole input.
struct TextInput {
    ReadFunction read = nullptr;
    void* device = nullptr;
    bool console = false;
    bool closed = false;      // a Ctrl-Z from a file or a pipe ended the input
    bool end_pending = false; // the end of the input, met while looking past a CR
    std::size_t next = 0;     // the next byte of chunk to take
    std::size_t end = 0;      // the end of the bytes read into chunk
    // A read fills the chunk from its second byte on, at most
    // INPUT_CHUNK_SIZE bytes, and a zero goes after them. The first byte is
    // kept for a byte given back that the chunk no longer holds (see
    // give_back in line_reader.cpp). The IN_PLACE_READABLE bytes after the
    // last byte a read may fill are never read into.
    unsigned char chunk[1 + INPUT_CHUNK_SIZE + IN_PLACE_READABLE] = {};
};

// Reads one answer from input into buffer, a buffer of buffer_size bytes,
// the zero's byte among them. Returns the number of characters stored, 0
// to buffer_size - 1. Requires a buffer_size of at least 1.
//
// The characters go into the buffer in order, then a zero. The line feed
// that ends the line is taken and never stored. Every other byte, zero
// and 0x80 to 0xFF included, is stored as it came. A line longer than
// buffer_size - 1 characters leaves its rest for the next call. At the end
// of the input, or after a failed read, the answer holds what came before.
//
// Nothing past the zero is written or read: those bytes keep whatever they
// held, whether or not the caller ever set them.
int read_answer(TextInput& input, char* buffer, int buffer_size) noexcept;

// Reading a line where it lies
//
// A caller that can answer a line from its bytes in the chunk may skip
// read_answer's copy. It looks at the bytes ahead, finds a whole line there
// with its line end, and takes it. Where it finds none (the line goes on
// past the bytes read, or holds a byte the text rules must look at), it
// calls read_answer, which reads that line as if nothing had looked.
//
// The bytes ahead end as a text does, with a zero that is not input: a scan
// for a line's end stops there at the latest. For the input "12\n5" the
// chunk holds 31 32 0A 35 00 from next on, and a caller that looks for the
// digits of "5" finds them ended by the zero, no line end.

// The bytes of input ahead, where they lie in its chunk: pending bytes read
// and not yet taken, then the zero. IN_PLACE_READABLE bytes from bytes on
// may be loaded whatever pending is; those past the zero are not input and
// must not change what the caller makes of a line.
struct BytesAhead {
    const unsigned char* bytes;
    std::size_t pending;
};

// Returns the bytes ahead of input. A byte that read_answer gave back at
// the length limit is the first of them.
inline BytesAhead bytes_ahead(const TextInput& input) noexcept
{
    return {input.chunk + input.next, input.end - input.next};
}

// Returns the size of the line end at ahead.bytes[at]: 1 for an LF, 2 for a
// CR and an LF, and 0 for any other byte. Requires at to be at most
// ahead.pending, which holds wherever a scan of the bytes ahead stopped:
// the zero after them stops every scan. Reads no byte past that zero.
inline std::size_t line_end_size(const BytesAhead& ahead, std::size_t at) noexcept
{
    assert(at <= ahead.pending);
    if (ahead.bytes[at] == '\n')
        return 1;
    return ahead.bytes[at] == '\r' && ahead.bytes[at + 1] == '\n' ? 2 : 0;
}

// Takes a line found where it lies: line_size bytes, its characters and
// its line end. Requires line_size pending bytes, of which all but the line
// end are characters other than LF and CR, at most LINE_BUFFER_SIZE - 1 of
// them, and a line end that line_end_size found after them. The input is
// then as read_answer would have left it.
inline void take_line_in_place(TextInput& input, std::size_t line_size) noexcept
{
    assert(line_size <= input.end - input.next);
    input.next += line_size;
}
