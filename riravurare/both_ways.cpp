// SPDX-License-Identifier: MIT
#include "both_ways.h"

#include <cstring>

#include "conversions.h"
#include "words.h"

namespace {

// Returns text_to_int of the characters of text in reverse order: white
// space at the end is skipped, then a sign in front of it is taken, then
// digits towards the start.
std::int32_t backwards_to_int(const char* text) noexcept
{
    auto first = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = first + std::strlen(text);
    while (p != first && is_white_space(p[-1]))
        --p;
    bool negative = p != first && p[-1] == '-';
    if (p != first && is_sign(p[-1]))
        --p;
    std::uint32_t value = 0;
    for (; p != first && is_decimal_digit(p[-1]); --p)
        value = value * 10u + static_cast<std::uint32_t>(p[-1] - '0');
    return to_int32(negative ? 0u - value : value);
}

// Adds the digits that lead the eight bytes at p to run. Returns how many
// there were: WORD_SIZE when the run may go on past them.
std::size_t add_digit_word(DigitRun& run, const unsigned char* p) noexcept
{
    auto [values, count] = leading_digits(p);
    add_digits(run, values, count);
    return count;
}

// Returns whether a whole word lies at p, before limit.
bool has_word_at(const unsigned char* p, const unsigned char* limit) noexcept
{
    return limit - p >= static_cast<std::ptrdiff_t>(WORD_SIZE);
}

// Returns the digit run at p, read eight bytes at a time while eight lie
// before limit, and the rest one by one. Leaves p on the byte after the run.
DigitRun read_digit_run(const unsigned char*& p, const unsigned char* limit) noexcept
{
    DigitRun run;
    std::size_t count = WORD_SIZE;
    while (count == WORD_SIZE && has_word_at(p, limit)) {
        count = add_digit_word(run, p);
        p += count;
    }
    if (count < WORD_SIZE)
        return run;
    for (; p != limit && is_decimal_digit(*p); ++p, run.weight *= 10u) {
        auto digit = static_cast<std::uint32_t>(*p - '0');
        run.forwards = run.forwards * 10u + digit;
        run.backwards += digit * run.weight;
    }
    return run;
}

} // namespace

// A number as typed (white space and a sign, then digits to the end) reads
// backwards as its digits alone, the last digit the most significant. So
// one scan gives both values; any other text is scanned again, backwards.
BothWays text_to_int_both_ways(const char* text, std::size_t buffer_size) noexcept
{
    auto first = reinterpret_cast<const unsigned char*>(text);
    bool negative = false;
    const unsigned char* p = skip_to_digits(first, negative);
    DigitRun run = read_digit_run(p, first + buffer_size);
    BothWays values = {to_int32(negative ? 0u - run.forwards : run.forwards),
                       to_int32(run.backwards)};
    if (*p != '\0')
        values.backwards = backwards_to_int(text);
    return values;
}
