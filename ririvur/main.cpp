// SPDX-License-Identifier: MIT
// ririvur: the calorie entry dialogue. Asks for a food, its quantity and its
// calories in 100 g, and judges the last two answers.
#include "checks.h"
#include "platform.h"

int main()
{
    TextInput& input = standard_input();
    TextOutput& output = standard_output();
    char food[LINE_BUFFER_SIZE] = {};
    char quantity[LINE_BUFFER_SIZE] = {};
    char calories[LINE_BUFFER_SIZE] = {};

    print(output, "\tRirivurszamlalo program\n\n");
    print(output, "Adja meg az etel nevet!\n");
    read_answer(input, food, LINE_BUFFER_SIZE);

    print(output, "Adja meg a mennyiseget [1-2], tort is:\n");
    read_answer(input, quantity, LINE_BUFFER_SIZE);
    print(output, quantity_ok(quantity) ? "Jo\n" : "Nem jo\n");

    print(output, "Adja 100g-jaban mennyi kaloria van: [1-2000]\n");
    read_answer(input, calories, LINE_BUFFER_SIZE);
    print(output, calories_ok(calories) ? "Jo" : "Nem jo");

    return finish_output(output);
}
