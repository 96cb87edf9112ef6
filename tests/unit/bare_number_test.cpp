// SPDX-License-Identifier: MIT
// Bare numbers: the word tricks that make their texts and their sums, each
// against its byte-at-a-time form.
#include "bare_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "word_bytes.h"

namespace {

// The byte-at-a-time form of digit_characters: the digits as text, the
// zeros that lead dropped but the last digit, or none after a lead.
std::string significant_digits(const Bytes& values, bool after_lead)
{
    std::string text;
    for (unsigned char value : values)
        text += static_cast<char>('0' + value);
    std::size_t first = after_lead ? 0 : std::min(text.find_first_not_of('0'), WORD_SIZE - 1);
    return text.substr(first);
}

std::string characters_of(Word word)
{
    Bytes bytes = bytes_of(word);
    return std::string(bytes.begin(), bytes.end());
}

// Every count of leading zeros, every digit at every position after them,
// the others at random.
TEST(DigitCharacters, DropTheLeadingZeros)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t zeros = 0; zeros <= WORD_SIZE; ++zeros)
        for (std::size_t position = zeros; position < WORD_SIZE; ++position)
            for (unsigned char value = 0; value < 10; ++value)
                for (bool after_lead : {false, true}) {
                    Bytes values{};
                    for (std::size_t i = zeros; i < WORD_SIZE; ++i)
                        values[i] = static_cast<unsigned char>(digit(random));
                    values[position] = value;
                    DigitCharacters characters = digit_characters(word_of(values), after_lead);
                    std::string expected = significant_digits(values, after_lead);
                    ASSERT_EQ(characters_of(characters.text).substr(0, characters.length), expected)
                        << zeros << " zeros, " << int{value} << " at " << position;
                }
}

// An area with a guard of '#' around the place a text is written, so that a
// test sees every byte written and where.
struct GuardedArea {
    char bytes[4 * WORD_SIZE];
    char* at = bytes + WORD_SIZE;

    GuardedArea() { std::memset(bytes, '#', sizeof bytes); }
    // The bytes in front of at, but for the last scratch of them.
    std::string before_at(std::size_t scratch) const
    {
        return std::string(bytes, WORD_SIZE - scratch);
    }
    // The bytes from place to the end of the area.
    std::string from(const char* place) const
    {
        return std::string(place, static_cast<std::size_t>(bytes + sizeof bytes - place));
    }
};

// Random lowest eight digits with every count of leading zeros, under every
// lead, against the decimal text of the number they make. The writers keep
// to their scratch: two bytes in front and WORD_SIZE + 2 from at for a lead;
// none in front and WORD_SIZE + 1 from at for a carry.
TEST(NumberTexts, AreTheDecimalTextOfLeadAndEightDigits)
{
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> digit(0, 9);
    for (unsigned lead = 0; lead <= 19; ++lead)
        for (std::size_t zeros = 0; zeros <= WORD_SIZE; ++zeros)
            for (int round = 0; round < 20; ++round) {
                Bytes low_eight{};
                for (std::size_t i = 0; i < WORD_SIZE - zeros; ++i)
                    low_eight[i] = static_cast<unsigned char>(digit(random));
                std::string expected = std::to_string(lead * 100000000ull + number_of(low_eight));
                std::string where = "lead " + std::to_string(lead) + ", " + std::to_string(zeros) +
                                    " leading zeros";
                GuardedArea area;
                char* end = put_lead_and_eight(area.at, lead, word_of(low_eight));
                ASSERT_EQ(std::string(area.at, end), expected) << where;
                ASSERT_EQ(area.before_at(2), std::string(WORD_SIZE - 2, '#')) << where;
                ASSERT_EQ(area.from(area.at + WORD_SIZE + 2), std::string(WORD_SIZE + 6, '#'));
                if (lead > 1)
                    continue;
                GuardedArea carried;
                end = put_carry_and_eight(carried.at, lead, word_of(low_eight));
                ASSERT_EQ(std::string(carried.at, end), expected) << where;
                ASSERT_EQ(carried.before_at(0), std::string(WORD_SIZE, '#')) << where;
                ASSERT_EQ(carried.from(carried.at + WORD_SIZE + 1),
                          std::string(WORD_SIZE + 7, '#'));
            }
}

// Every pair of digits at every position, with runs of nines and zeros
// around them that a carry must cross or stop in, and random digits.
TEST(DecimalSum, AddsLikeNumbers)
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
                    ASSERT_EQ(bytes_of(digits.low_eight), digits_of(sum))
                        << number_of(first) << " + " << number_of(second);
                    ASSERT_EQ(digits.carry, sum / 100000000);
                }
}

} // namespace
