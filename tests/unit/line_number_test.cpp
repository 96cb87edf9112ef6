// SPDX-License-Identifier: MIT
// riravurare's number of a line: which lines are bare numbers read where
// they lie in the reader's chunk, and that every line, read there or by
// read_answer, has the values text_to_int gives it and its reverse.
#include "line_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "riravurare_lines.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;

// The bytes ahead, and how bare_line_ahead reads them: as a bare number of
// this kind in a line of size bytes, or not at all.
struct AheadCase {
    std::string pending;
    std::optional<LineKind> kind;
    std::size_t size = 0;
};

void PrintTo(const AheadCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.pending);
}

class BareLinesAhead : public testing::TestWithParam<AheadCase> {};

// A line read where it lies has the values of the line before its end.
TEST_P(BareLinesAhead, AreReadWhereTheyLie)
{
    const AheadCase& c = GetParam();
    BlockAhead block(c.pending);
    LineNumber number{};
    std::size_t size = bare_line_ahead(block.ahead, number);
    ASSERT_EQ(size, c.size);
    if (!c.kind)
        return;
    EXPECT_EQ(number.kind, *c.kind);
    std::string line = c.pending.substr(0, c.pending.find_first_of("\r\n"));
    BothWays expected = expected_values(line);
    BothWays values = values_of(number);
    EXPECT_EQ(values.forwards, expected.forwards);
    EXPECT_EQ(values.backwards, expected.backwards);
    EXPECT_EQ(number_is_zero(number), expected.forwards == 0);
}

const std::string DIGITS_16 = "1234567890123456";
constexpr std::optional<LineKind> EIGHT = LineKind::up_to_eight;
constexpr std::optional<LineKind> NINE = LineKind::nine_digits;
constexpr std::optional<LineKind> OTHER = LineKind::other;
constexpr std::optional<LineKind> NOT_HERE = std::nullopt;

INSTANTIATE_TEST_SUITE_P(Bare, BareLinesAhead,
                         testing::ValuesIn(std::vector<AheadCase>{
                             {"\n", EIGHT, 1}, // no digits: 0
                             {"\r\n7\n", EIGHT, 2},
                             {"7\n", EIGHT, 2},
                             {"0\n5\n", EIGHT, 2},
                             {"120\r\n", EIGHT, 5},
                             {"12345678\n", EIGHT, 9},
                             {"00000000\r\n", EIGHT, 10},
                             {"123456789\n", NINE, 10},
                             {"000000000\n", NINE, 10},
                             {"987654321\r\n7", NINE, 11},
                             {"1234567890\n", OTHER, 11},
                             {"4294967296\n", OTHER, 11}, // wraps to 0
                             {DIGITS_16 + "\n", OTHER, 17},
                             {DIGITS_16 + "\r\n", OTHER, 18}}));

// Lines that read_answer must read: other text, a line end that is not
// pending whole, a zero byte that ends the text, more digits than two words.
INSTANTIATE_TEST_SUITE_P(Other, BareLinesAhead,
                         testing::ValuesIn(std::vector<AheadCase>{{"-1\n", NOT_HERE},
                                                                  {"+1\n", NOT_HERE},
                                                                  {" 1\n", NOT_HERE},
                                                                  {"1 \n", NOT_HERE},
                                                                  {"1a\n", NOT_HERE},
                                                                  {"1\xB9\n", NOT_HERE},
                                                                  {"12345678/\n", NOT_HERE},
                                                                  {"12345678:\n", NOT_HERE},
                                                                  {"12\r5\n", NOT_HERE},
                                                                  {"12\r\r\n", NOT_HERE},
                                                                  {"12\0\n"s, NOT_HERE},
                                                                  {DIGITS_16 + "7\n", NOT_HERE},
                                                                  {"", NOT_HERE},
                                                                  {"12", NOT_HERE},
                                                                  {"12\r", NOT_HERE},
                                                                  {"12345678", NOT_HERE},
                                                                  {"12345678\r", NOT_HERE},
                                                                  {"123456789", NOT_HERE},
                                                                  {DIGITS_16, NOT_HERE},
                                                                  {DIGITS_16 + "\r", NOT_HERE}}));

// Every kind of line, ended by LF and by CR LF, in a stream handed over in
// reads of every size around a word and of all of it at once. Each line's
// number has text_to_int's values. Once all of it has been read (with the
// first line, which meets nothing read yet), a bare number of up to sixteen
// digits, an empty line among them, is read where it lies, and the buffer
// is left alone; any other line is read into the buffer.
TEST(LineNumbers, HaveTheValuesOfTheLineAndItsReverse)
{
    const std::vector<std::string> lines = lines_of_every_kind();
    for (const char* line_end : {"\n", "\r\n"}) {
        std::string stream;
        for (const std::string& line : lines)
            stream += line + line_end;
        for (std::size_t read_size : {std::size_t{1}, WORD_SIZE - 1, WORD_SIZE, WORD_SIZE + 1,
                                      2 * WORD_SIZE, 2 * WORD_SIZE + 1, stream.size()}) {
            StreamDevice device{stream, read_size};
            auto input = std::make_unique<TextInput>(TextInput{stream_read, &device, PIPE});
            char buffer[LINE_BUFFER_SIZE];
            std::memset(buffer, '#', sizeof buffer);
            for (const std::string& line : lines) {
                buffer[0] = '#';
                LineNumber number = read_line_number(*input, buffer);
                BothWays expected = expected_values(line);
                BothWays values = values_of(number);
                ASSERT_EQ(values.forwards, expected.forwards) << '"' << line << '"';
                ASSERT_EQ(values.backwards, expected.backwards) << '"' << line << '"';
                ASSERT_EQ(number_is_zero(number), expected.forwards == 0) << '"' << line << '"';
                if (read_size < stream.size() || &line == &lines.front())
                    continue;
                bool bare = line.size() <= 2 * WORD_SIZE &&
                            line.find_first_not_of("0123456789") == std::string::npos;
                ASSERT_EQ(buffer[0] == '#', bare) << '"' << line << "\" read where it lies";
            }
        }
    }
}

} // namespace
