// SPDX-License-Identifier: MIT
// riravurare: asks for numbers and prints each one's reverse and the sum of
// the two, until a number that converts to 0.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bare_number.h"
#include "conversions.h"
#include "line_reader.h"
#include "platform.h"
#include "text_output.h"

namespace {

constexpr std::string_view PROMPT =
    "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n";
constexpr NumberMessage REVERSE{"A szam forditottja: ", "\n"};
static_assert(covers_int_text(REVERSE));
constexpr NumberMessage SUM{"A 2 szam osszege: ", "\n"};
static_assert(covers_int_text(SUM));

// Room for the reverse and the sum, whatever the numbers.
constexpr std::size_t ANSWER_ROOM = longest(REVERSE) + longest(SUM);

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept
{
    return to_int32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The number in a line: of a bare number of at most nine digits, the common
// answer, its digits, its values made of them only where they are needed; of
// any other text, both values.
struct LineNumber {
    BareNumber bare; // a count of 0 for any other text
    BothWays values; // for a bare number, none
};

LineNumber read_line_number(const char* line, std::size_t size) noexcept
{
    BareNumber bare = bare_number(line, size);
    if (bare.count != 0)
        return {bare, {0, 0}};
    return {bare, text_to_int_both_ways(line, size)};
}

// Whether the number is 0, the answer that ends the run: a bare number's
// digits tell, with no value folded.
bool is_zero(const LineNumber& number) noexcept
{
    return number.bare.count != 0 ? is_zero(number.bare) : number.values.forwards == 0;
}

// Both values of the number, a bare number's folded from its digits: for
// printing message by message, the rare case.
BothWays values_of(const LineNumber& number) noexcept
{
    const BareNumber& bare = number.bare;
    if (fits_word(bare))
        return {bare_number_value(bare), bare_number_reverse(bare)};
    if (has_ninth_digit(bare))
        return {nine_digit_value(bare), bare_number_reverse(bare)};
    return number.values;
}

// The text from the end of the reverse to the sum: where the two messages are
// laid out together, one copy puts in the end of the one and the start of the
// other.
constexpr std::string_view BETWEEN_NUMBERS = "\nA 2 szam osszege: ";
static_assert(BETWEEN_NUMBERS.size() == REVERSE.after.size() + SUM.before.size() &&
              BETWEEN_NUMBERS.starts_with(REVERSE.after) && BETWEEN_NUMBERS.ends_with(SUM.before));

// Writes the reverse and the sum of number at at, where room for them is
// known; the byte after them. A bare number's are made of its digits, with
// no conversion: its reverse is them backwards, the sum them added up both
// ways. Each number goes in first, the texts around it after, over what the
// number wrote in front of itself; the text between the two numbers goes in
// as one.
char* put_reverse_and_sum(char* at, const LineNumber& number) noexcept
{
    const BareNumber& bare = number.bare;
    auto [forwards, backwards] = number.values;
    char* reverse = at + REVERSE.before.size();
    char* reverse_end = fits_word(bare)         ? put_backwards_digits(reverse, bare)
                        : has_ninth_digit(bare) ? put_nine_backwards_digits(reverse, bare)
                                                : int_text_at(backwards, reverse);
    put_text(at, REVERSE.before);
    char* sum = reverse_end + BETWEEN_NUMBERS.size();
    char* sum_end = fits_word(bare)         ? put_sum_both_ways(sum, bare)
                    : has_ninth_digit(bare) ? put_nine_sum_both_ways(sum, bare)
                                            : int_text_at(wrapping_sum(forwards, backwards), sum);
    put_text(reverse_end, BETWEEN_NUMBERS);
    return put_text(sum_end, SUM.after);
}

// Prints the reverse and the sum of number: to a file or a pipe laid out at
// once while the buffer has room for them, else message by message.
void print_reverse_and_sum(TextOutput& output, const LineNumber& number) noexcept
{
    // A console, or a buffer about to fill, is the rare case: the common one
    // runs straight through.
    if (takes_at_once(output, ANSWER_ROOM)) [[likely]] {
        end_messages(output, put_reverse_and_sum(output.buffer + output.used, number));
    }
    else {
        auto [forwards, backwards] = values_of(number);
        print_number(output, REVERSE, backwards);
        print_number(output, SUM, wrapping_sum(forwards, backwards));
    }
}

} // namespace

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char line[LINE_BUFFER_SIZE] = {}; // read as words up to its end
    LineNumber number{};
    do {
        print(output, PROMPT);
        read_answer(input, line, LINE_BUFFER_SIZE);
        number = read_line_number(line, sizeof line);
        print_reverse_and_sum(output, number);
    } while (!is_zero(number));
    return finish_output(output);
}
