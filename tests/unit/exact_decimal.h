// SPDX-License-Identifier: MIT
// Exact decimal texts of binary fractions. Tests use them to build inputs
// that sit exactly on a point where rounding changes its result, or one
// unit of the last digit beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace exact_decimal {

// A non-negative integer in base 10^9, least significant limb first.
using Decimal = std::vector<std::uint32_t>;

constexpr std::uint32_t LIMB_BASE = 1000000000;

// Multiplies n by factor in place.
inline void multiply(Decimal& n, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : n) {
        std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % LIMB_BASE);
        carry = product / LIMB_BASE;
    }
    for (; carry != 0; carry /= LIMB_BASE)
        n.push_back(static_cast<std::uint32_t>(carry % LIMB_BASE));
}

// Returns the decimal digits of n. Requires n to have at least one limb.
inline std::string digits_of(const Decimal& n)
{
    std::string text = std::to_string(n.back());
    for (std::size_t i = n.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(n[i]);
        text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
}

// Returns the exact decimal text of mantissa * 2^exponent. A point and the
// fraction digits follow only when there is a fraction: (1, -1) gives "0.5"
// and (2, -1) gives "1".
inline std::string dyadic_text(std::uint64_t mantissa, int exponent)
{
    for (; exponent < 0 && mantissa != 0 && mantissa % 2 == 0; ++exponent)
        mantissa /= 2;
    Decimal n;
    for (; mantissa != 0; mantissa /= LIMB_BASE)
        n.push_back(static_cast<std::uint32_t>(mantissa % LIMB_BASE));
    if (n.empty())
        return "0";
    // Multiplies by several powers at a time. Factors up to 2^29 and 5^13
    // keep each product within 64 bits. A negative exponent multiplies by
    // 5^-exponent, since x / 2^k is x * 5^k / 10^k.
    std::uint32_t base = exponent >= 0 ? 2 : 5;
    int step = exponent >= 0 ? 29 : 13;
    for (int count = exponent >= 0 ? exponent : -exponent; count > 0; count -= step) {
        std::uint32_t factor = 1;
        for (int i = 0; i < step && i < count; ++i)
            factor *= base;
        multiply(n, factor);
    }
    std::string text = digits_of(n);
    if (exponent >= 0)
        return text;
    auto places = static_cast<std::size_t>(-exponent);
    if (text.size() <= places)
        text.insert(0, places + 1 - text.size(), '0');
    text.insert(text.size() - places, 1, '.');
    return text;
}

// Splits a positive normal double into its 53-bit mantissa m and exponent
// e, so that the value is m * 2^e.
inline void split(double value, std::uint64_t& mantissa, int& exponent)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    exponent = static_cast<int>(bits >> 52) - 1075;
}

// Returns the exact decimal text of a positive normal double.
inline std::string exact_text(double value)
{
    std::uint64_t mantissa;
    int exponent;
    split(value, mantissa, exponent);
    return dyadic_text(mantissa, exponent);
}

// Returns the exact decimal text of the point halfway between a positive
// normal double and the next double up.
inline std::string halfway_above(double value)
{
    std::uint64_t mantissa;
    int exponent;
    split(value, mantissa, exponent);
    return dyadic_text(2 * mantissa + 1, exponent - 1);
}

// Returns text padded with fraction zeros to length characters, with one
// unit of its last digit then added (direction +1) or taken away (-1).
// text is digits, optionally followed by a point and more digits. The carry
// or borrow goes as far as needed. Throws std::invalid_argument when text
// is zero and direction is -1, since the result would be negative.
inline std::string nudge_last_digit(std::string text, std::size_t length, int direction)
{
    if (text.find('.') == std::string::npos)
        text += '.';
    if (text.size() < length)
        text.append(length - text.size(), '0');
    char low = direction > 0 ? '9' : '0';
    char wrap = direction > 0 ? '0' : '9';
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '.')
            continue;
        if (text[i] != low) {
            text[i] = static_cast<char>(text[i] + direction);
            return text;
        }
        text[i] = wrap;
    }
    // Every digit was at its limit: a carry puts a 1 in front, a borrow
    // found nothing to take from.
    if (direction < 0)
        throw std::invalid_argument("nudge_last_digit: zero nudged below zero");
    return "1" + text;
}

} // namespace exact_decimal
