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
#include <cstring>
#include <random>
#include <string>

#include "bare_number.h"

namespace {

using Bytes = std::array<unsigned char, WORD_SIZE>;

Bytes bytes_of(Word word)
{
    Bytes bytes;
    store_word(bytes.data(), word);
    return bytes;
}

Word word_of(const Bytes& bytes)
{
    return load_word(bytes.data());
}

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

// The byte-at-a-time form of digit_characters: the digits as text, the
// zeros that lead dropped but the last digit, or none behind a leading digit.
std::string significant_digits(const Bytes& values, bool led)
{
    std::string text;
    for (unsigned char value : values)
        text += static_cast<char>('0' + value);
    std::size_t first = led ? 0 : std::min(text.find_first_not_of('0'), WORD_SIZE - 1);
    return text.substr(first);
}

// Every count of leading zeros, every digit at every position after them,
// the others at random.
TEST(Words, DigitCharactersDropTheLeadingZeros)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t zeros = 0; zeros <= WORD_SIZE; ++zeros)
        for (std::size_t position = zeros; position < WORD_SIZE; ++position)
            for (unsigned char value = 0; value < 10; ++value)
                for (bool led : {false, true}) {
                    Bytes values{};
                    for (std::size_t i = zeros; i < WORD_SIZE; ++i)
                        values[i] = static_cast<unsigned char>(digit(random));
                    values[position] = value;
                    DigitCharacters characters = digit_characters(word_of(values), led);
                    std::string expected = significant_digits(values, led);
                    ASSERT_EQ(characters_of(characters.text).substr(0, characters.length), expected)
                        << zeros << " zeros, " << int{value} << " at " << position;
                }
}

// Every lead in front of every count of leading zeros, the digits after
// them at random, against the decimal text of the number they make; the
// bytes written stay within two in front and the word and two after.
TEST(Words, LedDigitsAreTheTextOfTheWholeNumber)
{
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> digit(0, 9);
    for (unsigned lead = 0; lead <= 19; ++lead)
        for (std::size_t zeros = 0; zeros <= WORD_SIZE; ++zeros)
            for (int round = 0; round < 20; ++round) {
                Bytes values{};
                std::uint64_t low = 0;
                for (std::size_t i = 0; i < WORD_SIZE; ++i) {
                    if (i >= zeros)
                        values[i] = static_cast<unsigned char>(digit(random));
                    low = low * 10 + values[i];
                }
                char area[4 * WORD_SIZE];
                std::memset(area, '#', sizeof area);
                char* start = area + WORD_SIZE;
                char* end = put_led_digits(start, lead, word_of(values));
                ASSERT_EQ(std::string(start, end), std::to_string(lead * 100000000ull + low))
                    << "lead " << lead << ", " << zeros << " zeros";
                ASSERT_EQ(std::string(area, start - 2), std::string(WORD_SIZE - 2, '#'));
                ASSERT_EQ(std::string(start + WORD_SIZE + 2, area + sizeof area),
                          std::string(sizeof area - 2 * WORD_SIZE - 2, '#'));
            }
}

// Digit values, the least significant first, as the number they make, and back.
std::uint64_t number_of(const Bytes& digits)
{
    std::uint64_t value = 0;
    for (std::size_t i = WORD_SIZE; i > 0; --i)
        value = value * 10 + digits[i - 1];
    return value;
}

Bytes digits_of(std::uint64_t value)
{
    Bytes digits{};
    for (unsigned char& digit : digits) {
        digit = static_cast<unsigned char>(value % 10);
        value /= 10;
    }
    return digits;
}

// Every pair of digits at every position, with runs of nines and zeros
// around them that a carry must cross or stop in, and random digits.
TEST(Words, DecimalSumAddsLikeNumbers)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t position = 0; position < WORD_SIZE; ++position)
        for (unsigned char a = 0; a < 10; ++a)
            for (unsigned char b = 0; b < 10; ++b)
                for (int around = 0; around < 4; ++around) {
                    Bytes first{};
                    Bytes second{};
                    for (std::size_t i = 0; i < WORD_SIZE; ++i) {
                        first[i] = static_cast<unsigned char>(around == 0 ? 9 : digit(random));
                        second[i] = static_cast<unsigned char>(around == 1 ? 0 : digit(random));
                    }
                    first[position] = a;
                    second[position] = b;
                    std::uint64_t sum = number_of(first) + number_of(second);
                    DecimalSum digits = decimal_sum(word_of(first), word_of(second));
                    ASSERT_EQ(bytes_of(digits.digits), digits_of(sum))
                        << number_of(first) << " + " << number_of(second);
                    ASSERT_EQ(digits.carry, sum / 100000000);
                }
}

} // namespace
