// SPDX-License-Identifier: MIT
// ririvur fed whole dialogues from a file, a pipe, and a pipe written piece
// by piece. Each row is one dialogue with the exact output expected. Rows
// may put input after the last answer that must stay unread, so that a
// reader that takes too much or too little changes the verdicts.
#include <string>
#include <vector>

#include "programs.h"

namespace {

using namespace std::string_literals;

// with_quantity returns a whole dialogue's input around the quantity given;
// with_calories, around the calories given.
std::string with_quantity(const std::string& quantity)
{
    // The calories stay at 100, which is accepted, so each row built here expects JO as its second
    // verdict and only the first one varies. Keep a quantity within 127 characters, as "1." with
    // 125 zeros just does. The rest of a longer one would be read as the calories answer, and the
    // second verdict would then no longer be independent of the quantity.
    return "alma\n" + quantity + "\n100\n";
}
std::string with_calories(const std::string& calories)
{
    // 1.5 lies inside the range and has an exact binary form, so no rounding can touch the first
    // verdict: each row built here expects JO there and only the calories decide the second. The
    // limit of 127 characters holds here too. Past it, the surplus digits stay unread and a number
    // is judged by its front part alone.
    return "alma\n1.5\n" + calories + "\n";
}

// Each byte value except LF and Ctrl-Z, in two lines of 127 characters:
// 0x00 to 0x80, then 0x81 to 0xFF.
std::string low_bytes_line()
{
    std::string line;
    // The range holds 129 values and the two skipped ones leave 127, the longest answer taken as
    // one line. LF would end the line early, and Ctrl-Z would end the input, as the CtrlZ rows
    // expect. CR can stay because 0x0E follows it, so it never forms a CR LF pair.
    for (int b = 0x00; b <= 0x80; ++b)
        if (b != '\n' && b != 0x1A)
            line += static_cast<char>(b);
    // The line feed must be consumed along with the 127 characters before it. Were it left behind,
    // the quantity would be read as empty and the high bytes would become the calories, giving
    // NEM_JO for the second verdict where the row expects JO.
    return line + "\n";
}
std::string high_bytes_line()
{
    std::string line;
    // The counter is an int because a char could not count past 0xFF and the loop would not end.
    // 0x81 to 0xFF is 127 values, again a full line.
    for (int b = 0x81; b <= 0xFF; ++b)
        line += static_cast<char>(b);
    // This line answers the quantity and is rejected. The 7 after it is then the calories answer
    // and is accepted, while the 5 stays unread.
    return line + "\n";
}

// The quantity rows near 1 and 2 pin down rounding to double and then to float. The midpoint
// between 1 and the float below it is 0.9999999701976776123046875, and the tie goes to 1. A text
// ending in 749 instead of 75 is below that midpoint, but the nearest double is the midpoint
// itself, so it also becomes 1 and is accepted. 0.9999999701976775 reaches a lower double, hence a
// float below 1, and is rejected. Reading straight into a float would fail the RoundsTwice rows.
// Where a literal holds \0, the s suffix keeps the bytes after it. Literals split after \x1a stop
// the escape from swallowing a following digit.
const Row ROWS[] = {
    {"Transcript",
     {"alma\n1.5\n52\n"},
     "\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n"
     "Adja meg a mennyiseget [1-2], tort is:\nJo\n"
     "Adja 100g-jaban mennyi kaloria van: [1-2000]\nJo"},
    {"TranscriptBothRejected",
     {"alma\n3\n2001\n"},
     "\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n"
     "Adja meg a mennyiseget [1-2], tort is:\nNem jo\n"
     "Adja 100g-jaban mennyi kaloria van: [1-2000]\nNem jo"},
    {"QuantityOneCaloriesTooMany", {"kenyer\n1\n2001\n"}, dialogue(JO, NEM_JO)},
    {"QuantityRejectedStillAsksCalories", {"x\n3\n100\n"}, dialogue(NEM_JO, JO)},
    {"EmptyFoodName", {"\n2\n2000\n"}, dialogue(JO, JO)},
    {"EmptyInput", {""}, dialogue(NEM_JO, NEM_JO)},
    {"FoodOnly", {"alma"}, dialogue(NEM_JO, NEM_JO)},
    {"EndMidQuantity", {"alma\n1.5"}, dialogue(JO, NEM_JO)},
    {"LastLineWithoutLf", {"alma\n1.5\n52"}, dialogue(JO, JO)},

    {"QuantityLowerBound", {with_quantity("1")}, dialogue(JO, JO)},
    {"QuantityUpperBound", {with_quantity("2")}, dialogue(JO, JO)},
    {"QuantityZero", {with_quantity("0")}, dialogue(NEM_JO, JO)},
    {"QuantityZeroPointZero", {with_quantity("0.0")}, dialogue(NEM_JO, JO)},
    {"QuantityWholeAbove", {with_quantity("3")}, dialogue(NEM_JO, JO)},
    {"QuantityFinalPoint", {with_quantity("2.")}, dialogue(JO, JO)},
    {"QuantityZerosBothEnds", {with_quantity("01.50")}, dialogue(JO, JO)},
    {"QuantityTwoPointZeros", {with_quantity("2.0000000")}, dialogue(JO, JO)},
    {"QuantityTwoAndHalf", {with_quantity("2.5")}, dialogue(NEM_JO, JO)},
    {"QuantityHalf", {with_quantity("0.5")}, dialogue(NEM_JO, JO)},
    {"QuantityPointFirst", {with_quantity(".5")}, dialogue(NEM_JO, JO)},
    {"QuantityPointAlone", {with_quantity(".")}, dialogue(NEM_JO, JO)},
    {"QuantityComma", {with_quantity("1,5")}, dialogue(NEM_JO, JO)},
    {"QuantitySpaceInFront", {with_quantity(" 1")}, dialogue(NEM_JO, JO)},
    {"QuantitySpaceBehind", {with_quantity("1.5 ")}, dialogue(NEM_JO, JO)},
    {"QuantityPlus", {with_quantity("+1")}, dialogue(NEM_JO, JO)},
    {"QuantityMinus", {with_quantity("-1")}, dialogue(NEM_JO, JO)},
    {"QuantityExponent", {with_quantity("1e0")}, dialogue(NEM_JO, JO)},
    {"QuantityTwoPoints", {with_quantity("1.2.3")}, dialogue(NEM_JO, JO)},
    {"QuantityHighByte", {with_quantity("1.5\xe9")}, dialogue(NEM_JO, JO)},
    {"QuantityNoWrap", {with_quantity("4294967297")}, dialogue(NEM_JO, JO)},
    {"QuantityBeyondFloat", {with_quantity(repeated('9', 40))}, dialogue(NEM_JO, JO)},
    {"QuantityOnePoint125Zeros", {with_quantity("1." + repeated('0', 125))}, dialogue(JO, JO)},
    {"Quantity126ZerosThenOne", {with_quantity(repeated('0', 126) + "1")}, dialogue(JO, JO)},
    {"QuantityFloatBelowOne", {with_quantity("0.99999997")}, dialogue(NEM_JO, JO)},
    {"QuantityRoundsUpToOne", {with_quantity("0.99999998")}, dialogue(JO, JO)},
    {"QuantityDoubleBelowTieAtOne", {with_quantity("0.9999999701976775")}, dialogue(NEM_JO, JO)},
    {"QuantityTieAtOne", {with_quantity("0.9999999701976776123046875")}, dialogue(JO, JO)},
    {"QuantityJustBelowTieRoundsTwice",
     {with_quantity("0.99999997019767761230468749")},
     dialogue(JO, JO)},
    {"QuantityRoundsDownToTwo", {with_quantity("1.99999999")}, dialogue(JO, JO)},
    {"QuantityAboveTwoRoundsToTwo", {with_quantity("2.00000011")}, dialogue(JO, JO)},
    {"QuantityFloatAboveTwo", {with_quantity("2.00000012")}, dialogue(NEM_JO, JO)},
    {"QuantityTieAtTwo", {with_quantity("2.00000011920928955078125")}, dialogue(JO, JO)},
    {"QuantityJustAboveTieRoundsTwice",
     {with_quantity("2.00000011920928955078126")},
     dialogue(JO, JO)},
    {"QuantityDoubleAboveTieAtTwo", {with_quantity("2.00000011920929")}, dialogue(NEM_JO, JO)},

    {"CaloriesEmpty", {with_calories("")}, dialogue(JO, NEM_JO)},
    {"CaloriesZeros", {with_calories("0000")}, dialogue(JO, NEM_JO)},
    {"CaloriesLowerBound", {with_calories("1")}, dialogue(JO, JO)},
    {"CaloriesUpperBound", {with_calories("2000")}, dialogue(JO, JO)},
    {"CaloriesAbove", {with_calories("2001")}, dialogue(JO, NEM_JO)},
    {"CaloriesLeadingZero", {with_calories("0100")}, dialogue(JO, JO)},
    {"CaloriesLeadingZerosAtBound", {with_calories("00002000")}, dialogue(JO, JO)},
    {"CaloriesLeadingZeroAbove", {with_calories("02001")}, dialogue(JO, NEM_JO)},
    {"CaloriesPlus", {with_calories("+5")}, dialogue(JO, NEM_JO)},
    {"CaloriesMinus", {with_calories("-5")}, dialogue(JO, NEM_JO)},
    {"CaloriesSpaceInFront", {with_calories(" 5")}, dialogue(JO, NEM_JO)},
    {"CaloriesSpaceBehind", {with_calories("5 ")}, dialogue(JO, NEM_JO)},
    {"CaloriesLetter", {with_calories("12a")}, dialogue(JO, NEM_JO)},
    {"CaloriesPoint", {with_calories("1.0")}, dialogue(JO, NEM_JO)},
    {"CaloriesHighByte", {with_calories("12\xe9")}, dialogue(JO, NEM_JO)},
    {"CaloriesLargestInt", {with_calories("2147483647")}, dialogue(JO, NEM_JO)},
    {"CaloriesTwoPow31", {with_calories("2147483648")}, dialogue(JO, NEM_JO)},
    {"CaloriesTwoPow32", {with_calories("4294967296")}, dialogue(JO, NEM_JO)},
    // Judged by their true values, whatever they would wrap to in 32 bits.
    {"CaloriesTwoPow32Plus1", {with_calories("4294967297")}, dialogue(JO, NEM_JO)},
    {"CaloriesTwoPow32Plus2000", {with_calories("4294969296")}, dialogue(JO, NEM_JO)},
    {"CaloriesTwoPow64Plus1", {with_calories("18446744073709551617")}, dialogue(JO, NEM_JO)},
    {"Calories126ZerosThenOne", {with_calories(repeated('0', 126) + "1")}, dialogue(JO, JO)},
    {"Calories123ZerosThen2000", {with_calories(repeated('0', 123) + "2000")}, dialogue(JO, JO)},
    {"Calories127Nines", {with_calories(repeated('9', 127))}, dialogue(JO, NEM_JO)},

    {"Food127TakesItsLineFeed", {repeated('a', 127) + "\n1.5\n52\n"}, dialogue(JO, JO)},
    {"Food130SpillsIntoQuantity", {repeated('a', 127) + "1.5\n52\n"}, dialogue(JO, JO)},
    {"QuantitySpillsIntoCalories",
     {"alma\n" + repeated('1', 127) + "7\n52\n"},
     dialogue(NEM_JO, JO)},
    {"OverlongCaloriesRestUnread",
     {"alma\n1\n" + repeated('0', 126) + "10000\n"},
     dialogue(JO, JO)},
    {"Food127CrLf", {repeated('a', 127) + "\r\n1.5\n52\n"}, dialogue(JO, JO)},
    {"Food127CrLfSplitAcrossWrites", {repeated('a', 127) + "\r", "\n1.5\n52\n"}, dialogue(JO, JO)},
    {"CrLfLines", {"alma\r\n1.5\r\n52\r\n"}, dialogue(JO, JO)},
    {"CrLfSplitInsideAnswers", {"alma\r", "\n1.5\r", "\n52\r", "\n"}, dialogue(JO, JO)},
    {"EmptyQuantityByCrLf", {"alma\n\r\n52\n"}, dialogue(NEM_JO, JO)},
    {"LoneCrInQuantity", {"alma\n1\r5\n1\n"}, dialogue(NEM_JO, JO)},
    {"CrCrLfKeepsOneCr", {"alma\n1.5\r\r\n52\n"}, dialogue(NEM_JO, JO)},
    {"CrCrLfSplitAfterFirstCr", {"alma\n1.5\r", "\r\n52\n"}, dialogue(NEM_JO, JO)},
    {"CrCrLfSplitBeforeLf", {"alma\n1.5\r\r", "\n52\n"}, dialogue(NEM_JO, JO)},
    {"CrEndingAWriteWithoutLf", {"alma\n1.5\r", "52\n"}, dialogue(NEM_JO, NEM_JO)},
    {"CrThenEndOfInput", {"alma\n1.5\r"}, dialogue(NEM_JO, NEM_JO)},
    {"CrLfCalories", {"alma\n1\n52\r\n"}, dialogue(JO, JO)},
    {"CtrlZInQuantity", {"alma\n1.5\x1a\n52\n"}, dialogue(JO, NEM_JO)},
    {"CtrlZAfterFood",
     {"alma\x1a"
      "1.5\n52\n"},
     dialogue(NEM_JO, NEM_JO)},
    {"CtrlZWriteAloneBeforeQuantity", {"alma\n", "\x1a", "1\n52\n"}, dialogue(NEM_JO, NEM_JO)},
    {"ZeroByteInFood",
     {"a\0b\n"s
      "2\n2000\n"},
     dialogue(JO, JO)},
    {"ZeroByteEndsQuantity",
     {"alma\n1\0"s
      "x\n52\n"},
     dialogue(JO, JO)},
    {"ZeroByteEndsCalories",
     {"alma\n1\n52\0"s
      "x\n"},
     dialogue(JO, JO)},
    {"EveryByteValueInFoodAndQuantity",
     {low_bytes_line() + high_bytes_line() + "7\n5\n"},
     dialogue(NEM_JO, JO)},
};

// The fixture holds no state, so cases do not depend on each other or on their order. RowCase has
// to fit the pairs that Combine makes below: the row first, then the channel.
class RirivurRows : public testing::TestWithParam<RowCase> {};

TEST_P(RirivurRows, PrintsExactly)
{
    // A row with several strings describes separate writes, which matter only on the channel
    // written piece by piece; elsewhere the pieces arrive joined. The expected output is the same
    // for both, so {"alma\n1.5\r", "\r\n52\n"} must give NEM_JO, JO however the two CRs are
    // delivered.
    const auto& [row, channel] = GetParam();
    check_row(Program::ririvur, row, channel);
}

// Combine crosses the rows with the channels, so one added row yields a test for each entry of
// ROW_CHANNELS. GoogleTest requires the names from row_case_name to be unique and to consist of
// letters, digits and underscores, so give a new row a name of that form that no other row has.
INSTANTIATE_TEST_SUITE_P(Rows, RirivurRows,
                         testing::Combine(testing::ValuesIn(ROWS), testing::ValuesIn(ROW_CHANNELS)),
                         row_case_name);

} // namespace
