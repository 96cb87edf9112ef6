// SPDX-License-Identifier: MIT
// A bare number, digits from a line's first byte to its zero, of up to eight
// digits: the common answer, whose reverse and sum are made of its digits
// alone, eight bytes at a time, with no conversion to and from an int.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "words.h"

// The digits of a bare number: their values in memory order in the lowest
// bytes of digits (as load_word reads them), zeros after them, and their
// count, 1 to 8; a count of 0 for any other text.
struct BareNumber {
    Word digits;
    std::size_t count;
};

// The bare number in the text, or a count of 0. The text lies in a buffer
// of which size bytes from text on may be read and are initialised; a size
// of WORD_SIZE or less always gives a count of 0.
inline BareNumber bare_number(const char* text, std::size_t size) noexcept
{
    if (size <= WORD_SIZE)
        return {0, 0};
    auto [values, count] = leading_digits(text);
    if (count == 0 || text[count] != '\0')
        return {0, 0};
    return {values, count};
}

// The digits turned round and moved down: the least significant first.
inline Word digits_least_first(BareNumber number) noexcept
{
    assert(number.count >= 1 && number.count <= WORD_SIZE);
    return reversed_bytes(number.digits) >> (8 * (WORD_SIZE - number.count));
}

// text_to_int of a bare number and of its characters in reverse order: one
// this short converts without wrapping, both ways. Its value is its digits
// turned round read backwards, which the sum of the two turns round too.
inline std::int32_t bare_number_value(BareNumber number) noexcept
{
    return static_cast<std::int32_t>(fold_digits_backwards(digits_least_first(number)));
}
inline std::int32_t bare_number_reverse(BareNumber number) noexcept
{
    return static_cast<std::int32_t>(fold_digits_backwards(number.digits));
}

// Number characters: the first length bytes of text.
struct DigitCharacters {
    Word text;
    std::size_t length;
};

// The characters of eight digit values in memory order, the zeros that lead
// dropped, in the first length bytes; the bytes after those hold no meaning.
// The last digit is never dropped, so that 0 keeps its one "0"; with led set,
// a digit goes in front of them, and none is.
constexpr DigitCharacters digit_characters(Word values, bool led) noexcept
{
    Word kept = values | Word{led} | Word{1} << 56; // a byte nonzero here is no leading zero
    std::size_t dropped = static_cast<unsigned>(std::countr_zero(kept)) / 8;
    return {(values | every_byte('0')) >> (8 * dropped), WORD_SIZE - dropped};
}

// The digits of a decimal sum: its lowest eight digits, the least
// significant first, and its ninth (0 or 1).
struct DecimalSum {
    Word digits;
    std::size_t carry;
};

// The sum of two numbers given as eight digit values each, the least
// significant first. Each byte adds 0xF6 with the pair, so that a pair and
// the carry into it that reach 10 carry out of the byte as a decimal digit
// carries; the bytes that did not carry out give the 0xF6 back. The carry
// into each byte is read off the lowest bit of its sum: that bit is the two
// addends' bits and the carry in.
constexpr DecimalSum decimal_sum(Word a, Word b) noexcept
{
    constexpr Word BIAS = every_byte(0xF6);
    Word pairs = a + b; // at most 18 a byte: no byte carries yet
    Word sum = pairs + BIAS;
    std::size_t carry = sum < pairs ? 1 : 0;
    Word carries_out = (((sum ^ pairs ^ BIAS) & every_byte(1)) >> 8) | Word{carry} << 56;
    return {sum - (carries_out ^ every_byte(1)) * 0xF6, carry};
}

// Writes the text of the reverse of number, its digits backwards, and
// returns its end; the WORD_SIZE bytes from at are written. In the other
// order, the zeros after the digits lead.
inline char* put_backwards_digits(char* at, BareNumber number) noexcept
{
    DigitCharacters reverse = digit_characters(reversed_bytes(number.digits), false);
    store_word(at, reverse.text);
    return at + reverse.length;
}

// Writes the text of the sum of number and its reverse, and returns its end;
// the WORD_SIZE + 1 bytes from at are written. The digits as they stand are
// the reverse's, least significant first. A ninth digit of the sum is a 1,
// and the eight go in after it.
inline char* put_sum_both_ways(char* at, BareNumber number) noexcept
{
    DecimalSum sum = decimal_sum(digits_least_first(number), number.digits);
    DigitCharacters text = digit_characters(reversed_bytes(sum.digits), sum.carry != 0);
    *at = '1';
    store_word(at + sum.carry, text.text);
    return at + sum.carry + text.length;
}
