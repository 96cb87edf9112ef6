// SPDX-License-Identifier: MIT
// Eight bytes of text at a time. A Word holds eight bytes of a text, loaded
// and stored in memory order. The tricks below find a byte in all eight at
// once, turn digits into their values, fold digit values into a number, and
// make the characters of a number. Each has a byte-at-a-time form in the
// tests that it must match at every position.
//
// The examples draw a word as its eight bytes in hexadecimal, in memory
// order: the text's first byte on the left. The line "120", as the reader
// leaves it in a zero-filled buffer, is this word:
//
//     "120"                 31 32 30 00 00 00 00 00
//
// Finding where its digits end takes four steps:
//
//     digit_values          01 02 00 D0 CF CF CF CF   each byte minus 30
//     non_digit_marks       00 00 00 80 80 80 80 80   80 on each value above 9
//     bytes_before_first_mark(marks)
//                           FF FF FF 00 00 00 00 00
//     first_marked_byte(marks) = 3: three digits, 1, 2 and 0.
//
// The bytes after the first mark may be wrong (a borrow runs into them), so
// nothing reads them: they are masked off or lie past the count.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A word keeps the byte that comes first in memory in its lowest bits, on
// every machine. load_word and store_word are the only places that deal
// with byte order.
using Word = std::uint64_t;
constexpr std::size_t WORD_SIZE = sizeof(Word);

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "words are loaded for a little- or a big-endian machine");

// Returns a word with value in each of its bytes.
constexpr Word every_byte(unsigned char value) noexcept
{
    return Word{value} * 0x0101010101010101u;
}

constexpr Word HIGH_BITS = 0x8080808080808080u;

// Returns word with its bytes in the opposite order: the first byte becomes
// the last. Turns a text round; and on a big-endian machine, makes a loaded
// word hold its first byte in the lowest bits.
//
//     01 02 00 00 00 00 00 00   becomes   00 00 00 00 00 00 02 01
constexpr Word reversed_bytes(Word word) noexcept
{
    word = (word & 0x00FF00FF00FF00FFu) << 8 | ((word >> 8) & 0x00FF00FF00FF00FFu);
    word = (word & 0x0000FFFF0000FFFFu) << 16 | ((word >> 16) & 0x0000FFFF0000FFFFu);
    return word << 32 | word >> 32;
}

// Returns the eight bytes at bytes as a word. Requires eight readable,
// initialised bytes; any alignment will do (memcpy assumes none, and may
// read any type's bytes).
inline Word load_word(const void* bytes) noexcept
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = reversed_bytes(word);
    return word;
}

// Stores the eight bytes of word at bytes, in memory order.
inline void store_word(void* bytes, Word word) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        word = reversed_bytes(word);
    std::memcpy(bytes, &word, sizeof word);
}

// Marks are words that flag bytes by their high bit (0x80), as the searches
// below make them. Returns FF in each byte before the first marked byte and
// 00 from it on; all FF when no byte is marked. The lowest mark alone
// (marks & -marks), moved to the bottom of its byte, less one:
//
//     marks                 00 00 00 80 80 80 80 80
//     lowest mark           00 00 00 80 00 00 00 00
//     moved down by 7       00 00 00 01 00 00 00 00
//     less one              FF FF FF 00 00 00 00 00
constexpr Word bytes_before_first_mark(Word marks) noexcept
{
    return ((marks & (0 - marks)) >> 7) - 1;
}

// Returns the position of the first marked byte, 0 to 7, or WORD_SIZE when
// no byte is marked.
constexpr std::size_t first_marked_byte(Word marks) noexcept
{
    return static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// Returns marks on the bytes below limit. Requires limit at most 0x80. The
// first mark is exact. A later one may be false, since a byte below limit
// borrows from the next; callers read only the first. The reader finds a
// line's end with limit 0x0E, the bytes up to CR:
//
//     "120\n5\r\nx"         31 32 30 0A 35 0D 0A 78
//     marks                 00 00 00 80 00 80 80 00
constexpr Word bytes_below_marks(Word word, unsigned char limit) noexcept
{
    return (word - every_byte(limit)) & ~word & HIGH_BITS;
}

// Returns each byte minus '0', so that digits become their values 0 to 9.
// A byte below '0' borrows from the next one; that byte lies past the first
// non-digit, where nothing is read.
constexpr Word digit_values(Word word) noexcept
{
    return word - every_byte('0');
}

// Returns marks on the values that are not digits (10 and up), given the
// bytes of digit_values; exact up to the first mark. A digit value (0 to 9)
// plus 0x76 stays below 0x80; a larger value below 0x80 reaches it, and a
// value of 0x80 or more is marked as it is.
constexpr Word non_digit_marks(Word values) noexcept
{
    return (values | (values + every_byte(0x76))) & HIGH_BITS;
}

// The digits that lead a text's eight bytes: their values, in the bytes
// they came from, with zeros after them; and how many there are, 0 to 8.
// A count of 8 means the digits may go on past the word.
struct LeadingDigits {
    Word values;
    std::size_t count;
};

// Returns the digits that lead the eight bytes at p. Requires eight
// readable, initialised bytes. For "120" and its zeros: values
// 01 02 00 00 00 00 00 00, count 3.
inline LeadingDigits leading_digits(const void* p) noexcept
{
    Word values = digit_values(load_word(p));
    Word marks = non_digit_marks(values);
    return {values & bytes_before_first_mark(marks), first_marked_byte(marks)};
}

// 10 to the power of each count of digits a word holds, 0 to 8.
constexpr std::uint32_t POWERS_OF_TEN[WORD_SIZE + 1] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

constexpr Word LOW_BYTE_OF_HALVES = 0x000000FF000000FFu;

// Returns the number that eight digit values spell, the first byte the most
// significant digit, as in a text. First each byte becomes 10 times itself
// plus the next byte: every even byte then holds a pair of digits. Then two
// multiplications add up the four pairs, each by its power of 100, in their
// upper halves. For "12345678":
//
//     values                01 02 03 04 05 06 07 08
//     pairs                 0C .. 22 .. 38 .. 4E ..   12, 34, 56 and 78
//     pairs 0 and 2 (12, 56) * (100 + 10^6 << 32)   upper half 12000000 + 5600
//     pairs 1 and 3 (34, 78) * (1 + 10^4 << 32)     upper half   340000 +   78
//     sum of the upper halves                                  12345678
constexpr std::uint32_t fold_digits(Word values) noexcept
{
    values = values * 10 + (values >> 8);
    Word pairs_0_2 = values & LOW_BYTE_OF_HALVES;
    Word pairs_1_3 = (values >> 16) & LOW_BYTE_OF_HALVES;
    return static_cast<std::uint32_t>(
        (pairs_0_2 * (100 + (Word{1000000} << 32)) + pairs_1_3 * (1 + (Word{10000} << 32))) >> 32);
}

// Returns the number that count digit values spell (count 0 to 8, the first
// in the lowest byte, zeros after them). They move to the word's last bytes,
// so that zeros lead them: "120", values 01 02 00 00 00 00 00 00, becomes
// 00 00 00 00 00 01 02 00, which fold_digits reads as 120.
constexpr std::uint32_t fold_leading_digits(Word values, std::size_t count) noexcept
{
    return fold_digits(values << ((64 - 8 * count) & 63));
}

// Returns the number that eight digit values spell read backwards: the last
// byte the most significant digit. The same steps as fold_digits, with the
// weights the other way round. Values 01 02 00 00 00 00 00 00 ("120") give
// 21; values 00 02 01 00 00 00 00 00 give 120.
constexpr std::uint32_t fold_digits_backwards(Word values) noexcept
{
    values = values + (values >> 8) * 10;
    Word pairs_0_2 = values & LOW_BYTE_OF_HALVES;
    Word pairs_1_3 = (values >> 16) & LOW_BYTE_OF_HALVES;
    return static_cast<std::uint32_t>(
        (pairs_0_2 * (10000 + (Word{1} << 32)) + pairs_1_3 * (1000000 + (Word{100} << 32))) >> 32);
}

// Returns the eight characters of value, with leading zeros, the first in
// the lowest byte; requires value below 10^8. Each step splits every lane
// of the word in two: a lane holding n becomes an upper lane holding
// n % divisor and a lower one holding n / divisor, by a multiplication and
// a shift that divide exactly in that range. For 120:
//
//     fours (two lanes of 4 bytes)      0 | 120
//     hundreds (four lanes of 2)        0 | 0 | 1 | 20
//     ones (eight lanes of 1)           0 0 0 0 0 1 2 0
//     plus '0' in every byte            30 30 30 30 30 31 32 30   "00000120"
constexpr Word eight_digit_characters(std::uint32_t value) noexcept
{
    Word fours = (Word{value} << 32) - Word{value / 10000} * ((Word{10000} << 32) - 1);
    Word hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu; // n / 100 for n < 10^4
    Word twos = (fours << 16) - hundreds * ((100u << 16) - 1);
    Word tens = ((twos * 103) >> 10) & 0x000F000F000F000Fu; // n / 10 for n < 100
    Word ones = (twos << 8) - tens * ((10u << 8) - 1);
    return ones | every_byte('0');
}
