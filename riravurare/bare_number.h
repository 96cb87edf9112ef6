// SPDX-License-Identifier: MIT
// A bare number, digits from a line's first byte to its zero, of up to nine
// digits: the common answer, whose reverse and sum are made of its digits
// alone, eight bytes at a time, with no conversion to and from an int.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "int_text.h"
#include "words.h"

// Nine digits are the most that never wrap: the number and its reverse stay
// below 10^9, so that their sum stays below 2^31.
constexpr std::size_t BARE_DIGITS_MOST = WORD_SIZE + 1;

// The digits of a bare number: the values of the first eight in memory order
// in the lowest bytes of digits (as load_word reads them), zeros after them;
// the lowest eight of them turned round, the least significant first, in
// least_first (of nine, the ninth first and the first left out); the ninth
// digit's value apart, 0 when there is none; and their count, 1 to
// BARE_DIGITS_MOST; a count of 0 for any other text.
struct BareNumber {
    Word digits;
    Word least_first;
    std::size_t count;
    unsigned ninth;
};

// The bare number in the text, or a count of 0. The text lies in a buffer
// of which size bytes from text on may be read and are initialised; a size
// of WORD_SIZE or less always gives a count of 0, and one of
// BARE_DIGITS_MOST or less never a count above WORD_SIZE. The digits are
// turned round here, once, for the value and the sum alike.
inline BareNumber bare_number(const char* text, std::size_t size) noexcept
{
    if (size <= WORD_SIZE)
        return {0, 0, 0, 0};
    auto [values, count] = leading_digits(text);
    if (count == 0)
        return {0, 0, 0, 0};
    if (text[count] == '\0')
        return {values, reversed_bytes(values) >> (8 * (WORD_SIZE - count)), count, 0};
    if (count < WORD_SIZE || size <= BARE_DIGITS_MOST || text[BARE_DIGITS_MOST] != '\0')
        return {0, 0, 0, 0};
    unsigned ninth = static_cast<unsigned char>(text[WORD_SIZE]) - unsigned{'0'};
    if (ninth > 9)
        return {0, 0, 0, 0};
    return {values, reversed_bytes(values) << 8 | ninth, BARE_DIGITS_MOST, ninth};
}

// Whether number has one to eight digits, all in its word; false for any
// other text too.
constexpr bool fits_word(const BareNumber& number) noexcept
{
    return number.count - 1 < WORD_SIZE;
}

// Whether number has nine digits, the ninth apart from its word.
constexpr bool has_ninth_digit(const BareNumber& number) noexcept
{
    return number.count > WORD_SIZE;
}

// The first of nine digits, the one least_first leaves out.
constexpr unsigned first_digit(const BareNumber& number) noexcept
{
    return static_cast<unsigned>(number.digits & 0xFF);
}

// Whether a bare number is 0, all of its digits zeros: the one question
// about its value that every line asks, answered with no conversion.
constexpr bool is_zero(const BareNumber& number) noexcept
{
    return (number.digits | number.ninth) == 0;
}

// text_to_int of a bare number and of its characters in reverse order: one
// this short converts without wrapping, both ways. Its value is its digits
// turned round read backwards, which the sum of the two turns round too. Of
// nine, the first digit counts 10^8 in the value, the ninth in the reverse.
inline std::int32_t bare_number_value(const BareNumber& number) noexcept
{
    assert(fits_word(number));
    return static_cast<std::int32_t>(fold_digits_backwards(number.least_first));
}
inline std::int32_t nine_digit_value(const BareNumber& number) noexcept
{
    assert(has_ninth_digit(number));
    return static_cast<std::int32_t>(fold_digits_backwards(number.least_first) +
                                     first_digit(number) * 100000000u);
}
inline std::int32_t bare_number_reverse(const BareNumber& number) noexcept
{
    return static_cast<std::int32_t>(fold_digits_backwards(number.digits) +
                                     number.ninth * 100000000u);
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

// Writes the text of a number below 2 * 10^9 given as lead, its value above
// the lowest eight digits (0 to 19), and those eight digits' values in
// memory order, and returns its end. The bytes from 2 in front of at up to
// WORD_SIZE + 2 after it are written; the 2 in front hold no meaning and are
// the caller's to overwrite. The lead's digits, none for 0, come from the
// pair table and end where the eight begin: no branch on a lead that is as
// often above 9 as not.
inline char* put_led_digits(char* at, unsigned lead, Word values) noexcept
{
    assert(lead <= 19);
    std::size_t lead_digits = std::size_t{lead >= 10} + std::size_t{lead != 0};
    char* digits = at + lead_digits;
    std::memcpy(digits - 2, &int_text_parts::DIGIT_PAIRS[static_cast<std::size_t>(2 * lead)], 2);
    DigitCharacters text = digit_characters(values, lead != 0);
    store_word(digits, text.text);
    return digits + text.length;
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

// Writes the text of the reverse of number, of one to eight digits, its
// digits backwards, and returns its end; the WORD_SIZE bytes from at are
// written. In the other order, the zeros after the digits lead.
inline char* put_backwards_digits(char* at, const BareNumber& number) noexcept
{
    assert(fits_word(number));
    DigitCharacters reverse = digit_characters(reversed_bytes(number.digits), false);
    store_word(at, reverse.text);
    return at + reverse.length;
}

// The same of nine digits, written as put_led_digits writes: the ninth
// leads the others, unless it is 0.
inline char* put_nine_backwards_digits(char* at, const BareNumber& number) noexcept
{
    assert(has_ninth_digit(number));
    return put_led_digits(at, number.ninth, reversed_bytes(number.digits));
}

// Writes the text of the sum of number, of one to eight digits, and its
// reverse, and returns its end; the WORD_SIZE + 1 bytes from at are written.
// The digits as they stand are the reverse's, least significant first. A
// ninth digit of the sum is a 1, and the eight go in after it.
inline char* put_sum_both_ways(char* at, const BareNumber& number) noexcept
{
    assert(fits_word(number));
    DecimalSum sum = decimal_sum(number.least_first, number.digits);
    DigitCharacters text = digit_characters(reversed_bytes(sum.digits), sum.carry != 0);
    *at = '1';
    store_word(at + sum.carry, text.text);
    return at + sum.carry + text.length;
}

// The same of nine digits, written as put_led_digits writes. The lowest
// eight of each reading add up in the word; their ninth digits, the first
// and the ninth, add up apart with the carry out of the eight.
inline char* put_nine_sum_both_ways(char* at, const BareNumber& number) noexcept
{
    assert(has_ninth_digit(number));
    DecimalSum sum = decimal_sum(number.least_first, number.digits);
    auto lead = static_cast<unsigned>(sum.carry) + first_digit(number) + number.ninth;
    return put_led_digits(at, lead, reversed_bytes(sum.digits));
}
