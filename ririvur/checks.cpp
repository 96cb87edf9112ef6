// SPDX-License-Identifier: MIT
#include "checks.h"

#include <limits>

#include "conversions.h"

namespace {

// Returns a pointer past the decimal digits at p.
const unsigned char* skip_digits(const unsigned char* p) noexcept
{
    while (is_decimal_digit(*p))
        ++p;
    return p;
}

// Returns whether text is digits, optionally followed by one point and more
// digits, and nothing else.
bool is_quantity_text(const char* text) noexcept
{
    auto start = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = skip_digits(start);
    if (p == start)
        return false;
    if (is_decimal_point(*p))
        p = skip_digits(p + 1);
    return *p == '\0';
}

// Returns the float nearest to value, ties to even. A value that rounds
// past the largest float becomes infinity here, not through a conversion
// whose result would be undefined.
float nearest_float(double value) noexcept
{
    constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127; // FLT_MAX plus half its last step
    if (value >= FLOAT_OVERFLOW)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

int quantity_ok(const char* answer) noexcept
{
    if (!is_quantity_text(answer))
        return 0;
    float quantity = nearest_float(text_to_real(answer));
    return quantity >= QUANTITY_MIN && quantity <= QUANTITY_MAX ? 1 : 0;
}

int calories_ok(const char* answer) noexcept
{
    auto start = reinterpret_cast<const unsigned char*>(answer);
    const unsigned char* significant = start;
    while (*significant == '0')
        ++significant;
    const unsigned char* end = skip_digits(significant);
    if (end == start || *end != '\0')
        return 0;
    // Judged by the true value: five significant digits are above 2000,
    // whatever text_to_int would wrap them to.
    if (end - significant > 4)
        return 0;
    std::int32_t calories = text_to_int(answer);
    return calories >= CALORIES_MIN && calories <= CALORIES_MAX ? 1 : 0;
}
