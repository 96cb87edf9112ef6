// SPDX-License-Identifier: MIT
// The two answer checks of the calorie entry dialogue. Each judges a
// zero-terminated answer and returns the verdict: 1 acceptable, 0 not.
#pragma once

#include <cstdint>

constexpr float QUANTITY_MIN = 1.0f;
constexpr float QUANTITY_MAX = 2.0f;
constexpr std::int32_t CALORIES_MIN = 1;
constexpr std::int32_t CALORIES_MAX = 2000;

// Digits, optionally one point and more digits, nothing else; the value,
// rounded to the nearest double and then to the nearest float, from
// QUANTITY_MIN to QUANTITY_MAX inclusive.
int quantity_ok(const char* answer) noexcept;

// Digits only, at least one, whose decimal value is from CALORIES_MIN to
// CALORIES_MAX inclusive; leading zeros count for nothing.
int calories_ok(const char* answer) noexcept;
