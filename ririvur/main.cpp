// ririvur: the calorie entry dialogue. Asks for a food, its quantity and its
// calories in 100 g, and judges the last two answers.
#include "checks.h"
#include "line_reader.h"
#include "text_output.h"

int main()
{
    char food[LINE_BUFFER_SIZE];
    char quantity[LINE_BUFFER_SIZE];
    char calories[LINE_BUFFER_SIZE];

    print("\tRirivurszamlalo program\n\n");
    print("Adja meg az etel nevet!\n");
    read_answer(food, LINE_BUFFER_SIZE);

    print("Adja meg a mennyiseget [1-2], tort is:\n");
    read_answer(quantity, LINE_BUFFER_SIZE);
    print(quantity_ok(quantity) ? "Jo\n" : "Nem jo\n");

    print("Adja 100g-jaban mennyi kaloria van: [1-2000]\n");
    read_answer(calories, LINE_BUFFER_SIZE);
    print(calories_ok(calories) ? "Jo" : "Nem jo");

    return finish_output();
}
