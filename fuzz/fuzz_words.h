// SPDX-License-Identifier: MIT
// Checks the eight-bytes-at-a-time helpers against byte-at-a-time versions,
// on every window of eight bytes of the data. A failed check aborts.
#pragma once

#include <cstddef>
#include <cstdint>

void check_words(const std::uint8_t* data, std::size_t size);
