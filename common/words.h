// SPDX-License-Identifier: MIT
// Eight bytes at a time: a word of text loaded and stored in memory order, and
// the tricks that find a byte, fold digits and make digits in all of its bytes
// at once. Each has a byte-at-a-time form in the tests that it must match.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A word holds the byte that comes first in memory in its lowest bits, on
// every machine: byte order is settled in load_word and store_word alone.
using Word = std::uint64_t;
constexpr std::size_t WORD_SIZE = sizeof(Word);

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "words are loaded for a little- or a big-endian machine");

// A byte value in every byte of a word.
constexpr Word every_byte(unsigned char value) noexcept
{
    return Word{value} * 0x0101010101010101u;
}

constexpr Word HIGH_BITS = 0x8080808080808080u;

// The bytes of word in the other order, for a big-endian machine.
constexpr Word reversed_bytes(Word word) noexcept
{
    word = (word & 0x00FF00FF00FF00FFu) << 8 | ((word >> 8) & 0x00FF00FF00FF00FFu);
    word = (word & 0x0000FFFF0000FFFFu) << 16 | ((word >> 16) & 0x0000FFFF0000FFFFu);
    return word << 32 | word >> 32;
}

// Eight bytes from anywhere: memcpy assumes no alignment and aliases anything.
inline Word load_word(const void* bytes) noexcept
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = reversed_bytes(word);
    return word;
}

inline void store_word(void* bytes, Word word) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        word = reversed_bytes(word);
    std::memcpy(bytes, &word, sizeof word);
}

// All ones in the bytes before the first marked byte, zeros from it on; all
// ones when none is marked. The lowest mark, moved to the bottom of its
// byte, less one.
constexpr Word bytes_before_first_mark(Word marks) noexcept
{
    return ((marks & (0 - marks)) >> 7) - 1;
}

// Where the first marked byte is, WORD_SIZE when none is marked.
constexpr std::size_t first_marked_byte(Word marks) noexcept
{
    return static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// The high bit of each byte below limit (at most 0x80). No byte before the
// first of them borrows, so that mark is exact; marks after it may be false,
// and are never read.
constexpr Word bytes_below_marks(Word word, unsigned char limit) noexcept
{
    return (word - every_byte(limit)) & ~word & HIGH_BITS;
}

// Characters minus '0': digits become 0 to 9. A byte below '0' borrows from
// the next one, which lies past the first non-digit.
constexpr Word digit_values(Word word) noexcept
{
    return word - every_byte('0');
}

// The high bit of each value that is no digit (10 and up), exact up to the
// first of them: 0x76 added to a digit stays below 0x80, to any other value
// below 0x80 reaches it.
constexpr Word non_digit_marks(Word values) noexcept
{
    return (values | (values + every_byte(0x76))) & HIGH_BITS;
}

// The digits that lead the eight bytes at p: their values in the bytes they
// came from, zeros after them, and their count, WORD_SIZE when the run goes
// on past them.
struct LeadingDigits {
    Word values;
    std::size_t count;
};
inline LeadingDigits leading_digits(const void* p) noexcept
{
    Word values = digit_values(load_word(p));
    Word marks = non_digit_marks(values);
    return {values & bytes_before_first_mark(marks), first_marked_byte(marks)};
}

constexpr Word LOW_BYTE_OF_HALVES = 0x000000FF000000FFu;

// Eight digit values, the first the most significant: neighbours joined into
// pairs in every byte at once, then the pairs into the number by two products
// whose upper halves add up the four terms.
constexpr std::uint32_t fold_digits(Word values) noexcept
{
    values = values * 10 + (values >> 8);
    Word pairs_0_2 = values & LOW_BYTE_OF_HALVES;
    Word pairs_1_3 = (values >> 16) & LOW_BYTE_OF_HALVES;
    return static_cast<std::uint32_t>(
        (pairs_0_2 * (100 + (Word{1000000} << 32)) + pairs_1_3 * (1 + (Word{10000} << 32))) >> 32);
}

// Shifted to the word's last bytes, count digit values (count up to 8, the
// first in the lowest byte) fold forwards as if led by zeros.
constexpr std::uint32_t fold_leading_digits(Word values, std::size_t count) noexcept
{
    return fold_digits(values << ((64 - 8 * count) & 63));
}

// The same digits with the last the most significant: the number they spell
// backwards, by the same steps with the weights the other way round.
constexpr std::uint32_t fold_digits_backwards(Word values) noexcept
{
    values = values + (values >> 8) * 10;
    Word pairs_0_2 = values & LOW_BYTE_OF_HALVES;
    Word pairs_1_3 = (values >> 16) & LOW_BYTE_OF_HALVES;
    return static_cast<std::uint32_t>(
        (pairs_0_2 * (10000 + (Word{1} << 32)) + pairs_1_3 * (1000000 + (Word{100} << 32))) >> 32);
}

// The characters of a value below 10^8, eight digits with leading zeros, the
// first in the lowest byte. Each step splits every lane in two at once: the
// quotient q by a multiply and a shift exact in that range, then n shifted up
// a lane's width less q times (divisor << width) - 1, which leaves the
// remainder in the upper lane and q in the lower.
constexpr Word eight_digit_characters(std::uint32_t value) noexcept
{
    Word fours = (Word{value} << 32) - Word{value / 10000} * ((Word{10000} << 32) - 1);
    Word hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu; // n / 100 for n < 10^4
    Word twos = (fours << 16) - hundreds * ((100u << 16) - 1);
    Word tens = ((twos * 103) >> 10) & 0x000F000F000F000Fu; // n / 10 for n < 100
    Word ones = (twos << 8) - tens * ((10u << 8) - 1);
    return ones | every_byte('0');
}
