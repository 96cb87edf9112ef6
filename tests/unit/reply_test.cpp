// SPDX-License-Identifier: MIT
// riravurare's reply to a line: the reverse and the sum laid out at once,
// for every kind of line, against text_to_int of the line and of its
// reversed text; the room check at the last byte of the buffer; and
// replies printed over several buffers, against printing each message.
#include "reply.h"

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

// The reply text_to_int gives for line: what the program must print.
std::string expected_reply(const std::string& line)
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
    BlockAhead block(line + "\n");
    LineNumber number{};
    if (bare_line_ahead(block.ahead, number) != 0)
        numbers.push_back(number);
    std::vector<char> buffer(LINE_BUFFER_SIZE, '\0');
    std::memcpy(buffer.data(), line.data(), line.size());
    numbers.push_back(number_of_answer(buffer.data()));
    return numbers;
}

// Each line's reply laid out in an area with guards on both sides: the
// expected bytes, nothing written in front of it, and no scratch past
// REPLY_ROOM.
TEST(Reply, IsTheReverseAndTheSumOfEveryKindOfLine)
{
    for (const std::string& line : lines_of_every_kind())
        for (const LineNumber& number : numbers_of(line)) {
            std::vector<char> area(3 * REPLY_ROOM, '#');
            char* at = area.data() + REPLY_ROOM;
            char* end = put_reverse_and_sum(at, number);
            ASSERT_EQ(std::string(at, end), expected_reply(line)) << line;
            ASSERT_EQ(std::string(area.data(), at), std::string(REPLY_ROOM, '#')) << line;
            ASSERT_EQ(std::string(at + REPLY_ROOM, area.data() + area.size()),
                      std::string(REPLY_ROOM, '#'))
                << line;
        }
}

TEST(Reply, LongestLineTakesAllOfTheRoom)
{
    EXPECT_EQ(expected_reply(LONGEST_LINE).size(), REPLY_ROOM);
}

// Prints the reply to line, read as number, with left bytes left in the
// buffer, after a filler. Expects the filler and the reply out, in order,
// and nothing written past the buffer.
void print_reply_with_room(const std::string& line, const LineNumber& number, std::size_t left)
{
    Recorder device;
    auto guarded = output_with_room(device, left);
    print_reverse_and_sum(guarded->output, number);
    ASSERT_TRUE(guard_intact(*guarded))
        << '"' << line << "\" written past the buffer with " << left << " bytes left";
    EXPECT_EQ(finish_output(guarded->output), 0);
    EXPECT_EQ(device.written, filler(left) + expected_reply(line))
        << '"' << line << "\" with " << left << " bytes left";
}

// With room for REPLY_ROOM and a byte more, the reply is laid out at
// once, its scratch inside the buffer; with less, it goes message by
// message, and the message that fills the buffer goes out with it. The
// same bytes either way.
TEST(Reply, FitsTheRoomLeftToTheLastByte)
{
    for (const std::string& line :
         {LONGEST_LINE, std::string("-2147483648"), std::string("999999999"),
          std::string("99999999"), std::string("5"), std::string("120")}) {
        std::size_t length = expected_reply(line).size();
        for (std::size_t left : {length, length - 1, REPLY_ROOM + 1, REPLY_ROOM})
            for (const LineNumber& number : numbers_of(line))
                print_reply_with_room(line, number, left);
    }
}

// Replies printed with print_reverse_and_sum, over more than two whole
// buffers: the same bytes, in the same whole-buffer writes, as printing
// each of their two messages with print_number, and nothing written past
// the buffer. Lines of every kind, read both ways, give replies of every
// length, and one straddles each buffer's end.
TEST(Reply, PrintedAtOnceWritesWhatPrintingEachMessageWould)
{
    Recorder each_device;
    Recorder at_once_device;
    auto each = std::make_unique<TextOutput>(TextOutput{record, &each_device});
    auto at_once = std::make_unique<GuardedOutput>();
    at_once->output = TextOutput{record, &at_once_device};
    std::memset(at_once->guard, GUARD_BYTE, sizeof at_once->guard);
    const std::vector<std::string> lines = lines_of_every_kind();
    std::string all;
    std::vector<std::size_t> reply_ends;
    while (all.size() < 2 * OUTPUT_BUFFER_SIZE + OUTPUT_BUFFER_SIZE / 2)
        for (const std::string& line : lines)
            for (const LineNumber& number : numbers_of(line)) {
                auto [forwards, backwards] = expected_values(line);
                print_number(*each, REVERSE, backwards);
                print_number(*each, SUM, wrapping_sum(forwards, backwards));
                print_reverse_and_sum(at_once->output, number);
                ASSERT_TRUE(guard_intact(*at_once)) << '"' << line << "\" written past the buffer";
                all += expected_reply(line);
                reply_ends.push_back(all.size());
            }
    for (std::size_t end = OUTPUT_BUFFER_SIZE; end < all.size(); end += OUTPUT_BUFFER_SIZE)
        ASSERT_FALSE(std::binary_search(reply_ends.begin(), reply_ends.end(), end))
            << "no reply straddles the buffer's end at " << end;
    EXPECT_EQ(finish_output(*each), 0);
    EXPECT_EQ(finish_output(at_once->output), 0);
    EXPECT_EQ(each_device.written, all);
    EXPECT_TRUE(at_once_device.writes == each_device.writes)
        << at_once_device.writes.size() << " writes, " << each_device.writes.size() << " expected";
}

} // namespace
