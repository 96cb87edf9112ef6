// SPDX-License-Identifier: MIT
// Bare numbers: lines that are nothing but digits, up to nine of them, the
// common answer. Their reverse and their sum are made from the digits
// alone, eight at a time, with no conversion to an int and back.
//
// A bare number is held as two numbers of digits, the number as the line
// spells it and its reverse as the line spells backwards. Each is its
// lowest eight digits, one per byte, least significant first, and a ninth
// digit apart. Drawn as bytes in memory order, as in words.h:
//
//     line "120"            31 32 30 00 ...
//     number, 120           00 02 01 00 00 00 00 00   ninth 0
//     reverse, 21 (021)     01 02 00 00 00 00 00 00   ninth 0
//
//     line "987654321"      39 38 37 36 35 34 33 32 31 00 ...
//     number, 987654321     01 02 03 04 05 06 07 08   ninth 9
//     reverse, 123456789    09 08 07 06 05 04 03 02   ninth 1
//
// The reverse's digits, least significant first, are the line's digits as
// they stand; the number's are the same turned round.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "int_text.h"
#include "words.h"

// A number below 10^9 as its digit values: the lowest eight, least
// significant first, one per byte; and the ninth, 0 for a shorter number.
struct Digits {
    Word low_eight;
    unsigned ninth;
};

// Nine digits are the most that need no wrapping: the number and its
// reverse stay below 10^9, and their sum below 2^31.
constexpr std::size_t BARE_DIGITS_MOST = WORD_SIZE + 1;

// A bare number of up to nine digits: the number the line spells, and the
// number it spells backwards.
struct BareNumber {
    Digits number;
    Digits reverse;
};

// Returns the bare number of count digits, up to eight, given their values
// as leading_digits gives them: in the bytes they came from, zeros after
// them. A count of 0, an empty line, gives the number 0.
//
// The line's digit values are the reverse's digits as they stand. The
// number's are the same turned round, moved down past the zeros:
//
//     "120"        values                  01 02 00 00 00 00 00 00
//                  reversed_bytes          00 00 00 00 00 00 02 01
//                  5 bytes towards byte 0  00 02 01 00 00 00 00 00
constexpr BareNumber up_to_eight_digits(Word values, std::size_t count) noexcept
{
    assert(count <= WORD_SIZE);
    Word turned = reversed_bytes(values) >> ((8 * (WORD_SIZE - count)) & 63); // no shift by 64
    return {{turned, 0}, {values, 0}};
}

// Returns the bare number of nine digits, given the values of the first
// eight and of the ninth. The number's lowest eight digits are the last
// eight turned round; its ninth is the first:
//
//     "987654321"  the first eight values  09 08 07 06 05 04 03 02
//                  reversed_bytes          02 03 04 05 06 07 08 09
//                  1 byte towards byte 7   00 02 03 04 05 06 07 08
//                  the ninth value put in  01 02 03 04 05 06 07 08
constexpr BareNumber nine_digits(Word first_eight, unsigned ninth) noexcept
{
    auto first = static_cast<unsigned>(first_eight & 0xFF);
    return {{reversed_bytes(first_eight) << 8 | ninth, first}, {first_eight, ninth}};
}

// Returns the value of digits. No wrapping: the value is below 10^9.
inline std::int32_t value_of(const Digits& digits) noexcept
{
    return static_cast<std::int32_t>(fold_digits_backwards(digits.low_eight) +
                                     digits.ninth * 100000000u);
}

// Number characters: the first length bytes of text.
struct DigitCharacters {
    Word text;
    std::size_t length;
};

// Returns the characters of eight digit values given in memory order, the
// most significant first, with the zeros that lead them dropped; the bytes
// after length hold no meaning. The lowest set bit tells how many bytes of
// zeros lead, and the characters move down past them. The last digit is
// never dropped, so that 0 keeps its "0". With after_lead set, the eight
// follow a digit written in front of them (a carry or a lead), so none of
// their zeros leads the number, and none is dropped:
//
//     values                00 00 00 00 00 00 02 01
//     characters            30 30 30 30 30 30 32 31   "00000021"
//     6 bytes dropped       32 31 00 00 00 00 00 00   text "21", length 2
//     with after_lead set   30 30 30 30 30 30 32 31   text "00000021", length 8
constexpr DigitCharacters digit_characters(Word values, bool after_lead) noexcept
{
    Word kept = values | Word{after_lead} | Word{1} << 56; // a nonzero byte here leads
    std::size_t dropped = static_cast<unsigned>(std::countr_zero(kept)) / 8;
    return {(values | every_byte('0')) >> (8 * dropped), WORD_SIZE - dropped};
}

// Writes the text of a number below 2 * 10^8 at at: a 1 when carry is 1,
// then the number's lowest eight digits, given least significant first.
// Returns a pointer past the last byte written. Requires carry 0 or 1, and
// WORD_SIZE + 1 writable bytes at at: those past the text are scratch.
inline char* put_carry_and_eight(char* at, unsigned carry, Word low_eight) noexcept
{
    assert(carry <= 1);
    DigitCharacters text = digit_characters(reversed_bytes(low_eight), carry != 0);
    *at = '1';
    store_word(at + carry, text.text);
    return at + carry + text.length;
}

// Writes the text of a number below 2 * 10^9 at at: lead, its part above
// the lowest eight digits (0 to 19, nothing written for 0), then those
// eight digits, given least significant first. Returns a pointer past the
// last byte written. Requires a lead of at most 19, two writable bytes in
// front of at and WORD_SIZE + 2 from at on: those outside the text are
// scratch.
//
// The lead's two digits come from the pair table and end where the eight
// begin, so that no branch depends on whether the lead is above 9, which
// it is as often as not. For the digits of 5:
//
//     lead 13: "13" at at, "00000005" after it:   1300000005
//     lead 3:  "03" at at - 1, "00000005" after:  0300000005, from at 300000005
inline char* put_lead_and_eight(char* at, unsigned lead, Word low_eight) noexcept
{
    assert(lead <= 19);
    std::size_t lead_digits = std::size_t{lead >= 10} + std::size_t{lead != 0};
    char* digits = at + lead_digits;
    put_digit_pair(digits - 2, lead);
    DigitCharacters text = digit_characters(reversed_bytes(low_eight), lead != 0);
    store_word(digits, text.text);
    return digits + text.length;
}

// The digits of a decimal sum: its lowest eight, least significant first,
// and the carry out of them, 0 or 1.
struct DecimalSum {
    Word low_eight;
    unsigned carry;
};

// Returns the sum of two numbers given as eight digit values each, least
// significant first, added digit by digit in all eight bytes at once.
//
// Each byte adds F6 (256 - 10) to its pair of digits: a pair that reaches
// 10, with the carry into it, passes 255, carries out of its byte as a
// decimal digit carries, and keeps the pair less 10. The bytes that did not
// carry out give the F6 back. Which did is read off each byte's lowest bit,
// which is the lowest bits of the two digits plus the carry in. For 95 + 59:
//
//     a, 95                 05 09 00 00 00 00 00 00
//     b, 59                 09 05 00 00 00 00 00 00
//     a + b                 0E 0E 00 00 00 00 00 00   at most 18 a byte
//     plus F6 in each       04 05 F7 F6 F6 F6 F6 F6   bytes 0 and 1 carried out
//     less F6 where none    04 05 01 00 00 00 00 00   154
constexpr DecimalSum decimal_sum(Word a, Word b) noexcept
{
    constexpr Word BIAS = every_byte(0xF6);
    Word pairs = a + b;
    Word sum = pairs + BIAS;
    unsigned carry = sum < pairs ? 1 : 0;
    Word carries_out = (((sum ^ pairs ^ BIAS) & every_byte(1)) >> 8) | Word{carry} << 56;
    return {sum - (carries_out ^ every_byte(1)) * 0xF6, carry};
}
