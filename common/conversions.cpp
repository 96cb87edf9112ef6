// SPDX-License-Identifier: MIT
#include "conversions.h"

#include <array>
#include <bit>
#include <cstring>

#include "words.h"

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

namespace {

constexpr std::uint32_t POWERS_OF_TEN[WORD_SIZE + 1] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

// A digit run read both ways at once, modulo 2^32: forwards as a number,
// backwards as the sum of each digit times its weight.
struct DigitRun {
    std::uint32_t forwards = 0;
    std::uint32_t backwards = 0;
    std::uint32_t weight = 1; // of the next digit backwards
};

// Adds the digits among the eight bytes at p to run; their count, WORD_SIZE
// when the run goes on past them. Shifted to the word's last bytes, the
// digits fold forwards as if led by zeros.
std::size_t add_digit_word(DigitRun& run, const unsigned char* p) noexcept
{
    Word values = digit_values(load_word(p));
    std::size_t count = first_marked_byte(non_digit_marks(values));
    values &= first_bytes(count);
    std::uint32_t power = POWERS_OF_TEN[count];
    run.forwards = run.forwards * power + fold_digits(values << ((64 - 8 * count) & 63));
    run.backwards += run.weight * fold_digits_backwards(values);
    run.weight *= power;
    return count;
}

bool has_word_at(const unsigned char* p, const unsigned char* limit) noexcept
{
    return limit - p >= static_cast<std::ptrdiff_t>(WORD_SIZE);
}

// The digit run at p, eight bytes at a time while they lie before limit, the
// rest one by one; p is left on the byte after the run.
DigitRun read_digit_run(const unsigned char*& p, const unsigned char* limit) noexcept
{
    DigitRun run;
    std::size_t count = WORD_SIZE;
    while (count == WORD_SIZE && has_word_at(p, limit)) {
        count = add_digit_word(run, p);
        p += count;
    }
    if (count < WORD_SIZE)
        return run;
    for (; p != limit && is_decimal_digit(*p); ++p, run.weight *= 10u) {
        auto digit = static_cast<std::uint32_t>(*p - '0');
        run.forwards = run.forwards * 10u + digit;
        run.backwards += digit * run.weight;
    }
    return run;
}

} // namespace

// A number as typed, white space and a sign in front of digits that run to
// the end, reads backwards as its digits alone: the last digit counts most.
// Both values come from one scan then; any other text is scanned again.
BothWays text_to_int_both_ways(const char* text, std::size_t size) noexcept
{
    bool negative = false;
    const unsigned char* p = skip_to_digits(text, negative);
    DigitRun run = read_digit_run(p, reinterpret_cast<const unsigned char*>(text) + size);
    BothWays values{to_int32(negative ? 0u - run.forwards : run.forwards), to_int32(run.backwards)};
    if (*p != '\0')
        values.backwards = backwards_to_int(text);
    return values;
}

std::size_t int_text_length(std::int32_t value) noexcept
{
    return static_cast<std::size_t>(value < 0) + count_digits(magnitude_of(value));
}

// The top two digits from the pair table, the other eight at once, all ten
// ending at the text's end; the sign, or a byte the caller overwrites, in
// front of the digits.
char* int_text_at(std::int32_t value, char* start) noexcept
{
    std::uint32_t magnitude = magnitude_of(value);
    std::size_t digits = count_digits(magnitude);
    char* end = start + static_cast<std::size_t>(value < 0) + digits;
    std::uint32_t top = magnitude / 100000000;
    std::memcpy(end - 10, digit_pair(top), 2);
    store_word(end - 8, eight_digit_characters(magnitude - top * 100000000));
    end[-1 - static_cast<std::ptrdiff_t>(digits)] = '-';
    return end;
}

// The rare caller without room in front of the number: the text is made in
// a place of its own and copied.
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
