// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cassert>
#include <cstring>

namespace {

constexpr unsigned char CTRL_Z = 0x1A;

// Reads the next chunk, cut at its first Ctrl-Z; false when this request
// meets the end of the input instead. An end met while looking past a CR is
// owed to the request after it, which gets it without reading.
bool fill(TextInput& input) noexcept
{
    if (input.closed || input.end_pending) {
        input.end_pending = false;
        return false;
    }
    long count = input.read(input.device, input.chunk, INPUT_CHUNK_SIZE);
    if (count <= 0)
        return false;
    auto size = static_cast<std::size_t>(count);
    if (const void* stop = std::memchr(input.chunk, CTRL_Z, size)) {
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - input.chunk);
        input.closed = !input.console;
    }
    input.next = 0;
    input.end = size;
    return size > 0;
}

// A CR that ends a chunk is judged by the first byte of the next read.
bool lf_follows_cr(TextInput& input) noexcept
{
    if (input.next == input.end && !fill(input)) {
        input.end_pending = true;
        return false;
    }
    if (input.chunk[input.next] != '\n')
        return false;
    ++input.next;
    return true;
}

// The next byte of text, 0 to 255, or -1 at the end of the input.
int next_byte(TextInput& input) noexcept
{
    if (input.holds_given_back) {
        input.holds_given_back = false;
        return input.given_back;
    }
    if (input.next == input.end && !fill(input))
        return -1;
    unsigned char byte = input.chunk[input.next++];
    if (byte == '\r' && lf_follows_cr(input))
        return '\n';
    return byte;
}

// Copies the run of bytes that needs no text rule (up to the next LF or CR,
// the end of the chunk or room), the bulk of any line, without the per-byte
// checks of next_byte.
std::size_t take_plain_bytes(TextInput& input, char* buffer, std::size_t room) noexcept
{
    if (input.holds_given_back)
        return 0;
    const unsigned char* from = input.chunk + input.next;
    std::size_t available = input.end - input.next;
    std::size_t limit = available < room ? available : room;
    std::size_t count = 0;
    while (count < limit && from[count] != '\n' && from[count] != '\r') {
        buffer[count] = static_cast<char>(from[count]);
        ++count;
    }
    input.next += count;
    return count;
}

// The rest of a line whose plain run did not end at an LF in the chunk: the
// text rules, byte by byte, from count characters on.
std::size_t take_rest_by_rules(TextInput& input, char* buffer, std::size_t room,
                               std::size_t count) noexcept
{
    for (;;) {
        int byte = next_byte(input);
        if (byte < 0 || byte == '\n')
            return count;
        if (count == room) {
            input.holds_given_back = true;
            input.given_back = static_cast<unsigned char>(byte);
            return count;
        }
        buffer[count++] = static_cast<char>(byte);
        count += take_plain_bytes(input, buffer + count, room - count);
    }
}

} // namespace

// Most lines are a plain run ended by an LF in the same chunk: that case
// takes no rule but the run's.
int read_answer(TextInput& input, char* buffer, int size) noexcept
{
    assert(size >= 1); // room for the zero byte; below it, size - 1 wraps
    auto room = static_cast<std::size_t>(size - 1);
    std::size_t count = take_plain_bytes(input, buffer, room);
    if (!input.holds_given_back && input.next < input.end && input.chunk[input.next] == '\n')
        ++input.next;
    else
        count = take_rest_by_rules(input, buffer, room, count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
