// SPDX-License-Identifier: MIT
// Fuzz target: checks quantity_ok and calories_ok on arbitrary text against
// slow versions that never convert to a binary number. The slow versions
// compare the answer's digits, as strings, with exact decimal forms of the
// bounds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "checks.h"
#include "fuzz_check.h"

namespace {

// The dialogue's answers hold at most 127 characters. The checks still give
// exact verdicts on longer texts, so the fuzzer may try those too.
constexpr std::size_t MAX_TEXT = 512;

// A non-negative decimal number: the whole part without leading zeros, and
// the fraction without trailing zeros.
struct Decimal {
    std::string whole;
    std::string fraction;
};

// Returns the number with the leading zeros of whole and the trailing zeros
// of fraction removed.
Decimal normalised(std::string whole, std::string fraction)
{
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return {whole, fraction};
}

// Returns -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const Decimal& a, const Decimal& b)
{
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (int order = a.whole.compare(b.whole); order != 0)
        return order < 0 ? -1 : 1;
    std::size_t width = std::max(a.fraction.size(), b.fraction.size());
    std::string fa = a.fraction + std::string(width - a.fraction.size(), '0');
    std::string fb = b.fraction + std::string(width - b.fraction.size(), '0');
    int order = fa.compare(fb);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Multiplies the decimal digit string digits by factor, in place.
void multiply(std::string& digits, unsigned factor)
{
    unsigned carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        unsigned product = static_cast<unsigned>(*d - '0') * factor + carry;
        *d = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    for (; carry != 0; carry /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
}

// Returns numerator / 2^k exactly, computed as numerator * 5^k / 10^k.
Decimal dyadic(std::uint64_t numerator, std::size_t k)
{
    std::string digits = std::to_string(numerator);
    for (std::size_t i = 0; i < k; ++i)
        multiply(digits, 5);
    digits.insert(0, k + 1 > digits.size() ? k + 1 - digits.size() : 0, '0');
    std::size_t point = digits.size() - k;
    return normalised(digits.substr(0, point), digits.substr(point));
}

// The lowest and highest values of an accepted quantity text. The text is
// rounded to the nearest double, and that double to the nearest float,
// which must lie in [1, 2]. So the double must lie in [1 - 2^-25,
// 2 + 2^-23]. Both ends are halfway points between floats, and their ties
// round to 1.0 and 2.0. Both ends are also doubles with even mantissas, so a
// text half a double step further out still rounds onto them. The text's
// value may therefore lie from 1 - 2^-25 - 2^-54 up to 2 + 2^-23 + 2^-52.
const Decimal& lowest_quantity()
{
    static const Decimal bound =
        dyadic((std::uint64_t{1} << 54) - (std::uint64_t{1} << 29) - 1, 54);
    return bound;
}

const Decimal& highest_quantity()
{
    static const Decimal bound =
        dyadic((std::uint64_t{1} << 53) + (std::uint64_t{1} << 29) + 1, 52);
    return bound;
}

// Returns whether text holds only the digits 0 to 9. True for "".
bool all_digits(const std::string& text)
{
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// Returns 1 if quantity_ok must accept text: digits, optionally followed by
// a point and more digits, with a value within the bounds. Otherwise 0.
int slow_quantity_ok(const std::string& text)
{
    std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (whole.empty() || !all_digits(whole) || !all_digits(fraction))
        return 0;
    Decimal value = normalised(whole, fraction);
    return compare(value, lowest_quantity()) >= 0 && compare(value, highest_quantity()) <= 0;
}

// Returns 1 if calories_ok must accept text: digits only, with a value from
// 1 to 2000. Otherwise 0.
int slow_calories_ok(const std::string& text)
{
    if (text.empty() || !all_digits(text))
        return 0;
    std::string significant = normalised(text, "").whole;
    return !significant.empty() &&
           (significant.size() < 4 || (significant.size() == 4 && significant <= "2000"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), std::min(size, MAX_TEXT));
    // The checks see the text up to its first zero byte, as a C string.
    std::string text = bytes.substr(0, bytes.find('\0'));

    int quantity = quantity_ok(bytes.c_str());
    FUZZ_CHECK(quantity == 0 || quantity == 1, "quantity_ok returned %d", quantity);
    FUZZ_CHECK(quantity == slow_quantity_ok(text), "quantity_ok(\"%s\") = %d", text.c_str(),
               quantity);

    int calories = calories_ok(bytes.c_str());
    FUZZ_CHECK(calories == 0 || calories == 1, "calories_ok returned %d", calories);
    FUZZ_CHECK(calories == slow_calories_ok(text), "calories_ok(\"%s\") = %d", text.c_str(),
               calories);
    return 0;
}
