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

// Returns a pointer past the white space and the one sign that may stand
// in front of a number's digits in text, a zero-terminated text. Sets
// negative when the sign is a minus.
constexpr const unsigned char* skip_to_digits(const unsigned char* text, bool& negative) noexcept
{
    while (is_white_space(*text))
        ++text;
    negative = *text == '-';
    return is_sign(*text) ? text + 1 : text;
}

// Returns the value of the number that text, a zero-terminated text, starts
// with: white space, one optional sign, then decimal digits up to the first
// non-digit. The value is taken modulo 2^32 and read as signed, so it never
// overflows. A text with no digit where the digits must begin gives 0.
//
// riravurare reads its lines by the same rule in other forms, for speed:
// text_to_int_both_ways (riravurare/both_ways.h), which also reads the text
// backwards, and the bare numbers of riravurare/line_number.h, read a word
// at a time. The unit tests hold them to this function line by line
// (tests/unit/both_ways_test.cpp, line_number_test.cpp), and the fuzz
// target fuzz_text_to_int on any text, against this function and a 64-bit
// reading of the rule.
std::int32_t text_to_int(const char* text) noexcept;

// Returns the double nearest to a quantity text, ties to even, exactly
// rounded however many digits it has. Requires a well-formed text: digits,
// optionally a point and more digits, at most 127 characters. Other text is
// read up to its first character outside that form.
double text_to_real(const char* text) noexcept;
