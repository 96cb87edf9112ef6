// SPDX-License-Identifier: MIT
// text_to_int on arbitrary text against two other readings of the same rule:
// the digit run's value kept in 64 bits (2^32 divides 2^64, so the low half
// is the value modulo 2^32), and the C library's strtoll where the run is
// short enough for it to be exact. text_to_int_both_ways, which reads digits
// eight at a time, against text_to_int, which reads them one by one, of the
// text and of a reversed copy. riravurare's answer to the text, made from a
// bare number's digits, against the texts of those values. The word helpers
// on the same bytes (fuzz_words.cpp).
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "answer.h"
#include "conversions.h"
#include "fuzz_check.h"
#include "fuzz_words.h"
#include "int_text.h"
#include "words.h"

namespace {

bool is_space(unsigned char c)
{
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}
bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The pattern's value in the signed 32-bit range, by arithmetic on the value.
std::int64_t signed_32(std::uint64_t pattern)
{
    auto low = static_cast<std::int64_t>(pattern & 0xFFFFFFFFu);
    return low >= (std::int64_t{1} << 31) ? low - (std::int64_t{1} << 32) : low;
}

struct Reading {
    std::int64_t value;
    std::size_t digits;
};

Reading wide_reading(const unsigned char* p)
{
    while (is_space(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; is_digit(*p); ++p, ++digits)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
    return {signed_32(negative ? ~magnitude + 1 : magnitude), digits};
}

// strtoll in the C locale; exact while the run has at most 18 digits.
std::int64_t library_reading(const char* text)
{
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    FUZZ_CHECK(errno == 0, "strtoll overflowed on a short run");
    return signed_32(static_cast<std::uint64_t>(value));
}

// bare_number takes the text where it is one to nine digits and nothing
// else, in a buffer of more than a word (the block always holds the zero
// after the digits). riravurare's answer to
// the line, made from its digits or its values, is the text of the values
// text_to_int_both_ways read, and its zero test agrees with them.
void check_answer(const char* text, std::size_t size, BothWays both)
{
    std::size_t length = std::strlen(text);
    bool bare = size > WORD_SIZE && length >= 1 && length <= BARE_DIGITS_MOST &&
                std::strspn(text, "0123456789") == length;
    LineNumber number = read_line_number(text, size);
    FUZZ_CHECK((number.bare.kind != BareKind::none) == bare, "bare_number misjudged \"%s\"", text);
    BothWays values = values_of(number);
    FUZZ_CHECK(values.forwards == both.forwards && values.backwards == both.backwards,
               "values of \"%s\" folded from its digits", text);
    FUZZ_CHECK(number_is_zero(number) == (both.forwards == 0), "\"%s\" taken for 0 or not wrongly",
               text);
    char reverse[INT_TEXT_SIZE];
    char sum[INT_TEXT_SIZE];
    int_to_text(both.backwards, reverse);
    int_to_text(wrapping_sum(both.forwards, both.backwards), sum);
    std::string expected = std::string(REVERSE.before) + reverse + std::string(BETWEEN_NUMBERS) +
                           sum + std::string(SUM.after);
    char area[ANSWER_ROOM];
    char* end = put_reverse_and_sum(area, number);
    FUZZ_CHECK(std::string_view(area, static_cast<std::size_t>(end - area)) == expected,
               "the answer to \"%s\"", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c_text = text.c_str();
    std::int32_t result = text_to_int(c_text);
    Reading wide = wide_reading(reinterpret_cast<const unsigned char*>(c_text));
    FUZZ_CHECK(result == wide.value, "text_to_int gave %d, the 64-bit reading %lld", result,
               static_cast<long long>(wide.value));
    if (wide.digits <= 18) {
        std::int64_t library = library_reading(c_text);
        FUZZ_CHECK(result == library, "text_to_int gave %d, strtoll %lld", result,
                   static_cast<long long>(library));
    }
    std::string reversed(std::string_view(c_text).rbegin(), std::string_view(c_text).rend());
    // In a heap block of exactly the size given, so that the sanitizer sees
    // any read past it; the data's size picks where the block ends, and
    // digits after the text's zero must not count.
    std::size_t block_size = text.size() + 1 + size % (2 * WORD_SIZE + 1);
    auto block = std::make_unique<char[]>(block_size);
    std::memset(block.get(), '7', block_size);
    std::memcpy(block.get(), text.data(), text.size() + 1);
    BothWays both = text_to_int_both_ways(block.get(), block_size);
    FUZZ_CHECK(both.forwards == result, "text_to_int_both_ways read %d forwards, text_to_int %d",
               both.forwards, result);
    std::int32_t backwards = text_to_int(reversed.c_str());
    FUZZ_CHECK(both.backwards == backwards,
               "text_to_int_both_ways read %d backwards, text_to_int of the reverse %d",
               both.backwards, backwards);
    check_answer(block.get(), block_size, both);
    check_words(data, size);
    return 0;
}
