// SPDX-License-Identifier: MIT
// riravurare's lines as its tests feed them: lines of every kind, the
// values text_to_int gives a line and its reverse, input that hands over a
// stream in reads of a chosen size, and bytes ahead in a block of exactly
// the size the reader promises.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "conversions.h"
#include "line_reader.h"

// The values riravurare must reply to a line with: text_to_int of the line
// and of its characters in reverse order.
inline BothWays expected_values(const std::string& line)
{
    std::string reversed(line.rbegin(), line.rend());
    return {text_to_int(line.c_str()), text_to_int(reversed.c_str())};
}

// The line with the longest reply: a reverse of -2147483648, and the sum
// of 0 and it.
inline const std::string LONGEST_LINE = "0 8463847412-";

// Lines of every kind: bare numbers of one to sixteen digits, the ones
// whose sums carry furthest or whose reverses lead with zeros; numbers of
// ten digits and more, which wrap; signs, spaces and letters around them.
inline std::vector<std::string> lines_of_every_kind()
{
    std::vector<std::string> lines = {
        "0",         "5",          "120",        "007",        "99999999",   "10000000",
        "00000001",  "999999999",  "100000000",  "000000001",  "500000005",  "900000001",
        "123456780", "1234567890", "2147483647", "2147483648", "4294967296", "-12",
        "12-",       "+5",         "-5",         " 12",        "1 2",        "12abc",
        "abc12",     "abc",        "",           "-0",         LONGEST_LINE, std::string(127, '9'),
        "1\xFF",     "\t\v\f 42"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> digit('0', '9');
    for (std::size_t count = 1; count <= 17; ++count)
        for (int round = 0; round < 300; ++round) {
            std::string line;
            for (std::size_t i = 0; i < count; ++i)
                line += static_cast<char>(digit(random));
            lines.push_back(line);
        }
    return lines;
}

// A device that hands over a stream, at most read_size bytes a read, then
// the end of the input for ever.
struct StreamDevice {
    std::string stream;
    std::size_t read_size;
    std::size_t at = 0;
};

inline long stream_read(void* device, unsigned char* bytes, std::size_t size)
{
    auto& d = *static_cast<StreamDevice*>(device);
    std::size_t count = std::min({size, d.read_size, d.stream.size() - d.at});
    std::memcpy(bytes, d.stream.data() + d.at, count);
    d.at += count;
    return static_cast<long>(count);
}

// The bytes ahead as the reader leaves them, in a heap block of exactly
// the bytes it promises: the pending bytes, their zero, and
// IN_PLACE_READABLE bytes from the first in all. A sanitizer sees any read
// past the block. Digits fill the bytes past the zero, as bytes of an
// earlier read may: they must not count.
struct BlockAhead {
    explicit BlockAhead(const std::string& pending)
        : size(std::max(pending.size() + 1, IN_PLACE_READABLE)), bytes(new unsigned char[size])
    {
        std::memset(bytes.get(), '7', size);
        std::memcpy(bytes.get(), pending.data(), pending.size());
        bytes[pending.size()] = '\0';
        ahead = {bytes.get(), pending.size()};
    }
    std::size_t size;
    std::unique_ptr<unsigned char[]> bytes;
    BytesAhead ahead{};
};
