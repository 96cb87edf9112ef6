// SPDX-License-Identifier: MIT
// Fuzz target: checks text_to_real on well-formed quantity texts, bit for
// bit, against the C library's correctly rounded strtod. strtod runs in the
// C locale, as the program never sets one. Every input is turned into such a
// text, so that no input is wasted:
// - a '.' is the point if no point came yet and a digit is before it;
// - a digit stands for itself;
// - any other byte stands for the digit of its value modulo 10.
// So a seed file of plain decimal text reads as itself.
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversions.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t MAX_TEXT = 127;

// Returns the quantity text made from the data, at most MAX_TEXT characters.
std::string quantity_text(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    bool point = false;
    for (std::size_t k = 0; k < size && text.size() < MAX_TEXT; ++k) {
        if (data[k] == '.' && !point && !text.empty()) {
            point = true;
            text += '.';
        }
        else if (data[k] >= '0' && data[k] <= '9') {
            text += static_cast<char>(data[k]);
        }
        else {
            text += static_cast<char>('0' + data[k] % 10);
        }
    }
    return text;
}

// Returns the bits of value.
std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text = quantity_text(data, size);
    if (text.empty())
        return 0;
    char* end = nullptr;
    double expected = std::strtod(text.c_str(), &end);
    FUZZ_CHECK(*end == '\0', "strtod stopped early in %s", text.c_str());
    double result = text_to_real(text.c_str());
    FUZZ_CHECK(bits_of(result) == bits_of(expected), "%s: text_to_real %a, strtod %a", text.c_str(),
               result, expected);
    return 0;
}
