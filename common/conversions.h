// SPDX-License-Identifier: MIT
// Decimal conversions of answer text and the character classes they rest on;
// the text form in which messages show integers is in int_text.h.
#pragma once

#include <cstddef>
#include <cstdint>

// The classes are fixed bytes, never a locale's: 0x80 to 0xFF belong to none.
constexpr bool is_white_space(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_decimal_digit(unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}
constexpr bool is_sign(unsigned char c) noexcept
{
    return c == '+' || c == '-';
}
constexpr bool is_decimal_point(unsigned char c) noexcept
{
    return c == '.';
}

// Reads a 32-bit pattern as two's complement without relying on
// implementation-defined narrowing.
constexpr std::int32_t to_int32(std::uint32_t pattern) noexcept
{
    return pattern <= INT32_MAX ? static_cast<std::int32_t>(pattern)
                                : -static_cast<std::int32_t>(~pattern) - 1;
}

// White space, one optional sign, then decimal digits up to the first
// non-digit; the value is taken modulo 2^32 and read as signed, so it never
// overflows. A text with no digit where the digits must begin gives 0.
std::int32_t text_to_int(const char* text) noexcept;

// text_to_int of a text read forwards and of its characters in reverse
// order, the reverse found without building that text. The text lies in a
// buffer of which size bytes from text on may be read, its zero among them:
// digits are read eight bytes at a time where eight lie in the buffer, so
// all size bytes must be initialised, those after the zero too.
struct BothWays {
    std::int32_t forwards;
    std::int32_t backwards;
};
BothWays text_to_int_both_ways(const char* text, std::size_t size) noexcept;

// The double nearest to a well-formed quantity text (digits, optionally a
// point and more digits, at most 127 characters), ties to even, exactly
// rounded however many digits it has. Other text is read up to its first
// character outside that form.
double text_to_real(const char* text) noexcept;
