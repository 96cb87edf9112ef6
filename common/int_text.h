// SPDX-License-Identifier: MIT
// The text form in which messages show integers. What the messages' common
// case runs is defined here, so that it is inlined where the message is laid
// out and its constants stay in registers across a program's loop.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "words.h"

// Room for the text form of any 32-bit integer: a sign, ten digits, the zero byte.
constexpr std::size_t INT_TEXT_SIZE = 12;

namespace int_text_parts {

// "00" to "99": two digits a load.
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

// For each bit width, an addend that makes a value of that width carry into
// bit 32 the count of its digits: the count of the width's smallest value,
// plus one more exactly when the value reaches the next power of ten. One
// load and one addition, where a comparison would wait for a second load.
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

// Negated as unsigned, so that -2^31 has a magnitude too.
constexpr std::uint32_t magnitude_of(std::int32_t value) noexcept
{
    auto magnitude = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - magnitude : magnitude;
}

// Setting the lowest bit changes no digit count and gives 0 its one digit.
constexpr std::size_t count_digits(std::uint32_t value) noexcept
{
    auto top_bit = static_cast<std::size_t>(std::bit_width(value | 1u) - 1);
    return static_cast<std::size_t>((value + DIGIT_COUNT_ADDENDS[top_bit]) >> 32);
}

} // namespace int_text_parts

// Writes value as an optional minus sign and the digits of its magnitude,
// zero-terminated, and returns the number of characters before the zero.
std::size_t int_to_text(std::int32_t value, char* text) noexcept;

// The number of characters int_to_text writes before the zero.
constexpr std::size_t int_text_length(std::int32_t value) noexcept
{
    using namespace int_text_parts;
    return static_cast<std::size_t>(value < 0) + count_digits(magnitude_of(value));
}

// Writes the text of value, int_text_length(value) characters and no zero,
// from start on, and returns its end. The INT_TEXT_SIZE - 1 bytes in front
// of the end are all written, whatever the value: those before start hold no
// meaning and are the caller's to overwrite. A reversed number's length and
// sign are coin tosses to a branch predictor; this takes no branch on them:
// the top two digits come from the pair table, the other eight at once, all
// ten ending at the text's end, and the sign, or a byte the caller
// overwrites, in front of the digits.
inline char* int_text_at(std::int32_t value, char* start) noexcept
{
    using namespace int_text_parts;
    std::uint32_t magnitude = magnitude_of(value);
    std::size_t digits = count_digits(magnitude);
    char* end = start + static_cast<std::size_t>(value < 0) + digits;
    std::uint32_t top = magnitude / 100000000;
    std::memcpy(end - 10, &DIGIT_PAIRS[std::size_t{2} * top], 2);
    store_word(end - 8, eight_digit_characters(magnitude - top * 100000000));
    end[-1 - static_cast<std::ptrdiff_t>(digits)] = '-';
    return end;
}
