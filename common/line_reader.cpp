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

// The word at to with its first bytes up to the first mark of marks taken
// from word, the marked byte zero, and the bytes after it as they were: the
// line and its zero in one store, which a load of that word later waits for
// alone, and nothing past the zero changed.
void store_line_end(char* to, Word word, Word marks) noexcept
{
    Word line = bytes_before_first_mark(marks);
    Word kept = ~line << 8; // the bytes after the marked one
    store_word(to, (word & line) | (load_word(to) & kept));
}

// Copies the bytes that need no text rule from the first limit bytes at from
// to to, up to the first control byte at or below CR, and a zero after them;
// their count. LF and CR are the last but one and the last of those: one
// test finds either, and another control byte, rare in answers, goes to the
// rules with them, which store it as it came. Eight bytes at a time while
// eight remain, each word the run fills stored whole (the room is there).
std::size_t copy_plain_run(const unsigned char* from, std::size_t limit, char* to) noexcept
{
    std::size_t count = 0;
    for (; limit - count >= WORD_SIZE; count += WORD_SIZE) {
        Word word = load_word(from + count);
        Word marks = bytes_below_marks(word, '\r' + 1);
        if (marks != 0) {
            store_line_end(to + count, word, marks);
            return count + first_marked_byte(marks);
        }
        store_word(to + count, word);
    }
    for (; count < limit && from[count] > '\r'; ++count)
        to[count] = static_cast<char>(from[count]);
    to[count] = '\0';
    return count;
}

// Takes the plain run ahead (up to the next control byte at or below CR, the
// end of the chunk or room), the bulk of any line, without the per-byte
// checks of next_byte, and the LF after it in the same chunk; true when that
// LF ended the answer. The zero after the run is stored with it.
bool take_plain_line(TextInput& input, char* buffer, std::size_t room, std::size_t& count) noexcept
{
    if (input.holds_given_back)
        return false;
    const unsigned char* run = input.chunk + input.next;
    std::size_t available = input.end - input.next;
    std::size_t limit = available < room - count ? available : room - count;
    std::size_t plain = copy_plain_run(run, limit, buffer + count);
    count += plain;
    bool ends_line = plain < limit && run[plain] == '\n';
    input.next += plain + static_cast<std::size_t>(ends_line);
    return ends_line;
}

// The byte that stopped a plain run, taken by the text rules: a control byte
// (a CR, say), the first of the next chunk, a handed-back byte or one past a
// full buffer. False when it ends the answer.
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
// takes no rule but the run's, and its zero is in the run's last store. A
// line the rules end gets its zero here.
int read_answer(TextInput& input, char* buffer, int size) noexcept
{
    assert(size >= 1); // room for the zero byte; below it, size - 1 wraps
    auto room = static_cast<std::size_t>(size - 1);
    std::size_t count = 0;
    while (!take_plain_line(input, buffer, room, count)) {
        if (!take_by_rules(input, buffer, room, count)) {
            buffer[count] = '\0';
            break;
        }
    }
    return static_cast<int>(count);
}
