// SPDX-License-Identifier: MIT
// The two answer checks of the calorie entry dialogue: the quantity's form
// and its single-precision bounds, the calories' digits and true value.
#include "checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "exact_decimal.h"
#include "test_support.h"

namespace {

using exact_decimal::exact_text;
using exact_decimal::halfway_above;
using exact_decimal::nudge_last_digit;

// One row of either table: a text and the verdict it must get. The rows are brace-initialised by
// position, so swapping or inserting members means changing every row below.
struct VerdictCase {
    // Reaches the check through c_str(), so the check sees the text only up to its first zero
    // byte. Being a std::string, it can be joined from repeated() and literals to any length.
    std::string answer;
    // 1 where the answer is accepted, 0 where it is refused. It is compared for equality, so a
    // check that returned some other non-zero number for an accepted answer would fail its row.
    int verdict;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VerdictCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* out)
{
    *out << '"' << c.answer << "\" -> " << c.verdict;
}

// Holds no state; it only ties rows to a test. An instantiation runs its rows through every TEST_P
// of its fixture, so the two checks need a fixture each: with a shared one, "1.5" would also be
// put to calories_ok, which refuses a point.
class QuantityOk : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(QuantityOk, Judges)
{
    // No length is passed along, so the check has to find the end of the text by its zero byte.
    EXPECT_EQ(quantity_ok(GetParam().answer.c_str()), GetParam().verdict) << GetParam().answer;
}

// At least one digit must come first, then at most one point, with or without digits after it:
// "1." passes and ".5" does not. Most refused rows start with a number within the bounds, such as
// "1 ", "+1", "1e0" and "1.2.3". A conversion like strtod, which stops at the first character it
// can't use, would take them, so the form has to be checked over the whole text.
INSTANTIATE_TEST_SUITE_P(
    Form, QuantityOk,
    ::testing::ValuesIn(std::vector<VerdictCase>{
        VerdictCase{"", 0},        VerdictCase{"1", 1},     VerdictCase{"2", 1},
        VerdictCase{"1.", 1},      VerdictCase{"2.", 1},    VerdictCase{"1.5", 1},
        VerdictCase{"01.50", 1},   VerdictCase{"0001", 1},  VerdictCase{"2.000", 1},
        VerdictCase{".5", 0},      VerdictCase{".", 0},     VerdictCase{"1,5", 0},
        VerdictCase{" 1", 0},      VerdictCase{"1 ", 0},    VerdictCase{"1.5 ", 0},
        VerdictCase{"1. 5", 0},    VerdictCase{"+1", 0},    VerdictCase{"-1", 0},
        VerdictCase{"1e0", 0},     VerdictCase{"1.2.3", 0}, VerdictCase{"1..", 0},
        VerdictCase{"1.5\xE9", 0}, VerdictCase{"\xB9", 0},  VerdictCase{"1\t", 0}}));

// The value is rounded before it is compared with 1 and 2. Floats just above 2 lie 2^-22 apart, so
// anything up to 2 + 2^-23, about 2.000000119, becomes 2: 2.00000011 passes and 2.00000012 does
// not. Below 1 the step is 2^-24, which puts the limit at about 0.9999999702. The double tie rows
// fix the route as well: 1 - 2^-25 - 2^-54 rounds to the double 1 - 2^-25 and then to 1, while
// rounding straight to float would give 1 - 2^-24 and a refusal.
INSTANTIATE_TEST_SUITE_P(
    Bounds, QuantityOk,
    ::testing::ValuesIn(std::vector<VerdictCase>{
        VerdictCase{"0", 0}, VerdictCase{"00", 0}, VerdictCase{"0.0", 0}, VerdictCase{"0.5", 0},
        VerdictCase{"2.5", 0}, VerdictCase{"3", 0}, VerdictCase{"10", 0},
        VerdictCase{"4294967297", 0},      // 2^32 + 1: no wrap-around for quantities
        VerdictCase{repeated('9', 40), 0}, // beyond single precision, so above 2
        VerdictCase{"0.99999997", 0},      // to 1 - 2^-24
        VerdictCase{"0.99999998", 1},      // to 1
        VerdictCase{"1.99999999", 1}, VerdictCase{"2.0000001", 1}, VerdictCase{"2.00000011", 1},
        VerdictCase{"2.00000012", 0}, // to 2 + 2^-22
        VerdictCase{"2.0000002", 0},
        // The single-precision neighbours of the bounds.
        VerdictCase{exact_text(0x1.fffffep-1), 0}, VerdictCase{exact_text(0x1.000002p+0), 1},
        VerdictCase{exact_text(0x1.fffffep+0), 1}, VerdictCase{exact_text(0x1.000002p+1), 0},
        // The ties at 1 - 2^-25 and 2 + 2^-23 go to the bounds.
        VerdictCase{"0.9999999701976776123046875", 1}, VerdictCase{"2.00000011920928955078125", 1},
        // Double ties next to them go to the even double, the float tie.
        VerdictCase{"0.999999970197677556793536268742172978818416595458984375", 1},
        VerdictCase{"2.0000001192092897728258549250313080847263336181640625", 1},
        // One double further out the float rounds away from the bound.
        VerdictCase{"0.99999997019767750128238503748434595763683319091796875", 0},
        VerdictCase{"2.000000119209289994870459850062616169452667236328125", 0}}));

// 127-character answers, the longest a buffer holds, and longer texts: the
// check is right whatever the length.
INSTANTIATE_TEST_SUITE_P(
    Long, QuantityOk,
    ::testing::ValuesIn(std::vector<VerdictCase>{
        VerdictCase{"1." + repeated('0', 125), 1}, VerdictCase{repeated('0', 126) + "1", 1},
        VerdictCase{repeated('0', 126) + "2", 1}, VerdictCase{repeated('0', 126) + "3", 0},
        VerdictCase{"0." + repeated('9', 125), 1}, VerdictCase{"1" + repeated('0', 126), 0},
        VerdictCase{"2." + repeated('0', 124) + "1", 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 127, -1), 0},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 127, +1), 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.000001p+1), 127, -1), 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.000001p+1), 127, +1), 0},
        VerdictCase{repeated('0', 300) + "1.5", 1}, VerdictCase{"1." + repeated('0', 300), 1},
        VerdictCase{"0." + repeated('9', 300), 1}, VerdictCase{repeated('0', 300) + "3", 0},
        VerdictCase{"0." + repeated('0', 400) + "1", 0}, VerdictCase{"1" + repeated('0', 400), 0},
        VerdictCase{"1" + repeated('0', 400) + ".5", 0},
        // The double tie 1 - 2^-25 - 2^-54 and 2 + 2^-23 + 2^-52 decided by
        // one unit at the 128th, 129th and 300th significant digit.
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 130, -1), 0},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 130, +1), 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 131, -1), 0},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 302, -1), 0},
        VerdictCase{nudge_last_digit(halfway_above(0x1.fffffefffffffp-1), 302, +1), 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.000001p+1), 130, -1), 1},
        VerdictCase{nudge_last_digit(halfway_above(0x1.000001p+1), 130, +1), 0},
        VerdictCase{nudge_last_digit(halfway_above(0x1.000001p+1), 302, +1), 0},
        VerdictCase{repeated('0', 200) + nudge_last_digit(halfway_above(0x1.000001p+1), 200, +1),
                    0},
        VerdictCase{halfway_above(0x1.fffffefffffffp-1) + repeated('0', 300), 1}}));

// Kept apart from QuantityOk so that its rows meet calories_ok alone.
class CaloriesOk : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(CaloriesOk, Judges)
{
    // Streams the answer again after the values, so the failure message names the text that was
    // misjudged.
    EXPECT_EQ(calories_ok(GetParam().answer.c_str()), GetParam().verdict) << GetParam().answer;
}

// Only digits are allowed, and the value must lie from 1 to 2000. Leading zeros don't count,
// however many there are, so length alone can't settle an answer: 126 zeros and a 1 pass, while
// 117 zeros and 4294967297 fail. That number would wrap to 1 in 32 bits, 4294969296 to 2000, and
// 2^64 + 1 to 1 even in 64 bits, so a wider integer type would not be enough to refuse them all.
INSTANTIATE_TEST_SUITE_P(
    Table, CaloriesOk,
    ::testing::ValuesIn(std::vector<VerdictCase>{
        VerdictCase{"", 0}, VerdictCase{"0", 0}, VerdictCase{"0000", 0}, VerdictCase{"1", 1},
        VerdictCase{"100", 1}, VerdictCase{"2000", 1}, VerdictCase{"2001", 0},
        VerdictCase{"0100", 1}, VerdictCase{"00002000", 1}, VerdictCase{"02001", 0},
        VerdictCase{"10000", 0}, VerdictCase{"+5", 0}, VerdictCase{"-5", 0}, VerdictCase{" 5", 0},
        VerdictCase{"5 ", 0}, VerdictCase{"12a", 0}, VerdictCase{"1.0", 0},
        VerdictCase{"12\xE9", 0}, VerdictCase{"\xB9", 0}, VerdictCase{"2147483647", 0}, // 2^31 - 1
        VerdictCase{"2147483648", 0},                                                   // 2^31
        VerdictCase{"4294967296", 0},                                                   // 2^32
        // Judged by the true value, not the 32-bit wrap-around.
        VerdictCase{"4294967297", 0},           // 2^32 + 1
        VerdictCase{"4294969296", 0},           // 2^32 + 2000
        VerdictCase{"4294969297", 0},           // 2^32 + 2001
        VerdictCase{"18446744073709551617", 0}, // 2^64 + 1
        VerdictCase{repeated('0', 117) + "4294967297", 0}, VerdictCase{repeated('0', 126) + "1", 1},
        VerdictCase{repeated('0', 123) + "2000", 1}, VerdictCase{repeated('0', 300) + "1999", 1},
        VerdictCase{repeated('9', 127), 0}}));

} // namespace
