// SPDX-License-Identifier: MIT
// Checks the eight-bytes-at-a-time helpers against byte-at-a-time versions,
// on any bytes. fuzz_text_to_int runs these checks on its data. For each
// window of eight bytes:
// - the searches for control bytes, for bytes below any limit, and for
//   non-digits;
// - the leading digits folded into a value, forwards and backwards;
// - the first four bytes read as a number and made into text, as eight
//   digits and as a whole integer, against the C library's formatting;
// - the bytes read as digit values, made into text, and added to the next
//   window's.
#include <cstdio>
#include <cstring>

#include "bare_number.h"
#include "fuzz_check.h"
#include "fuzz_words.h"
#include "int_text.h"
#include "words.h"

namespace {

// Returns the index of the first of the eight bytes for which is_stop
// holds, or WORD_SIZE if there is none.
template <class Predicate> std::size_t first_stop(const unsigned char* bytes, Predicate is_stop)
{
    std::size_t i = 0;
    while (i < WORD_SIZE && !is_stop(bytes[i]))
        ++i;
    return i;
}

// Checks the searches on the eight bytes: for the first control byte, for
// the first byte below limit (taken modulo 0x81), and for the first
// non-digit, with the mask of the digits before it.
void check_searches(const unsigned char* bytes, unsigned char limit)
{
    Word word = load_word(bytes);
    std::size_t control = first_marked_byte(bytes_below_marks(word, '\r' + 1));
    FUZZ_CHECK(control == first_stop(bytes, [](unsigned char c) { return c <= '\r'; }),
               "control byte found at %zu", control);
    limit = static_cast<unsigned char>(limit % 0x81);
    std::size_t below = first_marked_byte(bytes_below_marks(word, limit));
    FUZZ_CHECK(below == first_stop(bytes, [limit](unsigned char c) { return c < limit; }),
               "byte below 0x%02x found at %zu", limit, below);
    Word marks = non_digit_marks(digit_values(word));
    std::size_t digits = first_marked_byte(marks);
    FUZZ_CHECK(digits == first_stop(bytes, [](unsigned char c) { return c < '0' || c > '9'; }),
               "non-digit found at %zu", digits);
    unsigned char mask[WORD_SIZE];
    store_word(mask, bytes_before_first_mark(marks));
    for (std::size_t i = 0; i < WORD_SIZE; ++i)
        FUZZ_CHECK(mask[i] == (i < digits ? 0xFF : 0x00), "mask of %zu digits", digits);
}

// Checks that the digits before the first non-digit fold into their value,
// forwards and backwards, as the conversion folds them.
void check_folds(const unsigned char* bytes)
{
    Word word = load_word(bytes);
    Word marks = non_digit_marks(digit_values(word));
    std::size_t count = first_marked_byte(marks);
    Word values = digit_values(word) & bytes_before_first_mark(marks);
    std::uint32_t forwards = 0;
    std::uint32_t backwards = 0;
    for (std::size_t i = 0; i < count; ++i) {
        forwards = forwards * 10 + static_cast<std::uint32_t>(bytes[i] - '0');
        backwards = backwards * 10 + static_cast<std::uint32_t>(bytes[count - 1 - i] - '0');
    }
    Word at_end = count == 0 ? 0 : values << (8 * (WORD_SIZE - count));
    FUZZ_CHECK(fold_digits(at_end) == forwards, "%zu digits folded forwards", count);
    FUZZ_CHECK(fold_digits_backwards(values) == backwards, "%zu digits folded backwards", count);
}

// Checks the texts made from the first four bytes read as a number: its
// lowest eight decimal digits, and the whole signed integer.
void check_texts(const unsigned char* bytes)
{
    std::uint32_t pattern = 0;
    std::memcpy(&pattern, bytes, sizeof pattern);
    char expected[32];
    std::uint32_t eight = pattern % 100000000;
    std::snprintf(expected, sizeof expected, "%08u", static_cast<unsigned>(eight));
    char characters[WORD_SIZE];
    store_word(characters, eight_digit_characters(eight));
    FUZZ_CHECK(std::memcmp(characters, expected, WORD_SIZE) == 0, "eight digits of %u",
               static_cast<unsigned>(eight));

    auto value = static_cast<std::int32_t>(pattern);
    std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
    char area[2 * INT_TEXT_SIZE];
    char* start = area + INT_TEXT_SIZE;
    char* end = int_text_at(value, start);
    auto length = static_cast<std::size_t>(end - start);
    FUZZ_CHECK(length == std::strlen(expected) && std::memcmp(start, expected, length) == 0,
               "text of %d", static_cast<int>(value));
}

// Reads each byte as a digit value (modulo 10), the first byte the least
// significant in the sum. Checks the characters made from the values, with
// leading zeros dropped unless the first byte's low bit says that digits
// lead them, and their sum with the next window's values.
void check_digit_values(const unsigned char* bytes, const unsigned char* next)
{
    unsigned char values[WORD_SIZE];
    unsigned char others[WORD_SIZE];
    for (std::size_t i = 0; i < WORD_SIZE; ++i) {
        values[i] = static_cast<unsigned char>(bytes[i] % 10);
        others[i] = static_cast<unsigned char>(next[i] % 10);
    }
    bool after_lead = (bytes[0] & 1) != 0;
    std::size_t first = 0;
    while (!after_lead && first < WORD_SIZE - 1 && values[first] == 0)
        ++first;
    char characters[WORD_SIZE];
    DigitCharacters made = digit_characters(load_word(values), after_lead);
    std::size_t length = made.length;
    store_word(characters, made.text);
    FUZZ_CHECK(length == WORD_SIZE - first, "%zu characters, %zu expected", length,
               WORD_SIZE - first);
    for (std::size_t i = 0; i < length; ++i)
        FUZZ_CHECK(characters[i] == '0' + values[first + i], "character %zu", i);

    std::uint64_t a = 0;
    std::uint64_t b = 0;
    for (std::size_t i = WORD_SIZE; i > 0; --i) {
        a = a * 10 + values[i - 1];
        b = b * 10 + others[i - 1];
    }
    unsigned char sum[WORD_SIZE];
    DecimalSum made_sum = decimal_sum(load_word(values), load_word(others));
    unsigned carry = made_sum.carry;
    store_word(sum, made_sum.low_eight);
    std::uint64_t expected = a + b;
    FUZZ_CHECK(carry == expected / 100000000, "carry of %llu",
               static_cast<unsigned long long>(expected));
    for (std::size_t i = 0; i < WORD_SIZE; ++i, expected /= 10)
        FUZZ_CHECK(sum[i] == expected % 10, "digit %zu of a sum", i);
}

} // namespace

// Runs every check on each window of eight bytes. A window's search limit
// is the byte as far from the data's end as the window is from its start.
void check_words(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at + WORD_SIZE <= size; ++at) {
        check_searches(data + at, data[size - 1 - at]);
        check_folds(data + at);
        check_texts(data + at);
        if (at + 2 * WORD_SIZE <= size)
            check_digit_values(data + at, data + at + WORD_SIZE);
    }
}
