// SPDX-License-Identifier: MIT
// The eight-bytes-at-a-time helpers, each against its byte-at-a-time form:
// every byte value at every position where a search stops, with the bytes
// around it chosen to provoke borrows and carries; every digit count; every
// value of a lane where digits are made in lanes.
#include "words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "word_bytes.h"

namespace {

// The first count bytes of a word (count up to 8); two shifts, so that a
// count of 8 shifts by no more than the word's width.
constexpr Word first_bytes(std::size_t count) noexcept
{
    return (Word{1} << (4 * count) << (4 * count)) - 1;
}

// The first byte in memory is the word's lowest, on every machine.
TEST(Words, HoldTheFirstByteInTheLowestBits)
{
    const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(word_of(bytes), Word{0x0807060504030201u});
    EXPECT_EQ(bytes_of(0x0807060504030201u), bytes);
    EXPECT_EQ(reversed_bytes(0x0807060504030201u), Word{0x0102030405060708u});
}

TEST(Words, LoadFromAnyAlignment)
{
    unsigned char area[2 * WORD_SIZE];
    for (std::size_t i = 0; i < sizeof area; ++i)
        area[i] = static_cast<unsigned char>(0x10 + i);
    for (std::size_t offset = 0; offset <= WORD_SIZE; ++offset) {
        Bytes expected;
        std::copy_n(area + offset, WORD_SIZE, expected.begin());
        EXPECT_EQ(bytes_of(load_word(area + offset)), expected) << offset;
    }
}

TEST(Words, FirstBytesForEveryCount)
{
    for (std::size_t count = 0; count <= WORD_SIZE; ++count) {
        Bytes bytes = bytes_of(first_bytes(count));
        for (std::size_t i = 0; i < WORD_SIZE; ++i)
            EXPECT_EQ(bytes[i], i < count ? 0xFF : 0x00) << count << " " << i;
    }
}

// Bytes that may stand around the one searched for: each side of the bounds
// of every class, and those whose borrows or carries reach the next byte.
constexpr std::array<unsigned char, 14> AROUND{0x00, 0x01, 0x09, 0x0A, 0x0D, 0x0E, 0x2F,
                                               0x30, 0x39, 0x3A, 0x7F, 0x80, 0xFA, 0xFF};

// Where a byte-at-a-time search stops: the first byte that is_stop takes,
// WORD_SIZE when there is none.
template <class Predicate> std::size_t first_stop(const Bytes& bytes, Predicate is_stop)
{
    std::size_t i = 0;
    while (i < WORD_SIZE && !is_stop(bytes[i]))
        ++i;
    return i;
}

// Every value at every position, after bytes of one kind the search passes
// and before bytes of any kind: the word-wise search must stop where the
// byte-wise one does.
template <class Predicate, class Search>
void check_every_byte_at_every_position(Predicate is_stop, Search search)
{
    for (std::size_t position = 0; position < WORD_SIZE; ++position)
        for (int value = 0; value < 256; ++value)
            for (unsigned char before : AROUND)
                for (unsigned char after : AROUND) {
                    if (is_stop(before))
                        continue;
                    Bytes bytes;
                    bytes.fill(after);
                    std::fill_n(bytes.begin(), position, before);
                    bytes[position] = static_cast<unsigned char>(value);
                    ASSERT_EQ(search(word_of(bytes)), first_stop(bytes, is_stop))
                        << "value " << value << " at " << position << " after " << int{before}
                        << " before " << int{after};
                }
}

TEST(Words, FindTheFirstControlByte)
{
    check_every_byte_at_every_position(
        [](unsigned char c) { return c <= '\r'; },
        [](Word word) { return first_marked_byte(bytes_below_marks(word, '\r' + 1)); });
}

TEST(Words, FindTheFirstByteBelowAnyLimit)
{
    for (int limit : {1, 0x30, 0x80})
        check_every_byte_at_every_position([limit](unsigned char c) { return c < limit; },
                                           [limit](Word word) {
                                               return first_marked_byte(bytes_below_marks(
                                                   word, static_cast<unsigned char>(limit)));
                                           });
}

TEST(Words, FindTheFirstNonDigit)
{
    check_every_byte_at_every_position(
        [](unsigned char c) { return c < '0' || c > '9'; },
        [](Word word) { return first_marked_byte(non_digit_marks(digit_values(word))); });
}

// The mask of the bytes before the first non-digit, for every value of that
// byte at every position.
TEST(Words, MaskTheBytesBeforeTheFirstMark)
{
    check_every_byte_at_every_position([](unsigned char c) { return c < '0' || c > '9'; },
                                       [](Word word) {
                                           Word mask = bytes_before_first_mark(
                                               non_digit_marks(digit_values(word)));
                                           std::size_t ones = first_marked_byte(~mask & HIGH_BITS);
                                           EXPECT_EQ(mask, first_bytes(ones));
                                           return ones;
                                       });
}

// The byte-at-a-time folds: the first digit most significant, or the last.
std::uint32_t digits_forwards(const Bytes& values, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value * 10 + values[i];
    return value;
}

std::uint32_t digits_backwards(const Bytes& values, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i)
        value = value * 10 + values[i - 1];
    return value;
}

// Every digit count, every digit at every position, the others at random;
// the digits past the count are zero, as the conversion leaves them.
TEST(Words, FoldDigitsBothWays)
{
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t count = 0; count <= WORD_SIZE; ++count)
        for (std::size_t position = 0; position < count; ++position)
            for (unsigned char value = 0; value < 10; ++value)
                for (int round = 0; round < 20; ++round) {
                    Bytes values{};
                    for (std::size_t i = 0; i < count; ++i)
                        values[i] = static_cast<unsigned char>(digit(random));
                    values[position] = value;
                    Word word = word_of(values);
                    Word at_end = count == 0 ? 0 : word << (8 * (WORD_SIZE - count));
                    ASSERT_EQ(fold_digits(at_end), digits_forwards(values, count)) << count;
                    ASSERT_EQ(fold_digits_backwards(word), digits_backwards(values, count))
                        << count;
                }
}

std::string printed_eight_digits(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(value));
    return text;
}

std::string characters_of(Word word)
{
    Bytes bytes = bytes_of(word);
    return std::string(bytes.begin(), bytes.end());
}

// Each lane is split on its own: every value of the upper four digits, and of
// the lower four, covers every value each lane of every step can hold. The
// characters fold back to the value.
TEST(Words, MakeEightDigitCharactersForEveryLaneValue)
{
    for (std::uint32_t four = 0; four < 10000; ++four)
        for (std::uint32_t value :
             {four, four * 10000, four * 10000 + four, four * 10000 + 9999, 9999 * 10000 + four}) {
            Word characters = eight_digit_characters(value);
            ASSERT_EQ(characters_of(characters), printed_eight_digits(value));
            ASSERT_EQ(fold_digits(digit_values(characters)), value);
        }
}

} // namespace
