// SPDX-License-Identifier: MIT
// Words as the tests spell them: eight bytes in memory order, and digit
// values least significant first as the numbers they make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "words.h"

using Bytes = std::array<unsigned char, WORD_SIZE>;

inline Bytes bytes_of(Word word)
{
    Bytes bytes;
    store_word(bytes.data(), word);
    return bytes;
}

inline Word word_of(const Bytes& bytes)
{
    return load_word(bytes.data());
}

// Returns the number that eight digit values make, least significant first.
inline std::uint64_t number_of(const Bytes& digits)
{
    std::uint64_t value = 0;
    for (std::size_t i = WORD_SIZE; i > 0; --i)
        value = value * 10 + digits[i - 1];
    return value;
}

// Returns the lowest eight digits of value, least significant first.
inline Bytes digits_of(std::uint64_t value)
{
    Bytes digits{};
    for (unsigned char& digit : digits) {
        digit = static_cast<unsigned char>(value % 10);
        value /= 10;
    }
    return digits;
}
