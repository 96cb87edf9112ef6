// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cassert>
#include <cstring>

#include "words.h"

namespace {

constexpr unsigned char CTRL_Z = 0x1A;

// Reads the next chunk from the device, cut short at its first Ctrl-Z, and
// puts a zero after it. Returns false when this request meets the end of
// the input instead. An end met earlier while looking past a CR belongs to
// this request, which gets it without reading.
bool fill(TextInput& input) noexcept
{
    if (input.closed || input.end_pending) {
        input.end_pending = false;
        return false;
    }
    unsigned char* bytes = input.chunk + 1;
    long count = input.read(input.device, bytes, INPUT_CHUNK_SIZE);
    if (count <= 0)
        return false;
    auto size = static_cast<std::size_t>(count);
    if (const void* stop = std::memchr(bytes, CTRL_Z, size)) {
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - bytes);
        input.closed = !input.console;
    }
    input.next = 1;
    input.end = 1 + size;
    input.chunk[input.end] = 0;
    return size > 0;
}

// Returns whether an LF follows the CR just taken, and takes it if so. A CR
// at the end of a chunk is judged by the first byte of the next read.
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

// Takes the next byte of text. Returns it (0 to 255), or -1 at the end of
// the input. CR LF comes as one LF.
int next_byte(TextInput& input) noexcept
{
    if (input.next == input.end && !fill(input))
        return -1;
    unsigned char byte = input.chunk[input.next++];
    if (byte == '\r' && lf_follows_cr(input))
        return '\n';
    return byte;
}

// Gives back the byte next_byte took last, so that the next request takes
// it again. It goes back in front of the bytes ahead, where it came from:
// the chunk holds it still, or, for a CR whose LF test read the next chunk,
// it goes into the byte kept free in front of that chunk. Either way one
// byte before next is free, since next_byte advanced it. For 127 a's and
// then "b\n", read at once, the b goes back to chunk[128], where it lay.
// For 127 a's and a CR that end a read, then "xy\n" in the next, the CR
// goes to chunk[0], in front of the x.
void give_back(TextInput& input, unsigned char byte) noexcept
{
    assert(input.next >= 1);
    input.chunk[--input.next] = byte;
}

// Copies size bytes from bytes to to, in two stores of width bytes each:
// one from the start, one ending at the end. Requires size from width to
// 2 * width. Where size is less, the stores overlap and write the bytes
// between twice, with the same values.
template <std::size_t width>
void copy_in_two_stores(char* to, const unsigned char* bytes, std::size_t size) noexcept
{
    std::memcpy(to, bytes, width);
    std::memcpy(to + size - width, bytes + size - width, width);
}

// Stores the first size bytes of word at to, in memory order. Requires size
// from 1 to WORD_SIZE. Writes nothing past them, and reads nothing at to.
// Two stores of the widest power of two that fits: the line "12345" and its
// zero, six bytes, go down as bytes 0 to 3, then bytes 2 to 5.
void store_first_bytes(char* to, Word word, std::size_t size) noexcept
{
    unsigned char bytes[WORD_SIZE];
    store_word(bytes, word);
    if (size == WORD_SIZE)
        std::memcpy(to, bytes, WORD_SIZE);
    else if (size >= 4)
        copy_in_two_stores<4>(to, bytes, size);
    else if (size >= 2)
        copy_in_two_stores<2>(to, bytes, size);
    else
        to[0] = static_cast<char>(bytes[0]);
}

// Copies the plain bytes at from to to, then a zero. Returns how many it
// copied: at most limit. Requires room for limit bytes and the zero at to.
//
// Plain bytes need no text rule: the run stops at the first control byte at
// or below CR. LF and CR are the last of those, so one test finds either.
// Another control byte, rare in an answer, stops the run too, and the text
// rules store it as it came.
//
// Eight bytes go at a time while eight remain before limit. For the line
// "120" followed by "5" (read as 31 32 30 0A 35 ...), the first word marks
// the LF at byte 3; "120" and a zero are stored, 31 32 30 00, and nothing
// after them.
std::size_t copy_plain_run(const unsigned char* from, std::size_t limit, char* to) noexcept
{
    std::size_t count = 0;
    for (; limit - count >= WORD_SIZE; count += WORD_SIZE) {
        Word word = load_word(from + count);
        Word marks = bytes_below_marks(word, '\r' + 1);
        if (marks != 0) {
            std::size_t length = first_marked_byte(marks);
            store_first_bytes(to + count, word & bytes_before_first_mark(marks), length + 1);
            return count + length;
        }
        store_word(to + count, word);
    }
    for (; count < limit && from[count] > '\r'; ++count)
        to[count] = static_cast<char>(from[count]);
    to[count] = '\0';
    return count;
}

// Takes the plain run ahead into the buffer, from buffer + count on, with
// its zero: the bulk of any line, without next_byte's checks of each byte.
// The run ends at a control byte, the end of the chunk or the end of the
// room. Returns true when an LF right after the run ends the line; it is
// taken too.
bool take_plain_line(TextInput& input, char* buffer, std::size_t room, std::size_t& count) noexcept
{
    const unsigned char* run = input.chunk + input.next;
    std::size_t available = input.end - input.next;
    std::size_t limit = available < room - count ? available : room - count;
    std::size_t plain = copy_plain_run(run, limit, buffer + count);
    count += plain;
    bool ends_line = plain < limit && run[plain] == '\n';
    input.next += plain + static_cast<std::size_t>(ends_line);
    return ends_line;
}

// Takes the byte that stopped a plain run, by the text rules: a control
// byte such as a CR, the first byte of the next chunk, or one that finds
// the buffer full and is given back. Returns false when it ends the
// answer.
bool take_by_rules(TextInput& input, char* buffer, std::size_t room, std::size_t& count) noexcept
{
    int byte = next_byte(input);
    if (byte < 0 || byte == '\n')
        return false;
    if (count == room) {
        give_back(input, static_cast<unsigned char>(byte));
        return false;
    }
    buffer[count++] = static_cast<char>(byte);
    return true;
}

} // namespace

// Most lines are one plain run ended by an LF in the same chunk: they take
// no rule but the run's, and the run stores their zero. A line that the
// rules end gets its zero here.
int read_answer(TextInput& input, char* buffer, int size) noexcept
{
    assert(size >= 1); // room for the zero; below 1, size - 1 would wrap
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
