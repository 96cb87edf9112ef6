// SPDX-License-Identifier: MIT
// riravurare's lines read both ways: text_to_int of the text and of its
// reverse, read a word at a time and backwards without the reversed text,
// against text_to_int itself.
#include "both_ways.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "conversions.h"
#include "test_support.h"
#include "words.h"

namespace {

struct BothWaysCase {
    std::string text;
    std::int32_t forwards;
    std::int32_t backwards;
};

void PrintTo(const BothWaysCase& c, std::ostream* out)
{
    *out << '"' << c.text << "\" -> " << c.forwards << ", " << c.backwards;
}

class TextToIntBothWays : public ::testing::TestWithParam<BothWaysCase> {};

TEST_P(TextToIntBothWays, ReadsTheLineAndItsReverse)
{
    BothWays values = text_to_int_both_ways(GetParam().text.c_str(), GetParam().text.size() + 1);
    EXPECT_EQ(values.forwards, GetParam().forwards);
    EXPECT_EQ(values.backwards, GetParam().backwards);
}

// Digits up to the end take one scan; every other line the second, backwards.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToIntBothWays,
    ::testing::ValuesIn(std::vector<BothWaysCase>{
        BothWaysCase{"123", 123, 321},
        BothWaysCase{"100", 100, 1},
        BothWaysCase{"007", 7, 700},
        BothWaysCase{"-12", -12, 21},
        BothWaysCase{"+5", 5, 5}, // a sign in front stays in front
        BothWaysCase{" \t12", 12, 21},
        BothWaysCase{"", 0, 0},
        BothWaysCase{" -", 0, 0},
        BothWaysCase{"12-", 12, -21},
        BothWaysCase{"12 ", 12, 21},   // read from the end
        BothWaysCase{"12 \t-", 12, 0}, // no white space after a sign
        BothWaysCase{"1 2", 1, 2},
        BothWaysCase{"12abc", 12, 0},
        BothWaysCase{"abc12", 0, 21},
        BothWaysCase{"-0", 0, 0},
        BothWaysCase{"5-+", 5, 0},
        BothWaysCase{"+-5", 0, 5},
        BothWaysCase{"12345678", 12345678, 87654321}, // a bare number in one word
        BothWaysCase{"00000000", 0, 0},
        BothWaysCase{"123456789", 123456789, 987654321},
        BothWaysCase{"999999999999999", -1530494977, -1530494977}, // 15 digits: two words
        BothWaysCase{"1000000000000000", -1530494976, 1},          // 16: two words and a byte
        BothWaysCase{"2147483647", INT32_MAX, -1126087180},        // 7463847412 - 2^33
        BothWaysCase{"4294967296", 0, -1662239668},                // 6927694924 - 2^33
        BothWaysCase{repeated('9', 127), -1, -1},
        BothWaysCase{"1" + repeated('0', 126), 0, 1},
        BothWaysCase{repeated('0', 126) + "1", 1, 0},
        BothWaysCase{std::string("12\0"
                                 "34",
                                 5),
                     12, 21}})); // the text ends at the zero byte

// Against text_to_int of a reversed copy, on texts made of the bytes that
// matter to the two readings.
TEST(TextToIntBothWays, AgreesWithTextToIntOfTheReversedText)
{
    std::mt19937 random(20240229);
    const std::string alphabet = "0123456789 \t-+a\xA0";
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        std::string reversed(text.rbegin(), text.rend());
        BothWays values = text_to_int_both_ways(text.c_str(), text.size() + 1);
        ASSERT_EQ(values.forwards, text_to_int(text.c_str())) << '"' << text << '"';
        ASSERT_EQ(values.backwards, text_to_int(reversed.c_str())) << '"' << text << '"';
    }
}

// Digits are read eight bytes at a time while eight lie in the buffer: every
// digit count, with each kind of text around the digits, in buffers that end
// at every offset from the text's zero on. Each buffer is a heap block of
// exactly its size, so that a sanitizer sees any read past it.
TEST(TextToIntBothWays, ReadsAsFarAsTheBufferAllowsAndNoFurther)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> digit('0', '9');
    for (std::size_t digits = 0; digits <= 20; ++digits)
        for (const char* before : {"", "-", " +"})
            for (const char* after : {"", "x", " ", "-"}) {
                std::string text = before;
                for (std::size_t i = 0; i < digits; ++i)
                    text += static_cast<char>(digit(random));
                text += after;
                std::string reversed(text.rbegin(), text.rend());
                std::int32_t forwards = text_to_int(text.c_str());
                std::int32_t backwards = text_to_int(reversed.c_str());
                for (std::size_t slack = 0; slack <= 2 * WORD_SIZE; ++slack) {
                    std::size_t size = text.size() + 1 + slack;
                    auto buffer = std::make_unique<char[]>(size);
                    std::memset(buffer.get(), '7', size); // digits after the zero are ignored
                    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
                    BothWays values = text_to_int_both_ways(buffer.get(), size);
                    ASSERT_EQ(values.forwards, forwards) << '"' << text << "\" in " << size;
                    ASSERT_EQ(values.backwards, backwards) << '"' << text << "\" in " << size;
                }
            }
}

} // namespace
