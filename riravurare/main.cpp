// SPDX-License-Identifier: MIT
// riravurare: asks for numbers and prints each one's reverse and the sum of
// the two, until a number that converts to 0.
#include <cstdint>

#include "conversions.h"
#include "platform.h"

namespace {

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept
{
    return to_int32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char line[LINE_BUFFER_SIZE];
    BothWays numbers{};
    do {
        print(output, "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n");
        read_answer(input, line, LINE_BUFFER_SIZE);
        numbers = text_to_int_both_ways(line);
        print_number(output, "A szam forditottja: %d\n", numbers.backwards);
        print_number(output, "A 2 szam osszege: %d\n",
                     wrapping_sum(numbers.forwards, numbers.backwards));
    } while (numbers.forwards != 0);
    return finish_output(output);
}
