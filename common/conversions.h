// SPDX-License-Identifier: MIT
// Decimal conversions of answer text, and the character classes they rest
// on. The text form in which messages show integers is in int_text.h.
#pragma once

#include <cstddef>
#include <cstdint>

// The character classes. They are fixed bytes, never a locale's; no byte
// from 0x80 to 0xFF belongs to any of them.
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

// Returns the 32-bit pattern read as two's complement. Written out, so that
// nothing rests on how a compiler narrows an unsigned value.
constexpr std::int32_t to_int32(std::uint32_t pattern) noexcept
{
    return pattern <= INT32_MAX ? static_cast<std::int32_t>(pattern)
                                : -static_cast<std::int32_t>(~pattern) - 1;
}

// Returns the value of the number that text starts with: white space, one
// optional sign, then decimal digits up to the first non-digit. The value is
// taken modulo 2^32 and read as signed, so it never overflows. A text with
// no digit where the digits must begin gives 0.
std::int32_t text_to_int(const char* text) noexcept;

// text_to_int of a text and of its characters in reverse order.
struct BothWays {
    std::int32_t forwards;
    std::int32_t backwards;
};

// Returns text_to_int of text and of its characters in reverse order; the
// reverse is read without building that text. Requires size readable,
// initialised bytes at text, its zero among them: digits are read eight
// bytes at a time wherever eight lie in the buffer, so the bytes after the
// zero are read too.
BothWays text_to_int_both_ways(const char* text, std::size_t size) noexcept;

// Returns the double nearest to a quantity text, ties to even, exactly
// rounded however many digits it has. Requires a well-formed text: digits,
// optionally a point and more digits, at most 127 characters. Other text is
// read up to its first character outside that form.
double text_to_real(const char* text) noexcept;
