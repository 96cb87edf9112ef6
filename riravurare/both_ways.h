// SPDX-License-Identifier: MIT
// A line's number read both ways: text_to_int of the line and of its
// characters in reverse order, without building the reversed text. For the
// lines riravurare reads into its buffer, any text at all.
#pragma once

#include <cstddef>
#include <cstdint>

// text_to_int of a text, forwards, and of its characters in reverse order,
// backwards.
struct BothWays {
    std::int32_t forwards;
    std::int32_t backwards;
};

// Returns text_to_int of text and of its characters in reverse order.
// Requires a buffer of buffer_size bytes at text, every one of them set,
// the text's zero among them. Digits are read eight bytes at a time while
// eight lie in the buffer, so bytes after the zero are read too, and never
// count.
BothWays text_to_int_both_ways(const char* text, std::size_t buffer_size) noexcept;
