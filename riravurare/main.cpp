// SPDX-License-Identifier: MIT
// riravurare: asks for numbers and prints each one's reverse and the sum of
// the two, until a number that converts to 0.
#include <cstdint>
#include <string_view>

#include "conversions.h"
#include "platform.h"

namespace {

constexpr std::string_view PROMPT =
    "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n";
constexpr NumberMessage REVERSE{"A szam forditottja: ", "\n"};
constexpr NumberMessage SUM{"A 2 szam osszege: ", "\n"};

// Room for the reverse, the sum and the next prompt, whatever the numbers.
constexpr std::size_t ANSWER_ROOM = longest(REVERSE) + longest(SUM) + PROMPT.size();

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept
{
    return to_int32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The reverse and the sum of a bare number of at most eight digits at at,
// where room for them is known; the byte after them. Made of its digits: its
// reverse is them backwards, the sum them added up both ways.
char* put_bare_numbers(char* at, Word digits, std::size_t count) noexcept
{
    at = put_text(at, REVERSE.before);
    at = put_text(put_backwards_digits(at, digits), REVERSE.after);
    at = put_text(at, SUM.before);
    return put_text(put_sum_both_ways(at, digits, count), SUM.after);
}

// The reverse and the sum of any number at at, where room for them is known;
// the byte after them.
char* put_numbers(char* at, BothWays numbers) noexcept
{
    at = put_number_message(at, REVERSE, numbers.backwards);
    return put_number_message(at, SUM, wrapping_sum(numbers.forwards, numbers.backwards));
}

// Ends an answer laid out at once up to at, with the next prompt when there
// is more; whether there is.
bool end_answer(TextOutput& output, char* at, bool more) noexcept
{
    char* prompted = put_text(at, PROMPT); // in the room either way: no branch on the copy
    end_messages(output, more ? prompted : at);
    return more;
}

// The reverse and the sum of the number in line and, unless it ends the run,
// the next prompt; false when it ends the run. To a file or a pipe all at
// once while the buffer has room for them, else message by message. Of a
// bare number the digits are all that is needed: it is 0 when they are.
bool print_answer(TextOutput& output, const char* line, std::size_t size) noexcept
{
    Word digits = 0;
    std::size_t count = bare_digits(line, size, digits);
    if (count != 0 && takes_at_once(output, ANSWER_ROOM))
        return end_answer(output, put_bare_numbers(output.buffer + output.used, digits, count),
                          digits != 0);
    BothWays numbers = text_to_int_both_ways(line, size);
    bool more = numbers.forwards != 0;
    if (takes_at_once(output, ANSWER_ROOM))
        return end_answer(output, put_numbers(output.buffer + output.used, numbers), more);
    print_number(output, REVERSE, numbers.backwards);
    print_number(output, SUM, wrapping_sum(numbers.forwards, numbers.backwards));
    if (more)
        print(output, PROMPT);
    return more;
}

} // namespace

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char line[LINE_BUFFER_SIZE] = {}; // read as words up to its end
    bool more = true;
    print(output, PROMPT);
    while (more) {
        read_answer(input, line, LINE_BUFFER_SIZE);
        more = print_answer(output, line, sizeof line);
    }
    return finish_output(output);
}
