// SPDX-License-Identifier: MIT
// Fuzz target with four checks on arbitrary text:
// - text_to_int against two other readings of the same rule: the digit
//   run's value kept in 64 bits, whose low half is the value modulo 2^32,
//   and the C library's strtoll where the run is short enough to be exact.
// - text_to_int_both_ways, which reads digits eight at a time, against
//   text_to_int, which reads them one by one, on the text and on a reversed
//   copy.
// - riravurare's reply to the text, read where it lies ahead in the
//   reader's chunk when it is a bare number, and read from the buffer,
//   against the texts of those values.
// - The word helpers, on the same bytes (fuzz_words.cpp).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "conversions.h"
#include "fuzz_check.h"
#include "fuzz_words.h"
#include "int_text.h"
#include "line_number.h"
#include "reply.h"
#include "words.h"

namespace {

// Returns whether c is one of the six white-space characters the
// conversions skip.
bool is_space(unsigned char c)
{
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}
bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Returns the low 32 bits of pattern as a signed value, computed by
// arithmetic rather than by a cast.
std::int64_t signed_32(std::uint64_t pattern)
{
    auto low = static_cast<std::int64_t>(pattern & 0xFFFFFFFFu);
    return low >= (std::int64_t{1} << 31) ? low - (std::int64_t{1} << 32) : low;
}

// A text's value modulo 2^32, as a signed number, and how many digits its
// digit run has.
struct Reading {
    std::int64_t value;
    std::size_t digits;
};

// Returns the reading of p by text_to_int's rule, computed in 64 bits: white
// space, an optional sign, then digits.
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

// Returns strtoll's reading of text, in the C locale, reduced modulo 2^32.
// Requires a digit run of at most 18 digits, which strtoll reads exactly.
std::int64_t library_reading(const char* text)
{
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    FUZZ_CHECK(errno == 0, "strtoll overflowed on a short run");
    return signed_32(static_cast<std::uint64_t>(value));
}

// Checks that number is read from text, whose values text_to_int_both_ways
// read as both, and that riravurare's reply to it is the texts of those
// values: its zero test must agree with them, and the answer laid out must
// be the texts of the reverse and the sum.
void check_reply(const char* text, const LineNumber& number, BothWays both)
{
    BothWays values = values_of(number);
    FUZZ_CHECK(values.forwards == both.forwards && values.backwards == both.backwards,
               "the values of \"%s\"", text);
    FUZZ_CHECK(number_is_zero(number) == (both.forwards == 0), "\"%s\" taken for 0 or not wrongly",
               text);
    char reverse[INT_TEXT_SIZE];
    char sum[INT_TEXT_SIZE];
    int_to_text(both.backwards, reverse);
    int_to_text(wrapping_sum(both.forwards, both.backwards), sum);
    std::string expected = std::string(REVERSE.before) + reverse + std::string(BETWEEN_NUMBERS) +
                           sum + std::string(SUM.after);
    char area[REPLY_ROOM];
    char* end = put_reverse_and_sum(area, number);
    FUZZ_CHECK(std::string_view(area, static_cast<std::size_t>(end - area)) == expected,
               "the answer to \"%s\"", text);
}

// Checks riravurare's reading of text as a line ahead in the reader's chunk,
// ended by an LF: bare_line_ahead must read it exactly when it is nothing
// but digits, up to sixteen of them. The bytes ahead lie in a heap block of
// exactly what the reader promises, so that the sanitizer catches any read
// past it; the data's size chooses the bytes after the zero, which must not
// count. A text with a line end of its own is not one line, and is left out.
void check_line_ahead(const char* text, std::size_t size, BothWays both)
{
    std::size_t length = std::strlen(text);
    if (std::strpbrk(text, "\r\n") != nullptr)
        return;
    std::size_t block_size = std::max(length + 2, IN_PLACE_READABLE);
    auto block = std::make_unique<unsigned char[]>(block_size);
    std::memset(block.get(), "0\n\r"[size % 3], block_size);
    std::memcpy(block.get(), text, length);
    block[length] = '\n';
    block[length + 1] = '\0';
    LineNumber number{};
    std::size_t taken = bare_line_ahead({block.get(), length + 1}, number);
    bool bare = length <= 2 * WORD_SIZE && std::strspn(text, "0123456789") == length;
    FUZZ_CHECK(taken == (bare ? length + 1 : 0), "bare_line_ahead took %zu of \"%s\\n\"", taken,
               text);
    if (bare)
        check_reply(text, number, both);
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
    // The text goes in a heap block of exactly block_size bytes, so that the
    // sanitizer catches any read past it. The data's size chooses how far
    // the block reaches past the text's zero. Those bytes are digits, which
    // must not count.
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
    if (text.size() < LINE_BUFFER_SIZE) { // an answer as read_answer leaves it
        char answer[LINE_BUFFER_SIZE] = {};
        std::memcpy(answer, text.data(), text.size());
        check_reply(c_text, number_of_answer(answer), both);
    }
    check_line_ahead(c_text, size, both);
    check_words(data, size);
    return 0;
}
