// SPDX-License-Identifier: MIT
// A line's number read both ways: text_to_int of the line and of its
// characters in reverse order, without building the reversed text. For the
// lines riravurare reads into its buffer, any text at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "words.h"

// text_to_int of a text, forwards, and of its characters in reverse order,
// backwards.
struct BothWays {
    std::int32_t forwards;
    std::int32_t backwards;
};

// A digit run read both ways at once, modulo 2^32: forwards as a number;
// backwards as the sum of each digit times its weight, which grows by ten
// with every digit. For "120": forwards 120; backwards 1 * 1 + 2 * 10 +
// 0 * 100 = 21.
struct DigitRun {
    std::uint32_t forwards = 0;
    std::uint32_t backwards = 0;
    std::uint32_t weight = 1; // of the next digit backwards
};

// Adds count digit values to run, as leading_digits gives them: in the
// bytes they came from, the first the most significant, zeros after them.
// Requires count from 0 to 8.
constexpr void add_digits(DigitRun& run, Word values, std::size_t count) noexcept
{
    std::uint32_t power = POWERS_OF_TEN[count];
    run.forwards = run.forwards * power + fold_leading_digits(values, count);
    run.backwards += run.weight * fold_digits_backwards(values);
    run.weight *= power;
}

// Returns text_to_int of text and of its characters in reverse order.
// Requires a buffer of buffer_size bytes at text, every one of them set,
// the text's zero among them. Digits are read eight bytes at a time while
// eight lie in the buffer, so bytes after the zero are read too, and never
// count.
BothWays text_to_int_both_ways(const char* text, std::size_t buffer_size) noexcept;
