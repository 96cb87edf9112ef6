// SPDX-License-Identifier: MIT
// Bare numbers: which lines are one, the digits they are held as, and the
// word tricks that make their texts, each against its byte-at-a-time form.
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

// The digits a decimal text of up to nine digits is held as: its lowest
// eight digits least significant first, and the ninth.
Digits digits_of_text(const std::string& decimal)
{
    std::uint64_t value = std::stoull(decimal);
    return {word_of(digits_of(value)), static_cast<unsigned>(value / 100000000)};
}

struct BareCase {
    std::string line;
    BareKind kind;
};

void PrintTo(const BareCase& c, std::ostream* out)
{
    *out << '"' << c.line << "\" -> " << static_cast<int>(c.kind);
}

class BareLines : public ::testing::TestWithParam<BareCase> {};

// The line in a buffer with room for all of it: its kind, and its digits
// read forwards and backwards.
TEST_P(BareLines, AreOneToNineDigitsToTheEnd)
{
    const std::string& line = GetParam().line;
    std::string buffer = line + std::string(2 + WORD_SIZE, '\0');
    BareNumber bare = bare_number(buffer.data(), buffer.size());
    ASSERT_EQ(bare.kind, GetParam().kind);
    if (bare.kind == BareKind::none)
        return;
    Digits number = digits_of_text(line);
    Digits reverse = digits_of_text(std::string(line.rbegin(), line.rend()));
    EXPECT_EQ(bytes_of(bare.number.low_eight), bytes_of(number.low_eight));
    EXPECT_EQ(bare.number.ninth, number.ninth);
    EXPECT_EQ(bytes_of(bare.reverse.low_eight), bytes_of(reverse.low_eight));
    EXPECT_EQ(bare.reverse.ninth, reverse.ninth);
    EXPECT_EQ(value_of(bare.number), std::stoll(line));
    EXPECT_EQ(value_of(bare.reverse), std::stoll(std::string(line.rbegin(), line.rend())));
}

constexpr BareKind NONE = BareKind::none;
constexpr BareKind EIGHT = BareKind::up_to_eight;
constexpr BareKind NINE = BareKind::nine_digits;

INSTANTIATE_TEST_SUITE_P(
    Table, BareLines,
    ::testing::ValuesIn(std::vector<BareCase>{
        {"0", EIGHT},         {"7", EIGHT},        {"120", EIGHT},      {"1234567", EIGHT},
        {"12345678", EIGHT},  {"00000000", EIGHT}, {"123456789", NINE}, {"987654321", NINE},
        {"000000000", NINE},  {"999999999", NINE}, {"100000009", NINE}, {"1234567890", NONE},
        {"12345678-", NONE},  {"12345678/", NONE}, {"12345678:", NONE}, {"1234567 9", NONE},
        {"123456789 ", NONE}, {"", NONE},          {"-1", NONE},        {"+1", NONE},
        {" 1", NONE},         {"1 ", NONE},        {"1-", NONE},        {"1x", NONE},
        {"/", NONE},          {":", NONE},         {"1\x80", NONE},     {"12345678\xB9", NONE}}));

// Only where the byte after the digits lies in the buffer: the ninth of a
// word, or the tenth.
TEST(BareLines, NeedTheByteAfterTheDigitsInTheBuffer)
{
    EXPECT_EQ(bare_number("1234\0\0\0", WORD_SIZE).kind, BareKind::none);
    EXPECT_EQ(bare_number("1234\0\0\0\0", WORD_SIZE + 1).kind, BareKind::up_to_eight);
    EXPECT_EQ(bare_number("12345678", WORD_SIZE + 1).kind, BareKind::up_to_eight);
    EXPECT_EQ(bare_number("123456789", BARE_DIGITS_MOST).kind, BareKind::none);
    EXPECT_EQ(bare_number("123456789", BARE_DIGITS_MOST + 1).kind, BareKind::nine_digits);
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
