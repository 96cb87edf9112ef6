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

// A number's text is written from a lead and eight digits: the lead in
// front of them is at most 19, a carry at most 1. A larger one would be
// written wrong, and past the scratch the layout leaves room for.
TEST(ContractsDeathTest, NumberTextsTakeTheLeadsTheyHaveRoomFor)
{
    char area[4 * WORD_SIZE];
    char* text = area + WORD_SIZE;
    EXPECT_DEATH(put_lead_and_eight(text, 20, 0), "lead <= 19");
    EXPECT_EQ(put_lead_and_eight(text, 19, 0), text + 10);
    EXPECT_EQ(std::string(text, 10), "1900000000");
    EXPECT_DEATH(put_carry_and_eight(text, 2, 0), "carry <= 1");
    EXPECT_EQ(put_carry_and_eight(text, 1, 0), text + 9);
    EXPECT_EQ(std::string(text, 9), "100000000");
}

#endif

} // namespace
