#pragma once
// 16.16 fixed-point numbers, 16-bit angles, their arithmetic, trigonometry and the game's random
// numbers. Every result here is exact to the bit: physics, demos and network peers depend on it.
#include <cstdint>
#include <limits>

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

// A 64-bit accumulator for sums of fixed-point products.
struct quadint {
	uint32_t low;
	int32_t high;
};

namespace fix_detail {
constexpr fix saturate(int64_t v)
{
	if (v > std::numeric_limits<fix>::max())
		return std::numeric_limits<fix>::max();
	if (v < std::numeric_limits<fix>::min())
		return std::numeric_limits<fix>::min();
	return static_cast<fix>(v);
}
}

// Product rounded toward zero; a product beyond 32 bits keeps its low 32 bits.
constexpr fix fixmul(fix a, fix b)
{
	int64_t p = int64_t{a} * b;
	if (p < 0)
		p += 0xffff;
	return static_cast<fix>(p >> 16);
}

// The same rounding, keeping all 64 bits of the shifted product.
constexpr fix64 fixmul64(fix a, fix b)
{
	int64_t p = int64_t{a} * b;
	if (p < 0)
		p += 0xffff;
	return p >> 16;
}

// Quotient truncated toward zero; 1 for a zero divisor (callers rely on never dividing by zero).
// A quotient beyond the range of fix saturates.
constexpr fix fixdiv(fix a, fix b)
{
	if (b == 0)
		return 1;
	return fix_detail::saturate(int64_t{a} * 65536 / b);
}

// (a × b) / c through 64 bits, truncated toward zero; 1 for c = 0; saturates like fixdiv.
constexpr fix fixmuldiv(fix a, fix b, fix c)
{
	if (c == 0)
		return 1;
	return fix_detail::saturate(int64_t{a} * b / c);
}

void fixmulaccum(quadint *q, fix a, fix b);
fix fixquadadjust(const quadint *q);
void fixquadnegate(quadint *q);
fix fixdivquadlong(uint32_t low, int32_t high, fix divisor);
uint32_t fixdivquadlongu(uint32_t low, uint32_t high, uint32_t divisor);

int32_t long_sqrt(int32_t n);
uint32_t quad_sqrt(uint32_t low, int32_t high);
fix fix_sqrt(fix a);
fix fix_isqrt(fix a);

// Either output may be null.
void fix_sincos(fixang a, fix *s, fix *c);
void fix_fastsincos(fixang a, fix *s, fix *c);
fixang fix_asin(fix v);
fixang fix_acos(fix v);
fixang fix_atan2(fix cos, fix sin);

// State of d_rand; 0 at start.
extern uint32_t d_rand_seed;

// The next number from 0 to 32767.
int d_rand();
void d_srand(unsigned int seed);
