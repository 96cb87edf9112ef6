// SPDX-License-Identifier: MIT
#include "conversions.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Past the white space and the sign in front of a number's digits; negative
// tells whether that sign is a minus.
const unsigned char* skip_to_digits(const char* text, bool& negative) noexcept
{
    auto p = reinterpret_cast<const unsigned char*>(text);
    while (is_white_space(*p))
        ++p;
    negative = *p == '-';
    if (is_sign(*p))
        ++p;
    return p;
}

} // namespace

std::int32_t text_to_int(const char* text) noexcept
{
    bool negative = false;
    const unsigned char* p = skip_to_digits(text, negative);
    std::uint32_t value = 0;
    for (; is_decimal_digit(*p); ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return to_int32(negative ? 0u - value : value);
}

namespace {

// "00" to "99": two digits a division, half the divisions of one at a time.
constexpr char DIGIT_PAIRS[] = "00010203040506070809"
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
constexpr std::array<std::uint64_t, 32> DIGIT_COUNT_ADDENDS = [] {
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

// The two characters of a value below 100.
const char* digit_pair(std::uint32_t value) noexcept
{
    return &DIGIT_PAIRS[std::size_t{2} * value];
}

// Negated as unsigned, so that -2^31 has a magnitude too.
std::uint32_t magnitude_of(std::int32_t value) noexcept
{
    auto magnitude = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - magnitude : magnitude;
}

// Setting the lowest bit changes no digit count and gives 0 its one digit.
std::size_t count_digits(std::uint32_t value) noexcept
{
    auto top_bit = static_cast<std::size_t>(std::bit_width(value | 1u) - 1);
    return static_cast<std::size_t>((value + DIGIT_COUNT_ADDENDS[top_bit]) >> 32);
}

// text_to_int of the characters of text in reverse order: white space at the
// end, a sign in front of it, then digits towards the start.
std::int32_t backwards_to_int(const char* text) noexcept
{
    auto first = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = first + std::strlen(text);
    while (p != first && is_white_space(p[-1]))
        --p;
    bool negative = p != first && p[-1] == '-';
    if (p != first && is_sign(p[-1]))
        --p;
    std::uint32_t value = 0;
    for (; p != first && is_decimal_digit(p[-1]); --p)
        value = value * 10u + static_cast<std::uint32_t>(p[-1] - '0');
    return to_int32(negative ? 0u - value : value);
}

} // namespace

// A number as typed, white space and a sign in front of digits that run to
// the end, reads backwards as its digits alone: the last digit counts most.
// Both values come from one scan then; any other text is scanned again.
BothWays text_to_int_both_ways(const char* text) noexcept
{
    bool negative = false;
    const unsigned char* p = skip_to_digits(text, negative);
    std::uint32_t forwards = 0;
    std::uint32_t backwards = 0;
    for (std::uint32_t weight = 1; is_decimal_digit(*p); ++p, weight *= 10u) {
        auto digit = static_cast<std::uint32_t>(*p - '0');
        forwards = forwards * 10u + digit;
        backwards += digit * weight;
    }
    BothWays values{to_int32(negative ? 0u - forwards : forwards), to_int32(backwards)};
    if (*p != '\0')
        values.backwards = backwards_to_int(text);
    return values;
}

std::size_t int_text_length(std::int32_t value) noexcept
{
    return static_cast<std::size_t>(value < 0) + count_digits(magnitude_of(value));
}

// Ten digits from divisions that wait on no length.
void int_text_before(std::int32_t value, char* end) noexcept
{
    std::uint32_t magnitude = magnitude_of(value);
    std::uint32_t low = magnitude % 100000000;
    std::uint32_t upper = low / 10000;
    std::uint32_t lower = low % 10000;
    std::memcpy(end - 10, digit_pair(magnitude / 100000000), 2);
    std::memcpy(end - 8, digit_pair(upper / 100), 2);
    std::memcpy(end - 6, digit_pair(upper % 100), 2);
    std::memcpy(end - 4, digit_pair(lower / 100), 2);
    std::memcpy(end - 2, digit_pair(lower % 100), 2);
    // In front of the digits: the sign, or a byte the caller overwrites.
    end[-1 - static_cast<std::ptrdiff_t>(count_digits(magnitude))] = '-';
}

// The rare caller without room in front of the number: the text is made in
// a place of its own and copied.
std::size_t int_to_text(std::int32_t value, char* text) noexcept
{
    char place[INT_TEXT_SIZE - 1];
    int_text_before(value, place + sizeof place);
    std::size_t length = int_text_length(value);
    std::memcpy(text, place + sizeof place - length, length);
    text[length] = '\0';
    return length;
}
