// SPDX-License-Identifier: MIT
// The number in each line riravurare reads, in the form its reply is made
// from. Most lines are bare numbers: nothing but digits, up to sixteen of
// them, and the line end. Where such a line lies whole in the line reader's
// chunk it is read there, with no copy; any other line is read into the
// loop's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bare_number.h"
#include "both_ways.h"
#include "conversions.h"
#include "line_reader.h"
#include "words.h"

enum class LineKind {
    up_to_eight, // a bare number of up to eight digits, an empty line among them
    nine_digits, // a bare number of nine digits
    other,       // any other line, bare numbers of ten digits and more among them
};

// The number in a line. kind tells which part holds it: bare, the digits,
// for a bare number of up to nine digits; values for any other line. The
// other part is zero and means nothing. Filling values for a bare number
// too would fold its digits twice for nothing: 26 instructions per line on
// the bench's bulk input, a sixth of all riravurare takes.
struct LineNumber {
    LineKind kind;
    BareNumber bare;
    BothWays values;
};

// Returns the values of a bare number of ten to sixteen digits, modulo
// 2^32: a digit run of the first eight digits' values, then of the rest's
// values and count (2 to 8). For "1234567890", the rest is 9 and 0:
//
//     forwards  = 12345678 * 10^2 + 90 = 1234567890
//     backwards = 87654321 + 09 * 10^8 = 987654321
constexpr BothWays ten_to_sixteen_digits(Word first_eight, Word rest, std::size_t count) noexcept
{
    DigitRun run;
    add_digits(run, first_eight, WORD_SIZE);
    add_digits(run, rest, count);
    return {to_int32(run.forwards), to_int32(run.backwards)};
}

// Returns the size of a bare number's line of length digits ahead, the
// digits and the line end after them; 0 where no line end follows them.
inline std::size_t bare_line_size(const BytesAhead& ahead, std::size_t length) noexcept
{
    std::size_t line_end = line_end_size(ahead, length);
    return line_end == 0 ? 0 : length + line_end;
}

// Finds a bare number of up to sixteen digits that lies whole ahead, with
// its line end. Returns the size of its line, digits and line end, and sets
// number; returns 0 for any other line and for a line not pending whole,
// and leaves number alone. Reads only the IN_PLACE_READABLE bytes of ahead
// that BytesAhead promises.
//
// The digits are found a word at a time, as leading_digits finds them, and
// the byte after them must be a line end. For the input "120\n5\n", the
// first word, 31 32 30 0A 35 0A 00 .., leads with three digits, and an LF
// follows them: the bare number 120 in a line of four bytes. For
// "123456789\n", the first word is all digits, and the second, 39 0A 00 ..,
// leads with one more: nine digits in all, in a line of ten bytes.
inline std::size_t bare_line_ahead(const BytesAhead& ahead, LineNumber& number) noexcept
{
    static_assert(IN_PLACE_READABLE >= 2 * WORD_SIZE, "two words are loaded from the bytes ahead");
    auto [first, count] = leading_digits(ahead.bytes);
    if (count < WORD_SIZE) {
        std::size_t size = bare_line_size(ahead, count);
        if (size != 0)
            number = {LineKind::up_to_eight, up_to_eight_digits(first, count), {}};
        return size;
    }
    auto [rest, more] = leading_digits(ahead.bytes + WORD_SIZE);
    std::size_t size = bare_line_size(ahead, WORD_SIZE + more);
    if (size == 0)
        return 0;
    if (more == 0)
        number = {LineKind::up_to_eight, up_to_eight_digits(first, WORD_SIZE), {}};
    else if (more == 1)
        number = {LineKind::nine_digits, nine_digits(first, static_cast<unsigned>(rest)), {}};
    else
        number = {LineKind::other, {}, ten_to_sixteen_digits(first, rest, more)};
    return size;
}

// Returns the number of an answer that read_answer left in line. Requires
// LINE_BUFFER_SIZE bytes at line, every one of them set: the answer's
// digits are read a word at a time, past its zero.
inline LineNumber number_of_answer(const char* line) noexcept
{
    return {LineKind::other, {}, text_to_int_both_ways(line, LINE_BUFFER_SIZE)};
}

// Reads the next line of input and returns its number. A bare number that
// lies whole in the reader's chunk is read there, and line is left as it
// was. Any other line is read into line, as number_of_answer requires it.
inline LineNumber read_line_number(TextInput& input, char* line) noexcept
{
    LineNumber number;
    if (std::size_t size = bare_line_ahead(bytes_ahead(input), number)) {
        take_line_in_place(input, size);
        return number;
    }
    read_answer(input, line, LINE_BUFFER_SIZE);
    return number_of_answer(line);
}

// Returns whether the line's number is 0, the number that ends the run. A
// bare number is 0 when all of its digits are, with no value folded.
inline bool number_is_zero(const LineNumber& number) noexcept
{
    if (number.kind == LineKind::other)
        return number.values.forwards == 0;
    return (number.bare.reverse.low_eight | number.bare.reverse.ninth) == 0;
}

// Returns the values of the line and of its reverse: for printing message
// by message, the rare case.
inline BothWays values_of(const LineNumber& number) noexcept
{
    if (number.kind == LineKind::other)
        return number.values;
    return {value_of(number.bare.number), value_of(number.bare.reverse)};
}
