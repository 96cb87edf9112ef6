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

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept
{
    return to_int32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The reverse and the sum and, unless the number ends the run, the next
// prompt: to a file or a pipe all at once while the buffer has room for
// them, else message by message.
void print_answer(TextOutput& output, BothWays numbers) noexcept
{
    std::int32_t sum = wrapping_sum(numbers.forwards, numbers.backwards);
    bool more = numbers.forwards != 0;
    if (takes_at_once(output, longest(REVERSE) + longest(SUM) + PROMPT.size())) {
        char* at = put_number_message(output.buffer + output.used, REVERSE, numbers.backwards);
        at = put_number_message(at, SUM, sum);
        end_messages(output, more ? put_text(at, PROMPT) : at);
        return;
    }
    print_number(output, REVERSE, numbers.backwards);
    print_number(output, SUM, sum);
    if (more)
        print(output, PROMPT);
}

} // namespace

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char line[LINE_BUFFER_SIZE] = {}; // read as words up to its end
    BothWays numbers{};
    print(output, PROMPT);
    do {
        read_answer(input, line, LINE_BUFFER_SIZE);
        numbers = text_to_int_both_ways(line, sizeof line);
        print_answer(output, numbers);
    } while (numbers.forwards != 0);
    return finish_output(output);
}
