// SPDX-License-Identifier: MIT
// Decimal text to the nearest double. A short text gets an exact answer
// from double arithmetic. Any other gets a close guess, corrected by exact
// comparisons with the halfway points next to it.
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "conversions.h"

namespace {

// Significant digits kept exactly. A longer text keeps a nonzero digit in
// place of the rest. The halfway points between doubles near the quantity
// bounds have far fewer digits, so the rounding there stays exact.
constexpr std::ptrdiff_t MAX_DIGITS = 128;
// Values beyond 10^300 and below 10^-300 are clamped. No text of 127
// characters comes near either.
constexpr std::ptrdiff_t MAX_EXPONENT = 300;

// A non-negative integer of up to 1536 bits: enough for the kept digits
// times 5^(300 + 127), times the largest double mantissa and a shift.
constexpr int BIG_LIMBS = 48;
struct Big {
    std::uint32_t limb[BIG_LIMBS];
    int size;
};

// Sets n to n * factor + addend. Requires the result to fit in BIG_LIMBS,
// which the callers ensure by clamping the digits kept and the exponent.
void multiply_add(Big& n, std::uint32_t factor, std::uint32_t addend) noexcept
{
    std::uint64_t carry = addend;
    for (int i = 0; i < n.size; ++i) {
        std::uint64_t product = std::uint64_t{n.limb[i]} * factor + carry;
        n.limb[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        assert(n.size < BIG_LIMBS);
        if (n.size < BIG_LIMBS)
            n.limb[n.size++] = static_cast<std::uint32_t>(carry);
    }
}

// Multiplies n by 5^exponent, thirteen fives at a time.
void multiply_by_power_of_5(Big& n, std::ptrdiff_t exponent) noexcept
{
    constexpr std::uint32_t POW5_13 = 1220703125;
    for (; exponent >= 13; exponent -= 13)
        multiply_add(n, POW5_13, 0);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent)
        rest *= 5;
    multiply_add(n, rest, 0);
}

// Shifts n left by bits. Requires the result to fit in BIG_LIMBS, as for
// multiply_add.
void shift_left(Big& n, std::ptrdiff_t bits) noexcept
{
    auto limbs = static_cast<int>(bits / 32);
    auto shift = static_cast<unsigned>(bits % 32);
    if (n.size == 0)
        return;
    assert(n.size + limbs < BIG_LIMBS);
    if (n.size + limbs >= BIG_LIMBS)
        return;
    n.limb[n.size] = 0;
    for (int i = n.size; i >= 0; --i) {
        std::uint32_t low = i > 0 && shift != 0 ? n.limb[i - 1] >> (32 - shift) : 0;
        n.limb[i + limbs] = (n.limb[i] << shift) | low;
    }
    for (int i = 0; i < limbs; ++i)
        n.limb[i] = 0;
    n.size += limbs + 1;
    while (n.size > 0 && n.limb[n.size - 1] == 0)
        --n.size;
}

// Returns -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const Big& a, const Big& b) noexcept
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// Returns value as a Big.
Big big_from(std::uint64_t value) noexcept
{
    Big n{};
    for (; value != 0; value >>= 32)
        n.limb[n.size++] = static_cast<std::uint32_t>(value);
    return n;
}

// The significant digits of a decimal text: value = digits * 10^exponent.
struct Decimal {
    const char* first = nullptr; // first nonzero digit
    const char* last = nullptr;  // last nonzero digit
    const char* point = nullptr;
    std::ptrdiff_t count = 0; // digits from first to last
    std::ptrdiff_t exponent = 0;
};

// Returns the significant digits of a quantity text and their exponent. A
// text with no nonzero digit gives a count of 0.
Decimal scan(const char* text) noexcept
{
    Decimal d;
    const char* end_of_whole = nullptr;
    const char* p = text;
    for (;; ++p) {
        if (is_decimal_digit(static_cast<unsigned char>(*p))) {
            if (*p != '0') {
                if (d.first == nullptr)
                    d.first = p;
                d.last = p;
            }
        }
        else if (is_decimal_point(static_cast<unsigned char>(*p)) && d.point == nullptr) {
            d.point = p;
        }
        else {
            break;
        }
    }
    if (d.first == nullptr)
        return d;
    end_of_whole = d.point != nullptr ? d.point : p;
    bool point_inside = d.point != nullptr && d.first < d.point && d.point < d.last;
    d.count = d.last - d.first + 1 - (point_inside ? 1 : 0);
    d.exponent = d.last < end_of_whole ? end_of_whole - d.last - 1 : -(d.last - d.point);
    return d;
}

// Calls digit(value) for the first n significant digits.
template <typename F> void for_each_digit(const Decimal& d, std::ptrdiff_t n, F digit) noexcept
{
    for (const char* p = d.first; n > 0; ++p)
        if (p != d.point) {
            digit(static_cast<std::uint32_t>(*p - '0'));
            --n;
        }
}

// Returns the first n significant digits as an integer. Requires n at most
// 19, which fits in 64 bits.
std::uint64_t first_digits_value(const Decimal& d, std::ptrdiff_t n) noexcept
{
    std::uint64_t value = 0;
    for_each_digit(d, n, [&](std::uint32_t digit) { value = value * 10 + digit; });
    return value;
}

// Returns the kept digits as an integer, nine at a time, and sets exponent
// to the power of ten that scales them.
Big big_digits(const Decimal& d, std::ptrdiff_t& exponent) noexcept
{
    Big n{};
    std::ptrdiff_t kept = d.count;
    exponent = d.exponent;
    if (kept > MAX_DIGITS) {
        exponent += kept - MAX_DIGITS;
        kept = MAX_DIGITS - 1;
    }
    std::uint32_t group = 0;
    std::uint32_t scale = 1;
    for_each_digit(d, kept, [&](std::uint32_t digit) {
        group = group * 10 + digit;
        scale *= 10;
        if (scale == 1000000000) {
            multiply_add(n, scale, group);
            group = 0;
            scale = 1;
        }
    });
    multiply_add(n, scale, group);
    if (kept < d.count)
        multiply_add(n, 10, 1);
    return n;
}

// Whether a double product or quotient is rounded to a double only once.
// The x87 unit of 32-bit x86 rounds it to a 64-bit mantissa first, then to
// 53 bits: twice.
constexpr bool ROUNDS_ONCE = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Returns value * 10^exponent, rounded once when both factors are exact.
double scale_by_power_of_10(double value, std::ptrdiff_t exponent) noexcept
{
    for (; exponent > 22; exponent -= 22)
        value *= 1e22;
    for (; exponent < -22; exponent += 22)
        value /= 1e22;
    return exponent >= 0 ? value * POW10[exponent] : value / POW10[-exponent];
}

// The bits of a double, and the double of some bits.
std::uint64_t bits_of(double value) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double from_bits(std::uint64_t bits) noexcept
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Compares digits * 10^exponent with the point halfway between the positive
// normal double b and the next double up: (2m + 1) * 2^(e - 1) for
// b = m * 2^e. Returns -1, 0 or 1 as it lies below, on or above that point.
int compare_with_halfway_above(const Big& digits, std::ptrdiff_t exponent, double b) noexcept
{
    std::uint64_t bits = bits_of(b);
    std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    auto binary_exponent = static_cast<std::ptrdiff_t>(bits >> 52) - 1075;
    Big left = digits;
    Big right = big_from(2 * mantissa + 1);
    if (exponent >= 0)
        multiply_by_power_of_5(left, exponent);
    else
        multiply_by_power_of_5(right, -exponent);
    std::ptrdiff_t twos = binary_exponent - 1 - exponent;
    if (twos >= 0)
        shift_left(right, twos);
    else
        shift_left(left, -twos);
    return compare(left, right);
}

// Returns whichever of two neighbouring doubles has an even mantissa.
double even_of(double a, double b) noexcept
{
    return (bits_of(a) & 1) == 0 ? a : b;
}

// Returns the double nearest digits * 10^exponent, ties to even, walking
// from the guess one double at a time.
double nearest(const Big& digits, std::ptrdiff_t exponent, double guess) noexcept
{
    // Through memory: on the x87 unit the guess may still hold more bits than
    // a double, and every step below must judge the double it returns.
    double b = from_bits(bits_of(guess));
    for (;;) {
        int above = compare_with_halfway_above(digits, exponent, b);
        double up = from_bits(bits_of(b) + 1);
        if (above > 0) {
            b = up;
            continue;
        }
        if (above == 0)
            return even_of(b, up);
        double down = from_bits(bits_of(b) - 1);
        int below = compare_with_halfway_above(digits, exponent, down);
        if (below < 0) {
            b = down;
            continue;
        }
        return below == 0 ? even_of(down, b) : b;
    }
}

} // namespace

double text_to_real(const char* text) noexcept
{
    Decimal d = scan(text);
    if (d.count == 0)
        return 0.0;
    std::ptrdiff_t magnitude = d.exponent + d.count - 1;
    if (magnitude > MAX_EXPONENT)
        return std::numeric_limits<double>::infinity();
    if (magnitude < -MAX_EXPONENT)
        return 0.0;
    // Exact operands give one correct rounding in double arithmetic, where
    // that is done in doubles: the x87 unit rounds to 64 bits, then to 53.
    if (ROUNDS_ONCE && d.count <= 15 && d.exponent >= -22 && d.exponent <= 22)
        return scale_by_power_of_10(static_cast<double>(first_digits_value(d, d.count)),
                                    d.exponent);
    std::ptrdiff_t leading = d.count < 19 ? d.count : 19;
    double guess = scale_by_power_of_10(static_cast<double>(first_digits_value(d, leading)),
                                        d.exponent + d.count - leading);
    std::ptrdiff_t exponent = 0;
    Big digits = big_digits(d, exponent);
    return nearest(digits, exponent, guess);
}
