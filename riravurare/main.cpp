// riravurare: asks for numbers and prints each one's reverse and the sum of
// the two, until a number that converts to 0.
#include <cstdint>
#include <cstring>

#include "conversions.h"
#include "platform.h"

namespace {

// The characters of line in reverse order, whatever they are.
void reverse_text(const char* line, char* reversed) noexcept
{
    std::size_t length = std::strlen(line);
    for (std::size_t k = 0; k < length; ++k)
        reversed[k] = line[length - 1 - k];
    reversed[length] = '\0';
}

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
    char reversed[LINE_BUFFER_SIZE];
    std::int32_t number = 0;
    do {
        print(output, "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n");
        read_answer(input, line, LINE_BUFFER_SIZE);
        reverse_text(line, reversed);
        number = text_to_int(line);
        std::int32_t reverse = text_to_int(reversed);
        print_number(output, "A szam forditottja: %d\n", reverse);
        print_number(output, "A 2 szam osszege: %d\n", wrapping_sum(number, reverse));
    } while (number != 0);
    return finish_output(output);
}
