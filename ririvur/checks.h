// SPDX-License-Identifier: MIT
// The two answer checks of the calorie entry dialogue. Each judges a
// zero-terminated answer and returns the verdict: 1 acceptable, 0 not.
#pragma once

#include <cstdint>

constexpr float QUANTITY_MIN = 1.0f;
constexpr float QUANTITY_MAX = 2.0f;
constexpr std::int32_t CALORIES_MIN = 1;
constexpr std::int32_t CALORIES_MAX = 2000;

// Returns 1 when answer is a quantity from QUANTITY_MIN to QUANTITY_MAX
// inclusive: digits, optionally one point and more digits, nothing else.
// The value is rounded to the nearest double, then to the nearest float,
// and the float is compared.
int quantity_ok(const char* answer) noexcept;

// Returns 1 when answer is digits only, at least one, whose decimal value
// is from CALORIES_MIN to CALORIES_MAX inclusive. Leading zeros count for
// nothing.
int calories_ok(const char* answer) noexcept;
