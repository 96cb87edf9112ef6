#include "conversions.h"

std::int32_t text_to_int(const char* text) noexcept
{
    auto p = reinterpret_cast<const unsigned char*>(text);
    while (is_white_space(*p))
        ++p;
    bool negative = *p == '-';
    if (is_sign(*p))
        ++p;
    std::uint32_t value = 0;
    for (; is_decimal_digit(*p); ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return to_int32(negative ? 0u - value : value);
}

std::size_t int_to_text(std::int32_t value, char* text) noexcept
{
    // Negated as unsigned, so that -2^31 has a magnitude too.
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0)
        magnitude = 0u - magnitude;
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0)
        text[length++] = '-';
    while (count > 0)
        text[length++] = digits[--count];
    text[length] = '\0';
    return length;
}
