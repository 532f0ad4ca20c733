#pragma once
// 16.16 fixed-point numbers and 16-bit angles.
#include <cstdint>

using fix = int32_t;     // 16.16, 1.0 is 0x10000
using fixang = int16_t;  // a full turn is 0x10000
using fix64 = int64_t;   // 64 bits on the same 16.16 scale

constexpr fix F1_0 = 0x10000;
constexpr fix F0_5 = 0x8000;
constexpr fix f1_0 = F1_0;

constexpr fix i2f(int i)
{
	return static_cast<fix>(static_cast<uint32_t>(i) << 16);
}
constexpr int f2i(fix f)
{
	return f >> 16;
}
