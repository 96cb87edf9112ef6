// SPDX-License-Identifier: MIT
// riravurare's reply to each line: the reverse of the line's number and the
// sum of the two, as two messages. Where the output buffer has room, both
// are laid out in it at once, by the rules of "Laying out a message in
// place" in text_output.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bare_number.h"
#include "both_ways.h"
#include "conversions.h"
#include "line_number.h"
#include "text_output.h"

constexpr NumberMessage REVERSE{"A szam forditottja: ", "\n"};
constexpr NumberMessage SUM{"A 2 szam osszege: ", "\n"};
static_assert(covers_int_text(REVERSE) && covers_int_text(SUM));

// The text from the end of the reverse to the sum: the end of one message
// and the start of the other, written in one copy.
constexpr std::string_view BETWEEN_NUMBERS = "\nA 2 szam osszege: ";
static_assert(BETWEEN_NUMBERS.size() == REVERSE.after.size() + SUM.before.size() &&
              BETWEEN_NUMBERS.starts_with(REVERSE.after) && BETWEEN_NUMBERS.ends_with(SUM.before));

// Room for the reply to any line: both messages at their longest. A bare
// number's reply fits in it with its scratch: a reverse of at most nine
// digits, then a sum whose writer writes at most WORD_SIZE + 2 bytes from
// where the sum starts.
constexpr std::size_t REPLY_ROOM = longest(REVERSE) + longest(SUM);
static_assert(REVERSE.before.size() + BARE_DIGITS_MOST + BETWEEN_NUMBERS.size() + WORD_SIZE + 2 <=
              REPLY_ROOM);

// Returns a + b modulo 2^32, read as signed.
constexpr std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept
{
    return to_int32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Writes the texts of both messages around their two numbers, which are
// already in place: the reverse up to reverse_end, the sum up to sum_end.
// Returns a pointer past the last byte written.
inline char* put_texts_around(char* at, char* reverse_end, char* sum_end) noexcept
{
    put_text(at, REVERSE.before);
    put_text(reverse_end, BETWEEN_NUMBERS);
    return put_text(sum_end, SUM.after);
}

// Each of the three lays out the reply at at and returns a pointer past its
// last byte. Each requires REPLY_ROOM bytes at at. The reverse goes in
// first, then the sum, then the texts around them, over the scratch.

// A bare number of up to eight digits. Its sum has at most nine digits,
// the ninth a carry.
inline char* put_reply_up_to_eight(char* at, const BareNumber& bare) noexcept
{
    char* reverse = at + REVERSE.before.size();
    char* reverse_end = put_carry_and_eight(reverse, 0, bare.reverse.low_eight);
    DecimalSum sum = decimal_sum(bare.number.low_eight, bare.reverse.low_eight);
    char* sum_end =
        put_carry_and_eight(reverse_end + BETWEEN_NUMBERS.size(), sum.carry, sum.low_eight);
    return put_texts_around(at, reverse_end, sum_end);
}

// A bare number of nine digits. The lowest eight digits of the number and
// of its reverse add up in their words; the ninth digits add up apart, with
// the carry out of the eight.
inline char* put_reply_nine_digits(char* at, const BareNumber& bare) noexcept
{
    char* reverse = at + REVERSE.before.size();
    char* reverse_end = put_lead_and_eight(reverse, bare.reverse.ninth, bare.reverse.low_eight);
    DecimalSum sum = decimal_sum(bare.number.low_eight, bare.reverse.low_eight);
    unsigned lead = sum.carry + bare.number.ninth + bare.reverse.ninth;
    char* sum_end = put_lead_and_eight(reverse_end + BETWEEN_NUMBERS.size(), lead, sum.low_eight);
    return put_texts_around(at, reverse_end, sum_end);
}

// Any other text, from the values of the line and of its reverse.
inline char* put_reply_from_values(char* at, BothWays values) noexcept
{
    char* reverse_end = int_text_at(values.backwards, at + REVERSE.before.size());
    std::int32_t sum = wrapping_sum(values.forwards, values.backwards);
    char* sum_end = int_text_at(sum, reverse_end + BETWEEN_NUMBERS.size());
    return put_texts_around(at, reverse_end, sum_end);
}

// Lays out the reply to number at at: the reverse and the sum. Returns a
// pointer past the last byte written. Requires REPLY_ROOM bytes at at.
inline char* put_reverse_and_sum(char* at, const LineNumber& number) noexcept
{
    switch (number.kind) {
    case LineKind::up_to_eight:
        return put_reply_up_to_eight(at, number.bare);
    case LineKind::nine_digits:
        return put_reply_nine_digits(at, number.bare);
    case LineKind::other:
        break;
    }
    return put_reply_from_values(at, number.values);
}

// Prints the reply to number: the reverse and the sum, laid out at once
// while a file or a pipe has room to spare for them, otherwise message by
// message (on a console, or at the buffer's end).
inline void print_reverse_and_sum(TextOutput& output, const LineNumber& number) noexcept
{
    if (takes_at_once(output, REPLY_ROOM)) [[likely]] {
        end_messages(output, put_reverse_and_sum(output.buffer + output.used, number));
        return;
    }
    auto [forwards, backwards] = values_of(number);
    print_number(output, REVERSE, backwards);
    print_number(output, SUM, wrapping_sum(forwards, backwards));
}
