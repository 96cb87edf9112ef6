// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cassert>
#include <cstring>

#include "words.h"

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

bool is_line_end(unsigned char byte) noexcept
{
    return byte == '\n' || byte == '\r';
}

// The search for the next LF or CR among the first limit bytes at from, and
// the copy of the bytes before it to to; their count. Eight bytes at a time
// while eight remain, each word searched for its first control byte (LF and
// CR are the last but one and the last below 0x0E): one test, where LF and CR
// each would take one. A control byte that ends no line is copied and passed.
std::size_t copy_plain_run(const unsigned char* from, std::size_t limit, char* to) noexcept
{
    std::size_t count = 0;
    while (limit - count >= WORD_SIZE) {
        std::size_t plain = first_marked_byte(bytes_below_marks(load_word(from + count), '\r' + 1));
        if (plain == WORD_SIZE) {
            std::memcpy(to + count, from + count, WORD_SIZE);
            count += WORD_SIZE;
            continue;
        }
        bool ends = is_line_end(from[count + plain]);
        std::size_t taken = ends ? plain : plain + 1;
        copy_few(to + count, from + count, taken);
        count += taken;
        if (ends)
            return count;
    }
    for (; count < limit && !is_line_end(from[count]); ++count)
        to[count] = static_cast<char>(from[count]);
    return count;
}

// Takes the run of bytes that needs no text rule (up to the next LF or CR,
// the end of the chunk or room), the bulk of any line, without the per-byte
// checks of next_byte.
std::size_t take_plain_bytes(TextInput& input, char* buffer, std::size_t room) noexcept
{
    if (input.holds_given_back)
        return 0;
    std::size_t available = input.end - input.next;
    std::size_t count =
        copy_plain_run(input.chunk + input.next, available < room ? available : room, buffer);
    input.next += count;
    return count;
}

// The byte that stopped a plain run, taken by the text rules: a CR, the
// first of the next chunk, a handed-back byte or one past a full buffer.
// False when it ends the answer.
bool take_by_rules(TextInput& input, char* buffer, std::size_t room, std::size_t& count) noexcept
{
    int byte = next_byte(input);
    if (byte < 0 || byte == '\n')
        return false;
    if (count == room) {
        input.holds_given_back = true;
        input.given_back = static_cast<unsigned char>(byte);
        return false;
    }
    buffer[count++] = static_cast<char>(byte);
    return true;
}

} // namespace

// Most lines are a plain run ended by an LF in the same chunk: that case
// takes no rule but the run's.
int read_answer(TextInput& input, char* buffer, int size) noexcept
{
    assert(size >= 1); // room for the zero byte; below it, size - 1 wraps
    auto room = static_cast<std::size_t>(size - 1);
    std::size_t count = 0;
    do {
        count += take_plain_bytes(input, buffer + count, room - count);
        if (!input.holds_given_back && input.next < input.end && input.chunk[input.next] == '\n') {
            ++input.next;
            break;
        }
    } while (take_by_rules(input, buffer, room, count));
    buffer[count] = '\0';
    return static_cast<int>(count);
}
