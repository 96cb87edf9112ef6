// SPDX-License-Identifier: MIT
// riravurare's answer to a line: the reverse and the sum laid out at once,
// for every kind of line, against text_to_int of the line and of its
// reversed text; and the room check at the last byte of the buffer.
#include "answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "buffer_end.h"
#include "line_reader.h"
#include "riravurare_lines.h"

namespace {

// The answer text_to_int gives for line: what the program must print.
std::string expected_answer(const std::string& line)
{
    auto [forwards, backwards] = expected_values(line);
    return std::string(REVERSE.before) + std::to_string(backwards) + std::string(BETWEEN_NUMBERS) +
           std::to_string(wrapping_sum(forwards, backwards)) + std::string(SUM.after);
}

// The numbers of line as riravurare may read it: where it lies, ended by an
// LF, when it is a bare number; and from the buffer, where read_answer
// leaves it with its zero and zeros after it.
std::vector<LineNumber> numbers_of(const std::string& line)
{
    std::vector<LineNumber> numbers;
    std::string pending = line + "\n";
    std::vector<unsigned char> ahead(std::max(pending.size() + 1, IN_PLACE_READABLE), 0);
    std::memcpy(ahead.data(), pending.data(), pending.size());
    LineNumber number{};
    if (bare_line_ahead({ahead.data(), pending.size()}, number) != 0)
        numbers.push_back(number);
    std::vector<char> buffer(LINE_BUFFER_SIZE, '\0');
    std::memcpy(buffer.data(), line.data(), line.size());
    numbers.push_back(number_of_answer(buffer.data()));
    return numbers;
}

// Each line's answer laid out in an area with guards on both sides: the
// expected bytes, nothing written in front of it, and no scratch past
// ANSWER_ROOM. Its values and whether it is 0 agree with text_to_int.
TEST(Answer, IsTheReverseAndTheSumOfEveryKindOfLine)
{
    for (const std::string& line : lines_of_every_kind())
        for (const LineNumber& number : numbers_of(line)) {
            std::vector<char> area(3 * ANSWER_ROOM, '#');
            char* at = area.data() + ANSWER_ROOM;
            char* end = put_reverse_and_sum(at, number);
            ASSERT_EQ(std::string(at, end), expected_answer(line)) << line;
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

// Prints the answer to line, read as number, with left bytes left in the
// buffer, after a filler. Expects the filler and the answer out, in order,
// and nothing written past the buffer.
void print_answer_with_room(const std::string& line, const LineNumber& number, std::size_t left)
{
    Recorder device;
    auto guarded = output_with_room(device, left);
    print_reverse_and_sum(guarded->output, number);
    ASSERT_TRUE(guard_intact(*guarded))
        << '"' << line << "\" written past the buffer with " << left << " bytes left";
    EXPECT_EQ(finish_output(guarded->output), 0);
    EXPECT_EQ(device.written, filler(left) + expected_answer(line))
        << '"' << line << "\" with " << left << " bytes left";
}

// With room for ANSWER_ROOM and a byte more, the answer is laid out at
// once, its scratch inside the buffer; with less, it goes message by
// message, and the message that fills the buffer goes out with it. The
// same bytes either way.
TEST(Answer, FitsTheRoomLeftToTheLastByte)
{
    for (const std::string& line :
         {LONGEST_LINE, std::string("-2147483648"), std::string("999999999"),
          std::string("99999999"), std::string("5"), std::string("120")}) {
        std::size_t length = expected_answer(line).size();
        for (std::size_t left : {length, length - 1, ANSWER_ROOM + 1, ANSWER_ROOM})
            for (const LineNumber& number : numbers_of(line))
                print_answer_with_room(line, number, left);
    }
}

} // namespace
