// SPDX-License-Identifier: MIT
#include "conversions.h"

#include <cstring>

#include "int_text.h"

std::int32_t text_to_int(const char* text) noexcept
{
    bool negative = false;
    const unsigned char* p = skip_to_digits(reinterpret_cast<const unsigned char*>(text), negative);
    std::uint32_t value = 0;
    for (; is_decimal_digit(*p); ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return to_int32(negative ? 0u - value : value);
}

// For the rare caller without room for int_text_at's scratch: the text is
// made in a place of its own, then copied.
std::size_t int_to_text(std::int32_t value, char* text) noexcept
{
    char place[2 * INT_TEXT_SIZE];
    std::size_t length = int_text_length(value);
    char* start = place + INT_TEXT_SIZE;
    int_text_at(value, start);
    std::memcpy(text, start, length);
    text[length] = '\0';
    return length;
}
