// SPDX-License-Identifier: MIT
// Text output over a recording device: one write per message on a console,
// whole buffers elsewhere, the "%d" placeholder, and the exit status that a
// failed write earns.
#include "text_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "buffer_end.h"
#include "test_support.h"

namespace {

// Messages as the programs print them: texts long enough in front of the
// number to be laid out in place, and one that is not.
constexpr NumberMessage REVERSE{"A szam forditottja: ", "\n"};
constexpr NumberMessage SUM{"A 2 szam osszege: ", "\n"};
constexpr NumberMessage BRACKETED{"[", "]"};
static_assert(covers_int_text(REVERSE) && covers_int_text(SUM) && !covers_int_text(BRACKETED));

// A device that records every write it is asked for, and fails each one
// from the write numbered fail_from (counted from 0) on.
struct RecordingDevice {
    std::vector<std::string> writes;
    std::size_t fail_from = std::numeric_limits<std::size_t>::max();
};

bool record_write(void* device, const char* bytes, std::size_t size)
{
    auto& recording = *static_cast<RecordingDevice*>(device);
    recording.writes.emplace_back(bytes, size);
    return recording.writes.size() <= recording.fail_from;
}

class TextOutputTest : public ::testing::Test {
  protected:
    void use(bool console, std::size_t fail_from = std::numeric_limits<std::size_t>::max())
    {
        set_console(output_, console);
        device_.fail_from = fail_from;
    }

    const std::vector<std::string>& writes() const { return device_.writes; }

    RecordingDevice device_;
    TextOutput output_{record_write, &device_}; // a pipe until use says otherwise
};

using Writes = std::vector<std::string>;

TEST_F(TextOutputTest, ConsoleWritesEachMessageBeforePrintReturns)
{
    use(CONSOLE);
    print(output_, "\tRirivurszamlalo program\n\n");
    EXPECT_EQ(writes(), Writes{"\tRirivurszamlalo program\n\n"});
    print_number(output_, REVERSE, 321);
    EXPECT_EQ(writes(), (Writes{"\tRirivurszamlalo program\n\n", "A szam forditottja: 321\n"}));
    print(output_, "Jo");
    EXPECT_EQ(writes().back(), "Jo");
    EXPECT_EQ(finish_output(output_), 0);
    EXPECT_EQ(writes().size(), 3u);
}

TEST_F(TextOutputTest, ConsoleWritesAFullBufferMessageOnce)
{
    use(CONSOLE);
    print(output_, std::string(OUTPUT_BUFFER_SIZE, 'x').c_str());
    print(output_, "y");
    EXPECT_EQ(writes(), (Writes{std::string(OUTPUT_BUFFER_SIZE, 'x'), "y"}));
}

TEST_F(TextOutputTest, PipeWritesNothingBeforeTheBufferIsFull)
{
    use(PIPE);
    std::string almost(OUTPUT_BUFFER_SIZE - 1, 'a');
    print(output_, almost.c_str());
    EXPECT_TRUE(writes().empty());
    print(output_, "b"); // fills the buffer exactly
    EXPECT_EQ(writes(), Writes{almost + "b"});
    EXPECT_EQ(finish_output(output_), 0);
    EXPECT_EQ(writes().size(), 1u); // nothing was left, so no empty write
}

// More than two buffers' worth of messages, each printed as it comes: a
// pipe gets whole buffers, in order, and the rest at finish. No message
// ends exactly at a buffer's end, so one straddles each: its first part
// fills the buffer, which goes out, and its rest starts the next.
TEST_F(TextOutputTest, PipeWritesWholeBuffersThenTheRestAtFinish)
{
    use(PIPE);
    std::string all;
    std::vector<std::size_t> message_ends;
    for (std::int32_t i = 0; all.size() < 2 * OUTPUT_BUFFER_SIZE + OUTPUT_BUFFER_SIZE / 2; ++i) {
        std::int32_t value = i * 7919; // numbers of every length
        std::size_t size = SUM.before.size() + std::to_string(value).size() + SUM.after.size();
        if ((all.size() + size) % OUTPUT_BUFFER_SIZE == 0)
            value = -1 - value; // a byte or two longer: no longer ends at the buffer's end
        print_number(output_, SUM, value);
        all += std::string(SUM.before) + std::to_string(value) + std::string(SUM.after);
        message_ends.push_back(all.size());
    }
    std::size_t full = all.size() / OUTPUT_BUFFER_SIZE;
    for (std::size_t end = OUTPUT_BUFFER_SIZE; end <= full * OUTPUT_BUFFER_SIZE;
         end += OUTPUT_BUFFER_SIZE)
        ASSERT_FALSE(std::binary_search(message_ends.begin(), message_ends.end(), end)) << end;
    ASSERT_EQ(writes().size(), full);
    EXPECT_EQ(finish_output(output_), 0);
    ASSERT_EQ(writes().size(), full + 1);
    for (std::size_t i = 0; i <= full; ++i) {
        std::string expected = all.substr(i * OUTPUT_BUFFER_SIZE, OUTPUT_BUFFER_SIZE);
        const std::string& written = writes()[i];
        auto differs =
            std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
        EXPECT_TRUE(written == expected)
            << "write " << i << " of " << written.size() << " bytes differs from byte "
            << differs.first - written.begin() << " on";
    }
}

TEST_F(TextOutputTest, FinishWithNothingPrintedWritesNothing)
{
    use(PIPE);
    EXPECT_EQ(finish_output(output_), 0);
    EXPECT_TRUE(writes().empty());
}

struct NumberCase {
    NumberMessage message;
    std::int32_t value;
    const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.expected;
}

class PrintNumber : public TextOutputTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PrintNumber, PutsTheNumberBetweenTheTexts)
{
    use(PIPE);
    print_number(output_, GetParam().message, GetParam().value);
    EXPECT_EQ(finish_output(output_), 0);
    EXPECT_EQ(writes(), Writes{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Table, PrintNumber,
                         ::testing::ValuesIn(std::vector<NumberCase>{
                             NumberCase{SUM, 444, "A 2 szam osszege: 444\n"},
                             NumberCase{REVERSE, -12, "A szam forditottja: -12\n"},
                             NumberCase{REVERSE, 0, "A szam forditottja: 0\n"},
                             NumberCase{REVERSE, INT32_MIN, "A szam forditottja: -2147483648\n"},
                             NumberCase{SUM, INT32_MAX, "A 2 szam osszege: 2147483647\n"},
                             NumberCase{BRACKETED, 0, "[0]"},
                             NumberCase{BRACKETED, INT32_MIN, "[-2147483648]"},
                             NumberCase{{"", ""}, INT32_MAX, "2147483647"}}));

class NumberAtBufferEnd : public ::testing::TestWithParam<std::int32_t> {};

// The message with every room left near its length, and the longest
// numbers: laid out in place, it ends at the buffer's last byte at most;
// one byte short of room, it goes the slow way. Either way the same bytes
// come out, and none lands past the buffer.
TEST_P(NumberAtBufferEnd, FitsOrGoesTheSlowWay)
{
    const std::string message = "A szam forditottja: " + std::to_string(GetParam()) + "\n";
    for (std::size_t left = message.size() - 2; left <= longest(REVERSE) + 1; ++left) {
        Recorder device;
        auto guarded = output_with_room(device, left);
        print_number(guarded->output, REVERSE, GetParam());
        ASSERT_TRUE(guard_intact(*guarded))
            << "written past the buffer with " << left << " bytes left";
        EXPECT_EQ(finish_output(guarded->output), 0);
        EXPECT_EQ(device.written, filler(left) + message) << left << " bytes left";
    }
}

INSTANTIATE_TEST_SUITE_P(Longest, NumberAtBufferEnd,
                         ::testing::Values(INT32_MIN, -1000000000, -999999999, INT32_MAX, 0));

TEST(MessagesAtOnce, NeverOnAConsole)
{
    TextOutput output{record_write, nullptr};
    set_console(output, CONSOLE);
    EXPECT_FALSE(takes_at_once(output, 1));
}

// On a pipe, messages wait in the buffer while they leave it short of full,
// laid out at once or printed by themselves; the one that fills it goes out
// with it.
TEST(MessagesAtOnce, WaitShortOfFull)
{
    for (std::size_t room : {std::size_t{1}, std::size_t{2}, INT_TEXT_SIZE}) {
        RecordingDevice device;
        auto output = std::make_unique<TextOutput>(TextOutput{record_write, &device});
        output->used = OUTPUT_BUFFER_SIZE - room;
        EXPECT_TRUE(takes_at_once(*output, room - 1)) << room;
        EXPECT_FALSE(takes_at_once(*output, room)) << room;
        for (std::size_t size : {room - 1, room}) {
            const std::string message(size, 'm');
            output->used = OUTPUT_BUFFER_SIZE - room;
            device.writes.clear();
            print(*output, std::string_view(message));
            EXPECT_EQ(device.writes.size(), size == room ? 1u : 0u) << room << " " << size;
        }
    }
}

// Once a write fails, the rest of the output is dropped: no write is tried
// again and the run ends with status 1.
TEST_F(TextOutputTest, PipeStopsWritingAfterAFailure)
{
    use(PIPE, 0);
    print(output_, std::string(OUTPUT_BUFFER_SIZE + 10, 'a').c_str());
    EXPECT_EQ(writes().size(), 1u);
    print(output_, std::string(OUTPUT_BUFFER_SIZE, 'b').c_str());
    print_number(output_, SUM, 7);
    EXPECT_EQ(finish_output(output_), 1);
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(TextOutputTest, PipeFailureAtFinish)
{
    use(PIPE, 0);
    print(output_, "Jo\n");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(finish_output(output_), 1);
    EXPECT_EQ(writes(), Writes{"Jo\n"});
}

TEST_F(TextOutputTest, PipeFailureOfALaterBuffer)
{
    use(PIPE, 1);
    print(output_, std::string(3 * OUTPUT_BUFFER_SIZE, 'a').c_str());
    print(output_, "tail");
    EXPECT_EQ(finish_output(output_), 1);
    EXPECT_EQ(writes().size(), 2u);
}

TEST_F(TextOutputTest, ConsoleStopsWritingAfterAFailure)
{
    use(CONSOLE, 1);
    print(output_, "one\n");
    print(output_, "two\n");
    print_number(output_, REVERSE, 3);
    print(output_, "four\n");
    EXPECT_EQ(finish_output(output_), 1);
    EXPECT_EQ(writes(), (Writes{"one\n", "two\n"}));
}

} // namespace
