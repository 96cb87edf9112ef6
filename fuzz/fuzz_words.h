// SPDX-License-Identifier: MIT
// The eight-bytes-at-a-time helpers against their byte-at-a-time forms, on
// every window of eight bytes of the data; a failed check aborts.
#pragma once

#include <cstddef>
#include <cstdint>

void check_words(const std::uint8_t* data, std::size_t size);
