// SPDX-License-Identifier: MIT
// The callers' side of the answer input's contracts, checked where a build
// keeps assertions (debug, sanitizer and fuzz builds): a call that breaks
// one stops the program at once instead of writing past a buffer. A
// release build compiles the checks away, and this file to nothing.
#include <gtest/gtest.h>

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

// The sum of a bare number's two readings takes one to eight digits: with
// none, turning the digits round would shift by the word's whole width.
TEST(ContractsDeathTest, SumBothWaysNeedsOneToEightDigits)
{
    char text[WORD_SIZE + 1];
    EXPECT_DEATH(put_sum_both_ways(text, {0, 0}), "count >= 1");
    EXPECT_DEATH(put_sum_both_ways(text, {0, WORD_SIZE + 1}), "count <= WORD_SIZE");
    EXPECT_EQ(put_sum_both_ways(text, {0, 1}), text + 1);
    EXPECT_EQ(text[0], '0');
}

#endif

} // namespace
