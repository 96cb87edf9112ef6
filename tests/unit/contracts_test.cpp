// SPDX-License-Identifier: MIT
// The callers' side of the answer input's contracts, checked where a build
// keeps assertions (debug, sanitizer and fuzz builds): a call that breaks
// one stops the program at once instead of writing past a buffer. A
// release build compiles the checks away, and this file to nothing.
#include <gtest/gtest.h>

#include <string>

#include "bare_number.h"
#include "line_reader.h"
#include "words.h"

namespace {

#ifndef NDEBUG

long nothing_to_read(void*, unsigned char*, std::size_t)
{
    return 0;
}

// A size below 1 leaves no room for the zero byte; computed as unsigned,
// the room would be the whole address space.
TEST(ContractsDeathTest, ReadAnswerNeedsRoomForTheZeroByte)
{
    static TextInput input;
    input.read = nothing_to_read;
    char buffer[1] = {'x'};
    EXPECT_DEATH(read_answer(input, buffer, 0), "size >= 1");
    EXPECT_DEATH(read_answer(input, buffer, -1), "size >= 1");
    EXPECT_EQ(read_answer(input, buffer, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
}

// A bare number's texts are laid out by its kind: of one to eight digits,
// whose sum carries at most a 1 out of its word, or of nine, whose ninth
// digits add up apart; the other kind's layout would drop or misplace
// digits. The lead in front of eight digits is at most 19.
TEST(ContractsDeathTest, BareNumberTextsOfTheirOwnKind)
{
    char area[4 * WORD_SIZE];
    char* text = area + WORD_SIZE;
    BareNumber eight = bare_number("12345678\0\0", 2 + WORD_SIZE);
    BareNumber nine = bare_number("123456789\0", 2 + WORD_SIZE);
    EXPECT_DEATH(put_sum_both_ways(text, nine), "fits_word");
    EXPECT_DEATH(put_backwards_digits(text, nine), "fits_word");
    EXPECT_DEATH(put_nine_sum_both_ways(text, eight), "has_ninth_digit");
    EXPECT_DEATH(put_nine_backwards_digits(text, eight), "has_ninth_digit");
    EXPECT_DEATH(put_sum_both_ways(text, {0, 0, 0, 0}), "fits_word");
    EXPECT_DEATH(put_led_digits(text, 20, 0), "lead <= 19");
    EXPECT_EQ(put_led_digits(text, 19, 0), text + 10);
    EXPECT_EQ(std::string(text, 10), "1900000000");
}

#endif

} // namespace
