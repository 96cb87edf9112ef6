// SPDX-License-Identifier: MIT
// Decimal conversions: the fixed character classes, text_to_int's wrap-around,
// the integer text form and text_to_real's exact rounding.
#include "conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact_decimal.h"
#include "int_text.h"
#include "test_support.h"
#include "words.h"

namespace {

using exact_decimal::exact_text;
using exact_decimal::halfway_above;
using exact_decimal::nudge_last_digit;

std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The helper that builds the long texts below, checked against exact values.
TEST(ExactDecimal, WritesExactExpansions)
{
    EXPECT_EQ(exact_decimal::dyadic_text(1, -1), "0.5");
    EXPECT_EQ(exact_decimal::dyadic_text(3, 4), "48");
    EXPECT_EQ(exact_decimal::dyadic_text(12, -3), "1.5");
    EXPECT_EQ(exact_decimal::dyadic_text(1, -25), "0.0000000298023223876953125");
    EXPECT_EQ(exact_text(0.1), "0.1000000000000000055511151231257827021181583404541015625");
    EXPECT_EQ(halfway_above(1.0), "1.00000000000000011102230246251565404236316680908203125");
    EXPECT_EQ(halfway_above(0x1p70), "1180591620717411434496");
    EXPECT_EQ(nudge_last_digit("1.5", 6, +1), "1.5001");
    EXPECT_EQ(nudge_last_digit("2", 4, -1), "1.99");
    EXPECT_EQ(nudge_last_digit("9.99", 4, +1), "10.00");
    // Zero goes up to the smallest text of its length, and never below.
    EXPECT_EQ(nudge_last_digit("0", 4, +1), "0.01");
    EXPECT_EQ(nudge_last_digit("0.000", 5, +1), "0.001");
    EXPECT_THROW(nudge_last_digit("0", 4, -1), std::invalid_argument);
    EXPECT_THROW(nudge_last_digit("0.000", 5, -1), std::invalid_argument);
}

TEST(CharacterClasses, AreFixedBytesAndNoHighByteBelongsToAny)
{
    for (int byte = 0; byte < 256; ++byte) {
        auto c = static_cast<unsigned char>(byte);
        bool in_text = byte != 0;
        EXPECT_EQ(is_white_space(c), in_text && std::strchr(" \t\n\v\f\r", byte) != nullptr)
            << byte;
        EXPECT_EQ(is_decimal_digit(c), in_text && std::strchr("0123456789", byte) != nullptr)
            << byte;
        EXPECT_EQ(is_sign(c), in_text && std::strchr("+-", byte) != nullptr) << byte;
        EXPECT_EQ(is_decimal_point(c), byte == '.') << byte;
    }
}

TEST(ToInt32, ReadsThePatternAsTwosComplement)
{
    EXPECT_EQ(to_int32(0u), 0);
    EXPECT_EQ(to_int32(0x7FFFFFFFu), INT32_MAX);
    EXPECT_EQ(to_int32(0x80000000u), INT32_MIN);
    EXPECT_EQ(to_int32(0xFFFFFFFFu), -1);
}

struct IntCase {
    std::string text;
    std::int32_t expected;
};

void PrintTo(const IntCase& c, std::ostream* out)
{
    *out << '"' << c.text << "\" -> " << c.expected;
}

class TextToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToInt, Converts)
{
    EXPECT_EQ(text_to_int(GetParam().text.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextToInt,
                         ::testing::ValuesIn(std::vector<IntCase>{
                             IntCase{"", 0},
                             IntCase{"0", 0},
                             IntCase{"123", 123},
                             IntCase{"007", 7},
                             IntCase{"  -12abc", -12},
                             IntCase{"\t\n\v\f\r 42", 42}, // all six white-space bytes
                             IntCase{"+5", 5},
                             IntCase{"- 5", 0}, // no white space after the sign
                             IntCase{"-", 0},
                             IntCase{"+", 0},
                             IntCase{"--5", 0},
                             IntCase{"+-5", 0},
                             IntCase{"12 34", 12},
                             IntCase{"21-", 21},
                             IntCase{"3.99", 3},
                             IntCase{"1,5", 1},
                             IntCase{"1e3", 1},
                             IntCase{"0x1A", 0},
                             IntCase{"-0", 0},
                             IntCase{"\xA0"
                                     "5",
                                     0},          // 0xA0 is no white space
                             IntCase{"5\xB9", 5}, // 0xB9 is no digit
                             IntCase{"\x1C"
                                     "5",
                                     0}, // below tab: no white space
                             IntCase{"2147483647", INT32_MAX},
                             IntCase{"2147483648", INT32_MIN}, // 2^31 wraps
                             IntCase{"-2147483648", INT32_MIN},
                             IntCase{"-2147483649", INT32_MAX}, // -(2^31 + 1) wraps
                             IntCase{"4294967295", -1},         // 2^32 - 1
                             IntCase{"4294967296", 0},          // 2^32
                             IntCase{"4294967297", 1},          // 2^32 + 1
                             IntCase{"-4294967297", -1},
                             IntCase{"18446744073709551617", 1},         // 2^64 + 1
                             IntCase{repeated('9', 127), -1},            // 10^127 - 1
                             IntCase{repeated('1', 127), -954437177}})); // 3340530119 - 2^32

// What riravurare reads from a line: the number and the number its
// characters spell in reverse order.
struct IntTextCase {
    std::int32_t value;
    const char* expected;
};

void PrintTo(const IntTextCase& c, std::ostream* out)
{
    *out << c.value;
}

// The text int_text_at writes from start on, checked to stay within the
// INT_TEXT_SIZE - 1 bytes in front of its end that it may write.
std::string text_at(std::int32_t value)
{
    constexpr std::size_t GUARD = 4;
    char area[GUARD + 2 * INT_TEXT_SIZE + GUARD];
    std::memset(area, '#', sizeof area);
    char* start = area + GUARD + INT_TEXT_SIZE;
    char* end = int_text_at(value, start);
    EXPECT_EQ(static_cast<std::size_t>(end - start), int_text_length(value)) << value;
    char* first_written = end - (INT_TEXT_SIZE - 1);
    EXPECT_EQ(std::string(area, first_written) + std::string(end, area + sizeof area),
              std::string(sizeof area - (INT_TEXT_SIZE - 1), '#'))
        << value << " written outside its bytes";
    return std::string(start, end);
}

class IntToText : public ::testing::TestWithParam<IntTextCase> {};

TEST_P(IntToText, WritesSignAndMagnitude)
{
    char text[INT_TEXT_SIZE + 4];
    std::memset(text, '#', sizeof text);
    std::size_t length = int_to_text(GetParam().value, text);
    EXPECT_STREQ(text, GetParam().expected);
    EXPECT_EQ(length, std::strlen(GetParam().expected));
    EXPECT_EQ(text[INT_TEXT_SIZE], '#'); // INT_TEXT_SIZE is room enough
    EXPECT_EQ(int_text_length(GetParam().value), length);
    EXPECT_EQ(text_at(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntToText,
    ::testing::ValuesIn(std::vector<IntTextCase>{
        IntTextCase{0, "0"}, IntTextCase{7, "7"}, IntTextCase{-12, "-12"}, IntTextCase{10, "10"},
        IntTextCase{1234567890, "1234567890"}, // every pair differs
        IntTextCase{-1000000001, "-1000000001"}, IntTextCase{INT32_MAX, "2147483647"},
        IntTextCase{INT32_MIN, "-2147483648"}}));

// Where the digit count changes (9 and 10, 99 and 100, ...), the count is
// easiest to get wrong; the library's own formatting is the reference.
TEST(IntToText, AgreesWithTheLibraryOnEachSideOfEveryPowerOfTen)
{
    for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
        for (std::int64_t value : {power - 1, power, 1 - power, -power}) {
            char text[INT_TEXT_SIZE];
            auto value32 = static_cast<std::int32_t>(value);
            std::size_t length = int_to_text(value32, text);
            EXPECT_EQ(std::string(text, length), std::to_string(value));
            EXPECT_EQ(int_text_length(value32), length);
            EXPECT_EQ(text_at(value32), std::to_string(value));
        }
    }
}

struct RealCase {
    std::string text;
    double expected;
};

void PrintTo(const RealCase& c, std::ostream* out)
{
    *out << '"' << c.text << "\" -> " << std::hexfloat << c.expected;
}

class TextToReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(TextToReal, GivesTheNearestDouble)
{
    double value = text_to_real(GetParam().text.c_str());
    EXPECT_EQ(bits_of(value), bits_of(GetParam().expected))
        << GetParam().text << "\n  got " << std::hexfloat << value << ", want "
        << GetParam().expected;
}

INSTANTIATE_TEST_SUITE_P(
    Plain, TextToReal,
    ::testing::ValuesIn(std::vector<RealCase>{
        RealCase{"1", 1.0}, RealCase{"1.5", 1.5}, RealCase{"2.", 2.0},
        RealCase{"000123.4500", 0x1.edccccccccccdp+6}, RealCase{"0.1", 0x1.999999999999ap-4},
        RealCase{"0", 0.0}, RealCase{"0.000", 0.0}, RealCase{"1.", 1.0}, RealCase{"0001", 1.0},
        RealCase{"1" + repeated('0', 126), 0x1.7a2ecc414a03fp+418}, // 10^126
        RealCase{repeated('0', 126) + "1", 1.0}, RealCase{"1." + repeated('0', 125), 1.0},
        RealCase{"0." + repeated('0', 124) + "1", 0x1.b13ac9aaf4c0fp-416}, // 10^-125
        RealCase{repeated('9', 40), 0x1.d6329f1c35ca5p+132},               // the double of 10^40
        RealCase{repeated('9', 127), 0x1.d8ba7f519c84fp+421},
        RealCase{"123456789012345", 123456789012345.0},         // 15 digits
        RealCase{"1234567890123456789", 0x1.12210f47de981p+60}, // 19 digits
        RealCase{"10000000000000000000000", 1e22}, RealCase{"100000000000000000000000", 1e23}}));

// Exact halfway points between adjacent doubles go to the even neighbour,
// whichever way that is; one unit of a far digit either side decides.
INSTANTIATE_TEST_SUITE_P(
    Halfway, TextToReal,
    ::testing::ValuesIn(std::vector<RealCase>{
        RealCase{"9007199254740993", 0x1p53},               // 2^53 + 1: down to even
        RealCase{"9007199254740995", 0x1.0000000000002p53}, // 2^53 + 3: up
        RealCase{"9007199254740993.000000000000000000000000000001", 0x1.0000000000001p53},
        RealCase{"9007199254740992.999999999999999999999999999999", 0x1p53},
        RealCase{"1180591620717411434496", 0x1p70},               // 2^70 + 2^17: down
        RealCase{"1180591620717411696640", 0x1.0000000000002p70}, // up
        RealCase{halfway_above(1.0), 1.0},                        // 1 + 2^-53
        RealCase{halfway_above(0x1.0000000000001p0), 0x1.0000000000002p0},
        RealCase{nudge_last_digit(halfway_above(1.0), 127, +1), 0x1.0000000000001p0},
        RealCase{nudge_last_digit(halfway_above(1.0), 127, -1), 1.0},
        RealCase{nudge_last_digit(halfway_above(0x1.0000000000001p0), 127, -1),
                 0x1.0000000000001p0},
        RealCase{halfway_above(0x1.fffffffffffffp-1), 1.0}, // 1 - 2^-54: up
        RealCase{nudge_last_digit(halfway_above(0x1.fffffffffffffp-1), 127, -1),
                 0x1.fffffffffffffp-1},
        RealCase{halfway_above(0x1.6789abcdef012p-70), 0x1.6789abcdef012p-70},
        RealCase{nudge_last_digit(halfway_above(0x1.6789abcdef012p-70), 127, +1),
                 0x1.6789abcdef013p-70},
        RealCase{halfway_above(0x1.23456789abcdfp+300), 0x1.23456789abce0p+300},
        RealCase{nudge_last_digit(halfway_above(0x1.23456789abcdfp+300), 127, -1),
                 0x1.23456789abcdfp+300}}));

// Short texts whose product or quotient of exact operands lies so near a tie
// that rounding it twice, to a 64-bit mantissa and then to 53 bits as the x87
// unit does, lands one unit off.
INSTANTIATE_TEST_SUITE_P(DoubleRounding, TextToReal,
                         ::testing::ValuesIn(std::vector<RealCase>{
                             RealCase{"6.86912528", 0x1.b79fbfa36e849p+2},
                             RealCase{"0.3414576", 0x1.5da70fa3e1f1fp-2}}));

// Long fractions next to the quantity bounds, whose verdicts hang on the last
// bit: 1 - 2^-25 - 2^-54 and 2 + 2^-23 + 2^-52 are ties that go to the even
// doubles 1 - 2^-25 and 2 + 2^-23.
INSTANTIATE_TEST_SUITE_P(
    NearQuantityBounds, TextToReal,
    ::testing::ValuesIn(std::vector<RealCase>{
        RealCase{"0.9999999701976776123046875", 0x1.ffffffp-1}, // 1 - 2^-25
        RealCase{"2.00000011920928955078125", 0x1.000001p+1},   // 2 + 2^-23
        RealCase{"0.999999970197677556793536268742172978818416595458984375", 0x1.ffffffp-1},
        RealCase{"2.0000001192092897728258549250313080847263336181640625", 0x1.000001p+1},
        RealCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 127, -1),
                 0x1.fffffefffffffp-1},
        RealCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 127, +1), 0x1.ffffffp-1},
        RealCase{nudge_last_digit(halfway_above(0x1.000001p+1), 127, -1), 0x1.000001p+1},
        RealCase{nudge_last_digit(halfway_above(0x1.000001p+1), 127, +1), 0x1.0000010000001p+1},
        RealCase{"0.99999997019767750128238503748434595763683319091796875",
                 0x1.fffffefffffffp-1}, // 1 - 2^-25 - 2^-53
        RealCase{"2.000000119209289994870459850062616169452667236328125",
                 0x1.0000010000001p+1}})); // 2 + 2^-23 + 2^-51

// Texts biased towards the hard cases: long digit runs, and halfway points
// between doubles taken exactly, cut short, or one unit of their last digit
// away.
class QuantityTexts {
  public:
    explicit QuantityTexts(std::uint64_t seed) : random_(seed) {}

    std::string next()
    {
        for (;;) {
            std::string text = draw();
            if (!text.empty() && text.size() <= 127 && text[0] != '.')
                return text;
        }
    }

  private:
    std::string draw()
    {
        switch (below(4)) {
        case 0:
            return digit_run();
        case 1:
            return halfway_above(random_double());
        case 2: {
            std::string halfway = halfway_above(random_double());
            std::size_t length =
                halfway.size() + below(128 - std::min<std::size_t>(halfway.size(), 127));
            return nudge_last_digit(halfway, length, below(2) == 0 ? +1 : -1);
        }
        default: {
            std::string halfway = halfway_above(random_double());
            return halfway.substr(0, 1 + below(halfway.size()));
        }
        }
    }

    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }

    std::string digit_run()
    {
        std::size_t length = below(2) == 0 ? 1 + below(127) : 100 + below(28);
        std::string text(length, '0');
        std::size_t zeros = below(3) == 0 ? below(length) : 0;
        for (std::size_t i = zeros; i < length; ++i)
            text[i] = static_cast<char>('0' + below(10));
        if (length > 1 && below(4) != 0)
            text[1 + below(length - 1)] = '.';
        return text;
    }

    // A positive normal double whose halfway points fit in 127 characters,
    // often between 1 and 2^64, where 19 digits are not enough.
    double random_double()
    {
        int exponent =
            below(2) == 0 ? static_cast<int>(below(64)) : static_cast<int>(below(470)) - 70;
        auto fraction = static_cast<double>(random_() >> 12) * 0x1p-52;
        return std::ldexp(1.0 + fraction, exponent);
    }

    std::mt19937_64 random_;
};

// glibc's strtod is correctly rounded, ties to even, in the C locale.
TEST(TextToRealRandom, MatchesCorrectlyRoundedStrtod)
{
    std::setlocale(LC_NUMERIC, "C");
    QuantityTexts texts(20240611);
    int failures = 0;
    for (int i = 0; i < 100000 && failures < 10; ++i) {
        std::string text = texts.next();
        char* end = nullptr;
        double expected = std::strtod(text.c_str(), &end);
        ASSERT_EQ(*end, '\0') << text;
        double value = text_to_real(text.c_str());
        if (bits_of(value) != bits_of(expected)) {
            ++failures;
            ADD_FAILURE() << text << "\n  got " << std::hexfloat << value << ", want " << expected;
        }
    }
}

} // namespace
