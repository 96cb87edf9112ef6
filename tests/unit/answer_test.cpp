// SPDX-License-Identifier: MIT
// riravurare's answer to a line: the reverse and the sum laid out at once,
// for every kind of line, against text_to_int of the line and of its
// reversed text; and the room check at the last byte of the buffer.
#include "answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "buffer_end.h"
#include "line_reader.h"

namespace {

// The answer text_to_int gives for line: what the program must print.
std::string expected_answer(const std::string& line)
{
    std::string reversed(line.rbegin(), line.rend());
    std::int32_t forwards = text_to_int(line.c_str());
    std::int32_t backwards = text_to_int(reversed.c_str());
    return std::string(REVERSE.before) + std::to_string(backwards) + std::string(BETWEEN_NUMBERS) +
           std::to_string(wrapping_sum(forwards, backwards)) + std::string(SUM.after);
}

// The line as the reader leaves it in the program's buffer: its zero, then
// zeros to the end.
std::vector<char> line_buffer(const std::string& line)
{
    std::vector<char> buffer(LINE_BUFFER_SIZE, '\0');
    std::memcpy(buffer.data(), line.data(), line.size());
    return buffer;
}

LineNumber number_in(const std::string& line)
{
    std::vector<char> buffer = line_buffer(line);
    return read_line_number(buffer.data(), buffer.size());
}

// The longest answer: a reverse of -2147483648, and the sum of 0 and it.
const std::string LONGEST_LINE = "0 8463847412-";

// Lines of every kind: bare numbers of one to nine digits, the ones whose
// sums carry furthest or whose reverses lead with zeros; numbers of ten
// digits and more, which wrap; signs, spaces and letters around them.
std::vector<std::string> lines_of_every_kind()
{
    std::vector<std::string> lines = {"0",          "5",
                                      "120",        "007",
                                      "99999999",   "10000000",
                                      "00000001",   "999999999",
                                      "100000000",  "000000001",
                                      "500000005",  "900000001",
                                      "123456780",  "1234567890",
                                      "2147483647", "2147483648",
                                      "4294967296", "-12",
                                      "12-",        "+5",
                                      "-5",         " 12",
                                      "1 2",        "12abc",
                                      "abc12",      "abc",
                                      "",           "-0",
                                      LONGEST_LINE, std::string(127, '9'),
                                      "1\xFF",      "\t\n\v\f\r 42"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> digit('0', '9');
    for (std::size_t count = 1; count <= 12; ++count)
        for (int round = 0; round < 500; ++round) {
            std::string line;
            for (std::size_t i = 0; i < count; ++i)
                line += static_cast<char>(digit(random));
            lines.push_back(line);
        }
    return lines;
}

// Each line's answer laid out in an area with guards on both sides: the
// expected bytes, nothing written in front of it, and no scratch past
// ANSWER_ROOM. Its values and whether it is 0 agree with text_to_int.
TEST(Answer, IsTheReverseAndTheSumOfEveryKindOfLine)
{
    for (const std::string& line : lines_of_every_kind()) {
        LineNumber number = number_in(line);
        std::string expected = expected_answer(line);
        std::string reversed(line.rbegin(), line.rend());
        BothWays values = values_of(number);
        ASSERT_EQ(values.forwards, text_to_int(line.c_str())) << line;
        ASSERT_EQ(values.backwards, text_to_int(reversed.c_str())) << line;
        ASSERT_EQ(number_is_zero(number), values.forwards == 0) << line;

        std::vector<char> area(3 * ANSWER_ROOM, '#');
        char* at = area.data() + ANSWER_ROOM;
        char* end = put_reverse_and_sum(at, number);
        ASSERT_EQ(std::string(at, end), expected) << line;
        ASSERT_EQ(std::string(area.data(), at), std::string(ANSWER_ROOM, '#')) << line;
        ASSERT_EQ(std::string(at + ANSWER_ROOM, area.data() + area.size()),
                  std::string(ANSWER_ROOM, '#'))
            << line;
    }
}

TEST(Answer, LongestLineTakesAllOfTheRoom)
{
    EXPECT_EQ(expected_answer(LONGEST_LINE).size(), ANSWER_ROOM);
}

// Prints the answer to line with left bytes left in the buffer, after a
// filler. Expects the filler and the answer out, in order, and nothing
// written past the buffer.
void print_answer_with_room(const std::string& line, std::size_t left)
{
    Recorder device;
    auto guarded = output_with_room(device, left);
    print_reverse_and_sum(guarded->output, number_in(line));
    ASSERT_TRUE(guard_intact(*guarded))
        << '"' << line << "\" written past the buffer with " << left << " bytes left";
    EXPECT_EQ(finish_output(guarded->output), 0);
    EXPECT_EQ(device.written, filler(left) + expected_answer(line))
        << '"' << line << "\" with " << left << " bytes left";
}

// Laid out at once, the answer ends exactly at the buffer's last byte; one
// byte short of room, it goes message by message, with the same bytes.
// Bare numbers leave scratch past their answers: with just ANSWER_ROOM
// left, it must stay inside the buffer.
TEST(Answer, FitsTheRoomLeftToTheLastByte)
{
    for (const std::string& line :
         {LONGEST_LINE, std::string("-2147483648"), std::string("999999999"),
          std::string("99999999"), std::string("5"), std::string("120")}) {
        std::size_t length = expected_answer(line).size();
        for (std::size_t left : {length, length - 1, ANSWER_ROOM, ANSWER_ROOM - 1})
            print_answer_with_room(line, left);
    }
}

} // namespace
