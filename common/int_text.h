// SPDX-License-Identifier: MIT
// The text form in which messages show integers: a minus sign for a
// negative value, then the digits of its magnitude, nothing else. The
// common case is defined here, in the header, so that it is inlined where
// a message is laid out and its tables stay in registers across a loop.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "words.h"

// Room for the text of any 32-bit integer: a sign, ten digits and a zero.
constexpr std::size_t INT_TEXT_SIZE = 12;

namespace int_text_parts {

// "00" to "99", two characters a value.
inline constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

// For each bit width w, a number that, added to a value whose highest set
// bit is bit w, carries the value's digit count into bit 32. The addend
// holds the count of the smallest such value in its upper half; its lower
// half is 2^32 minus the next power of ten, so that a value that reaches
// that power carries one more. One table load and one addition, where a
// comparison would wait for a second load. Values 64 to 127 have bit 6 as
// their highest, and the addend 2 * 2^32 + (2^32 - 100):
//
//     99 + addend  = 2 * 2^32 + 2^32 - 1    upper half 2: two digits
//     120 + addend = 3 * 2^32 + 20          upper half 3: three digits
inline constexpr std::array<std::uint64_t, 32> DIGIT_COUNT_ADDENDS = [] {
    std::array<std::uint64_t, 32> addends{};
    std::uint64_t power = 10; // the first power of ten above the width's smallest value
    std::uint64_t digits = 1;
    for (int width = 0; width < 32; ++width) {
        while (power <= std::uint64_t{1} << width) {
            power *= 10;
            ++digits;
        }
        addends[static_cast<std::size_t>(width)] =
            (digits << 32) + (power <= UINT32_MAX ? (std::uint64_t{1} << 32) - power : 0);
    }
    return addends;
}();

// Returns the magnitude of value. Negated in unsigned arithmetic, so that
// -2^31 has one too.
constexpr std::uint32_t magnitude_of(std::int32_t value) noexcept
{
    auto magnitude = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - magnitude : magnitude;
}

// Returns the number of decimal digits of value, 1 for 0. Setting the
// lowest bit changes no count and gives 0 a width.
constexpr std::size_t count_digits(std::uint32_t value) noexcept
{
    auto top_bit = static_cast<std::size_t>(std::bit_width(value | 1u) - 1);
    return static_cast<std::size_t>((value + DIGIT_COUNT_ADDENDS[top_bit]) >> 32);
}

} // namespace int_text_parts

// Copies the two digits of value to at, with a leading zero below 10.
// Requires value below 100.
inline void put_digit_pair(char* at, std::size_t value) noexcept
{
    std::memcpy(at, &int_text_parts::DIGIT_PAIRS[2 * value], 2);
}

// Writes the text of value to text, then a zero. Returns the number of
// characters before the zero. Requires INT_TEXT_SIZE bytes at text.
std::size_t int_to_text(std::int32_t value, char* text) noexcept;

// Returns the number of characters in the text of value.
constexpr std::size_t int_text_length(std::int32_t value) noexcept
{
    using namespace int_text_parts;
    return static_cast<std::size_t>(value < 0) + count_digits(magnitude_of(value));
}

// Writes the text of value from start on, without a zero. Returns a pointer
// past the last byte written.
//
// It writes only within the INT_TEXT_SIZE - 1 bytes before the returned
// end, and what it writes in front of start is scratch, left for the caller
// to overwrite (see "Laying out a message in place" in text_output.h).
//
// Why: a reversed number's length and sign are coin tosses to a branch
// predictor, and this takes no branch on them. All ten digits are written,
// ending at the text's end: the top two from the pair table, the other
// eight at once. A minus sign goes in front of the digits that count; for a
// value that is not negative, it lands in the scratch. For -120:
//
//     end = start + 4 (a sign and three digits)
//     "00" at end - 10, "00000120" at end - 8:   0000000120
//     '-' at end - 4, which is start:            000000-120
//     the text from start:                             -120
inline char* int_text_at(std::int32_t value, char* start) noexcept
{
    using namespace int_text_parts;
    std::uint32_t magnitude = magnitude_of(value);
    std::size_t digits = count_digits(magnitude);
    char* end = start + static_cast<std::size_t>(value < 0) + digits;
    std::uint32_t top = magnitude / 100000000;
    put_digit_pair(end - 10, top);
    store_word(end - 8, eight_digit_characters(magnitude - top * 100000000));
    end[-1 - static_cast<std::ptrdiff_t>(digits)] = '-';
    return end;
}
