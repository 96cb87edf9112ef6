// SPDX-License-Identifier: MIT
// riravurare fed whole sessions from a file, a pipe, and a pipe written
// piece by piece. Each row is one session with the exact output expected.
// A row whose input should end the program is followed by a line that the
// program must never read.
#include <string>
#include <utility>
#include <vector>

#include "programs.h"

namespace {

using namespace std::string_literals;

// The reverse of a line of 127 ones is the same ones, -954437177 modulo
// 2^32, and the sum is twice that. A longer line of ones gives the same first
// pass, since an answer holds at most 127 characters.
const char* const ONES = "-954437177";
const char* const TWICE_ONES = "-1908874354";

// Returns a line with every byte value once, LF and Ctrl-Z aside. The first
// pass's 127 characters are 1, bytes from 0xFF downwards, then 2. The second
// pass's 127 are 3, the remaining bytes down to 0x01, 4, and the zero byte.
// The digits at the ends of each pass show where its text begins and ends.
// A Ctrl-Z follows and ends the input, so the line after it never arrives.
std::string every_byte_line()
{
    std::string rest;
    for (int b = 0xFF; b >= 0x01; --b)
        if (b != '\n' && b != 0x1A && (b < '1' || b > '4'))
            rest += static_cast<char>(b);
    return "1" + rest.substr(0, 125) + "2" + "3" + rest.substr(125) + "4" + "\0"s + "\x1a" + "5\n";
}

const Row ROWS[] = {
    {"Transcript",
     {"123\n0\n"},
     "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n"
     "A szam forditottja: 321\nA 2 szam osszege: 444\n"
     "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n"
     "A szam forditottja: 0\nA 2 szam osszege: 0\n"},
    {"TrailingZerosLead", {"100\n"}, passes({{"1", "101"}, {"0", "0"}})},
    {"MiddleZero", {"120\n"}, passes({{"21", "141"}, {"0", "0"}})},
    {"LeadingZerosTrail", {"007\n"}, passes({{"700", "707"}, {"0", "0"}})},
    {"EightDigits", {"12345678\n"}, passes({{"87654321", "99999999"}, {"0", "0"}})},
    {"EightNinesSumToNine", {"99999999\n"}, passes({{"99999999", "199999998"}, {"0", "0"}})},
    {"EightDigitsZerosLead", {"10000000\n"}, passes({{"1", "10000001"}, {"0", "0"}})},
    {"EightZerosEnd", {"00000000\n7\n"}, passes({{"0", "0"}})},
    {"NineDigits", {"123456789\n"}, passes({{"987654321", "1111111110"}, {"0", "0"}})},
    {"NineNinesSumToTen", {"999999999\n"}, passes({{"999999999", "1999999998"}, {"0", "0"}})},
    {"NineDigitsZerosLead", {"100000000\n"}, passes({{"1", "100000001"}, {"0", "0"}})},
    {"NineDigitsZerosTrail", {"000000012\n"}, passes({{"210000000", "210000012"}, {"0", "0"}})},
    {"NineZerosEnd", {"000000000\n7\n"}, passes({{"0", "0"}})},
    {"MinusInFront", {"-12\n"}, passes({{"21", "9"}, {"0", "0"}})},
    {"MinusBehind", {"12-\n"}, passes({{"-21", "-9"}, {"0", "0"}})},
    {"PlusInFront", {"+5\n"}, passes({{"5", "10"}, {"0", "0"}})},
    {"SumZeroGoesOn", {"-5\n"}, passes({{"5", "0"}, {"0", "0"}})},
    {"SpaceInFront", {" 12\n"}, passes({{"21", "33"}, {"0", "0"}})},
    {"AllWhiteSpaceInFront", {" \t\v\f\r12\n"}, passes({{"21", "33"}, {"0", "0"}})},
    {"SpaceInside", {"1 2\n"}, passes({{"2", "3"}, {"0", "0"}})},
    {"LetterBehind", {"12abc\n"}, passes({{"0", "12"}, {"0", "0"}})},
    {"LetterInFrontEnds", {"abc12\n7\n"}, passes({{"21", "21"}})},
    {"LettersEnd", {"abc\n7\n"}, passes({{"0", "0"}})},
    {"ZeroEnds", {"0\n7\n"}, passes({{"0", "0"}})},
    {"MinusZeroEnds", {"-0\n7\n"}, passes({{"0", "0"}})},
    {"EmptyLineEnds", {"\n7\n"}, passes({{"0", "0"}})},
    {"EmptyInput", {""}, passes({{"0", "0"}})},
    {"LargestInt", {"2147483647\n"}, passes({{"-1126087180", "1021396467"}, {"0", "0"}})},
    {"TwoPow31Wraps", {"2147483648\n"}, passes({{"-126087180", "2021396468"}, {"0", "0"}})},
    {"TwoPow32WrapsToZeroEnds", {"4294967296\n7\n"}, passes({{"-1662239668", "-1662239668"}})},
    {"Nines127", {repeated('9', 127) + "\n"}, passes({{"-1", "-2"}, {"0", "0"}})},
    {"OneThenZeros127Ends", {"1" + repeated('0', 126) + "\n7\n"}, passes({{"1", "1"}})},
    {"ZerosThenOne127", {repeated('0', 126) + "1\n"}, passes({{"0", "1"}, {"0", "0"}})},
    {"SeveralLines", {"345\n6\n"}, passes({{"543", "888"}, {"6", "12"}, {"0", "0"}})},
    {"Exactly127TakesItsLineFeed",
     {repeated('1', 127) + "\n5\n"},
     passes({{ONES, TWICE_ONES}, {"5", "10"}, {"0", "0"}})},
    {"Line128SpillsOne",
     {repeated('1', 127) + "9\n"},
     passes({{ONES, TWICE_ONES}, {"9", "18"}, {"0", "0"}})},
    {"Line130SpillsThree",
     {repeated('1', 130) + "\n"},
     passes({{ONES, TWICE_ONES}, {"111", "222"}, {"0", "0"}})},
    {"Line300InThreePasses",
     {repeated('2', 127) + repeated('3', 127) + repeated('4', 46) + "\n"},
     passes({{"-1908874354", "477218588"},
             {"1431655765", "-1431655766"},
             {"477218588", "954437176"},
             {"0", "0"}})},
    {"SpillThatConvertsToZeroEnds",
     {repeated('1', 127) + "0\n7\n"},
     passes({{ONES, TWICE_ONES}, {"0", "0"}})},
    {"CrLfLines", {"123\r\n-5\r\n0\r\n7\r\n"}, passes({{"321", "444"}, {"5", "0"}, {"0", "0"}})},
    {"CrLfAfter127",
     {repeated('1', 127) + "\r\n5\n"},
     passes({{ONES, TWICE_ONES}, {"5", "10"}, {"0", "0"}})},
    {"CrLfAfter127SplitAcrossWrites",
     {repeated('1', 127) + "\r", "\n5\n"},
     passes({{ONES, TWICE_ONES}, {"5", "10"}, {"0", "0"}})},
    {"CrCrLfAfter126",
     {repeated('1', 126) + "\r\r\n5\n"},
     passes({{ONES, TWICE_ONES}, {"5", "10"}, {"0", "0"}})},
    {"CrLfSplitAcrossWrites", {"12\r", "\n5\n"}, passes({{"21", "33"}, {"5", "10"}, {"0", "0"}})},
    {"CrEndingAWriteWithoutLf", {"12\r", "34\n"}, passes({{"43", "55"}, {"0", "0"}})},
    {"LoneCrIsACharacter", {"1\r5\n"}, passes({{"5", "6"}, {"0", "0"}})},
    {"CrThenEndOfInput", {"12\r"}, passes({{"21", "33"}, {"0", "0"}})},
    {"EndMidLine", {"12"}, passes({{"21", "33"}, {"0", "0"}})},
    {"CtrlZEndsForGood",
     {"12\n\x1a"
      "5\n"},
     passes({{"21", "33"}, {"0", "0"}})},
    {"CtrlZMidLine",
     {"12\x1a"
      "34\n5\n"},
     passes({{"21", "33"}, {"0", "0"}})},
    {"CtrlZWriteAloneInsideALine",
     {"12\n3", "\x1a", "4\n5\n"},
     passes({{"21", "33"}, {"3", "6"}, {"0", "0"}})},
    {"CtrlZInALaterWrite",
     {"12\n34",
      "\x1a"
      "56\n",
      "7\n"},
     passes({{"21", "33"}, {"43", "77"}, {"0", "0"}})},
    {"ZeroByteEndsTheText",
     {"12\0"s
      "34\n"},
     passes({{"21", "33"}, {"0", "0"}})},
    {"ByteFfIsNoEnd",
     {"9\xff"
      "9\n"},
     passes({{"9", "18"}, {"0", "0"}})},
    {"ByteA0IsNoWhiteSpace",
     {"\xa0"
      "5\n7\n"},
     passes({{"5", "5"}})},
    {"HighByteIsNoDigit", {"5\xb9\n"}, passes({{"0", "5"}, {"0", "0"}})},
    {"EveryByteValue", {every_byte_line()}, passes({{"2", "3"}, {"4", "7"}, {"0", "0"}})},
};

class RiravurareRows : public testing::TestWithParam<RowCase> {};

TEST_P(RiravurareRows, PrintsExactly)
{
    const auto& [row, channel] = GetParam();
    check_row(Program::riravurare, row, channel);
}

INSTANTIATE_TEST_SUITE_P(Rows, RiravurareRows,
                         testing::Combine(testing::ValuesIn(ROWS), testing::ValuesIn(ROW_CHANNELS)),
                         row_case_name);

// Enough passes to fill the output buffer many times over, so that messages
// straddle its edges. Output goes to a pipe and to a regular file.
class RiravurareLongSession : public testing::TestWithParam<Output> {};

TEST_P(RiravurareLongSession, EveryPassPrinted)
{
    Script session = numbers_session(30000);
    Outcome outcome = run(run_of(Program::riravurare, Input::pipe, GetParam(), {session.input}));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output_size, as_written(session.output).size());
    EXPECT_TRUE(outcome.output == as_written(session.output)) << "the output differs";
    EXPECT_EQ(outcome.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Output, RiravurareLongSession, testing::Values(Output::pipe, Output::file),
                         [](const auto& info) {
                             return std::string(info.param == Output::pipe ? "To_Pipe" : "To_File");
                         });

} // namespace
