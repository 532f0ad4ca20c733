#pragma once
// The tables behind the square roots and the trigonometry. They are computed by the compiler
// from their defining formulas, so every build holds the same entries.
#include <array>
#include <cstdint>

// Integer square root of the index, at least 1: first guess of the square roots.
extern const std::array<uint8_t, 256> guess_table;
// 16384 × sin(2πi/256), rounded; the cosine of i is at i + 64.
extern const std::array<int16_t, 321> sincos_table;
// asin(i/256) and acos(i/256) in 16-bit angle units, rounded, for i up to 256, and a guard entry.
extern const std::array<uint16_t, 258> asin_table;
extern const std::array<uint16_t, 258> acos_table;
// floor(2^24 / √i); entry 0 is never used.
extern const std::array<int32_t, 1024> isqrt_guess_table;
