// SPDX-License-Identifier: MIT
// riravurare: asks for a number, prints the number its line spells
// backwards and the sum of the two, and asks again until a number that
// converts to 0.
#include <string_view>

#include "line_number.h"
#include "platform.h"
#include "reply.h"

namespace {

constexpr std::string_view PROMPT =
    "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n";

} // namespace

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char line[LINE_BUFFER_SIZE] = {}; // set, since its number is read a word at a time
    LineNumber number{};
    do {
        print(output, PROMPT);
        number = read_line_number(input, line);
        print_reverse_and_sum(output, number);
    } while (!number_is_zero(number));
    return finish_output(output);
}
