// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cassert>
#include <cstring>

#include "words.h"

namespace {

constexpr unsigned char CTRL_Z = 0x1A;

// Reads the next chunk from the device into chunk[1] on, cut short at its
// first Ctrl-Z, puts a zero after it, and sets next and end around it.
// Returns true when it brought bytes; false when this request meets the
// end of the input instead, and next and end are left as they were. An end
// met earlier while looking past a CR belongs to this request, which gets
// it without reading. Requires every byte of the chunk taken.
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
// at the end of a chunk is judged by the first byte of the next read; when
// that read meets the end of the input, the end is kept for the next
// request (end_pending), and the CR is a character.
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

// Takes the next byte of text by the text rules, reading the next chunk when
// every byte of this one is taken. Returns it (0 to 255), or -1 at the end
// of the input. CR LF comes as one LF.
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

// Copies the plain bytes at from to to, at most most of them, then a zero.
// Returns how many it copied. Requires most readable bytes at from, and
// most + 1 writable bytes at to; writes none past the zero.
//
// The copy stops at the first byte that is not plain, or after most bytes.
// LF and CR are the last control bytes at or below CR, so one test finds
// either. Another control byte, rare in an answer, stops the copy too, and
// the text rules store it as it came.
//
// Eight bytes go at a time while eight remain before most. For the line
// "120" followed by "5" (read as 31 32 30 0A 35 ...), the first word marks
// the LF at byte 3; "120" and a zero are stored, 31 32 30 00, and nothing
// after them.
std::size_t copy_plain_run(const unsigned char* from, std::size_t most, char* to) noexcept
{
    std::size_t count = 0;
    for (; most - count >= WORD_SIZE; count += WORD_SIZE) {
        Word word = load_word(from + count);
        Word marks = bytes_below_marks(word, '\r' + 1);
        if (marks != 0) {
            std::size_t length = first_marked_byte(marks);
            store_first_bytes(to + count, word & bytes_before_first_mark(marks), length + 1);
            return count + length;
        }
        store_word(to + count, word);
    }
    for (; count < most && from[count] > '\r'; ++count)
        to[count] = static_cast<char>(from[count]);
    to[count] = '\0';
    return count;
}

// Takes the plain bytes ahead into the answer in buffer: copies them from
// buffer[stored] on, then a zero, and adds their count to stored. The
// answer holds at most most_characters characters, its zero apart, so at
// most most_characters - stored are copied: the copy stops there, at the
// first byte that is not plain, or at the end of the chunk.
//
// Returns true when an LF stopped the copy: the LF is taken, not stored,
// and the answer is whole, its zero in place. Returns false otherwise,
// having taken nothing past the copied bytes: the caller goes on with
// take_by_rules, and a byte stored after these writes over the zero.
//
// For the chunk "12\n5\n" ahead, a buffer of 128 bytes (most_characters
// 127) and stored 0, the line ends in the chunk:
//
//     buffer before  ?? ?? ?? ?? ..    stored 0, next at the 1
//     buffer after   31 32 00 ?? ..    stored 2, next at the 5: true
//
// For the chunk "12" ahead, the line's rest still to be read:
//
//     buffer after   31 32 00 ?? ..    stored 2, next at the chunk's end: false
bool take_plain_line(TextInput& input, char* buffer, std::size_t most_characters,
                     std::size_t& stored) noexcept
{
    const unsigned char* run = input.chunk + input.next;
    std::size_t pending = input.end - input.next;
    std::size_t left = most_characters - stored;
    std::size_t most = pending < left ? pending : left;
    std::size_t copied = copy_plain_run(run, most, buffer + stored);
    stored += copied;
    bool ends_line = copied < most && run[copied] == '\n';
    input.next += copied + static_cast<std::size_t>(ends_line);
    return ends_line;
}

// Takes the next byte by the text rules, as next_byte gives it: the byte
// that stopped a plain copy, such as a CR, or the first of the next chunk.
// Stores it at buffer[stored], adds 1 to stored and returns true: the
// answer goes on. Returns false, storing nothing, when the byte ends the
// answer: an LF, which is taken; the end of the input; or a byte that finds
// most_characters stored already, which is given back for the next call.
// The caller then writes the answer's zero.
bool take_by_rules(TextInput& input, char* buffer, std::size_t most_characters,
                   std::size_t& stored) noexcept
{
    int byte = next_byte(input);
    if (byte < 0 || byte == '\n')
        return false;
    if (stored == most_characters) {
        give_back(input, static_cast<unsigned char>(byte));
        return false;
    }
    buffer[stored++] = static_cast<char>(byte);
    return true;
}

} // namespace

// Most lines are plain bytes ended by an LF in the same chunk: one copy
// takes them, with their zero. The rules take the bytes the copy stops at
// and the copies after them; an answer they end gets its zero here.
int read_answer(TextInput& input, char* buffer, int buffer_size) noexcept
{
    assert(buffer_size >= 1); // room for the zero; below 1, the count of characters would wrap
    auto most_characters = static_cast<std::size_t>(buffer_size - 1);
    std::size_t stored = 0;
    while (!take_plain_line(input, buffer, most_characters, stored)) {
        if (!take_by_rules(input, buffer, most_characters, stored)) {
            buffer[stored] = '\0';
            break;
        }
    }
    return static_cast<int>(stored);
}
