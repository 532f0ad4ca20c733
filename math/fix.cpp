/*
 * Does fixed-point arithmetic on 64-bit products and quotients, roots, angles and random numbers.
 * Roots start from a table guess and are refined by Newton steps; sines and arcs are read from
 * tables, mostly with straight-line interpolation. fix_atan2 builds on fix_asin and fix_acos. Only
 * d_rand_seed carries state from one call to the next.
 */
#include "math/fix.h"

#include <cmath>

#include "math/fixtables.h"

uint32_t d_rand_seed;

static uint64_t quad_bits(const quadint *q)
{
	return uint64_t{static_cast<uint32_t>(q->high)} << 32 | q->low;
}

static void set_quad_bits(quadint *q, uint64_t v)
{
	q->low = static_cast<uint32_t>(v);
	q->high = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
}

void fixmulaccum(quadint *q, fix a, fix b)
{
	// Unsigned sums wrap like the hardware accumulator instead of overflowing.
	set_quad_bits(q, quad_bits(q) + static_cast<uint64_t>(int64_t{a} * b));
}

// Two 16.16 factors leave 32 fraction bits in the sum; dropping 16 restores the scale, so 2.0 ×
// 3.0 = 0x600000000 becomes 0x60000. Bits above the low 32 of the result are lost.
fix fixquadadjust(const quadint *q)
{
	return static_cast<fix>(static_cast<uint32_t>(quad_bits(q) >> 16));
}

void fixquadnegate(quadint *q)
{
	set_quad_bits(q, ~quad_bits(q) + 1);
}

fix fixdivquadlong(uint32_t low, int32_t high, fix divisor)
{
	if (divisor == 0)
		return 1;
	uint64_t n = uint64_t{static_cast<uint32_t>(high)} << 32 | low;
	// Magnitudes are divided and the sign is put back, so -7 / 2 gives -3. A quotient beyond 32
	// bits keeps its low bits instead of saturating as fixdiv does.
	bool negative = (high < 0) != (divisor < 0);
	uint64_t mag = high < 0 ? ~n + 1 : n;
	uint64_t d = divisor < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{divisor}) : static_cast<uint64_t>(divisor);
	uint64_t quotient = mag / d;
	return static_cast<fix>(static_cast<uint32_t>(negative ? ~quotient + 1 : quotient));
}

uint32_t fixdivquadlongu(uint32_t low, uint32_t high, uint32_t divisor)
{
	if (divisor == 0)
		return 1;
	return static_cast<uint32_t>((uint64_t{high} << 32 | low) / divisor);
}

int32_t long_sqrt(int32_t n)
{
	if (n <= 0)
		return 0;
	int shift = n >= 1 << 24 ? 12 : n >= 1 << 16 ? 8 : n >= 1 << 8 ? 4 : 0;
	// The low byte of n >> 12 makes a poor guess for n ≥ 2^24; the iteration still converges, and
	// the result depends on its path, so the guess stays as it is.
	int32_t r = guess_table[(n >> shift) & 0xff] << shift;
	r = (r + n / r) / 2;
	r = (r + n / r) / 2;
	for (;;) {
		int32_t q = n / r;
		if (q == r)
			return r;
		int32_t c = (q + r) / 2;
		// Here q and r are neighbours. With r = 4, n = 14 gives q = c = 3 and remainder 2, so 4 is
		// returned; n = 15 leaves no remainder and returns 3.
		if (c == q || c == r)
			return n % c ? c + 1 : c;
		r = c;
	}
}

uint32_t quad_sqrt(uint32_t low, int32_t high)
{
	if (high < 0)
		return 0;
	if (high == 0 && low < 0x80000000u)
		return static_cast<uint32_t>(long_sqrt(static_cast<int32_t>(low)));
	uint64_t n = uint64_t{static_cast<uint32_t>(high)} << 32 | low;
	uint64_t r;
	if (high >= 1 << 24)
		r = uint64_t{guess_table[high >> 24]} << 28;
	else if (high >= 1 << 16)
		r = uint64_t{guess_table[high >> 16]} << 24;
	else if (high >= 1 << 8)
		r = uint64_t{guess_table[high >> 8]} << 20;
	else
		r = uint64_t{guess_table[high]} << 16;
	for (int i = 0; i < 3; i++)
		r = n / r / 2 + r / 2;
	uint64_t c;
	for (;;) {
		uint64_t q = n / r;
		if (q == r)
			return static_cast<uint32_t>(r);
		c = r / 2 + q / 2;
		if (c == q || c == r)
			break;
		r = c;
	}
	return static_cast<uint32_t>(c * (n / c) != n ? c + 1 : c);
}

fix fix_sqrt(fix a)
{
	// The root of the 2^16 scale is 2^8, hence the 256: 4.0 is 262144, its root 512, and 512 × 256
	// is 2.0.
	return long_sqrt(a) * 256;
}

fix fix_isqrt(fix a)
{
	if (a <= 0)
		return 0;
	uint32_t i = static_cast<uint32_t>(a);
	int halvings = 0;
	while (i > 1023) {
		i >>= 1;
		halvings++;
	}
	// Every two halvings cost the inverse root one bit; an odd count rounds up, which keeps the
	// guess low. 4.0 halves 9 times to 512, so its guess shifts by 5.
	int64_t y = isqrt_guess_table[i] >> ((halvings + 1) / 2);
	// The guess lies below the root, so Newton's steps climb towards it; a step that does not
	// climb means rounding has taken over. Near the root a × y² is about 2^48, so it fits.
	for (int step = 0; step < 3; step++) {
		int64_t ay2 = static_cast<int64_t>(static_cast<uint64_t>(y * y) * static_cast<uint32_t>(a) >> 32);
		// This is y × (3 − a × y²) / 2: 16 bits of the shift remove the scale, the last one
		// halves.
		int64_t next = y * (3 * F1_0 - ay2) >> 17;
		if (next <= y)
			break;
		y = next;
	}
	return static_cast<fix>(y);
}

static fix interpolate_sin(unsigned i, unsigned f)
{
	int t0 = sincos_table[i], t1 = sincos_table[i + 1];
	return (t0 + ((t1 - t0) * static_cast<int>(f) >> 8)) * 4;
}

void fix_sincos(fixang a, fix *s, fix *c)
{
	unsigned u = static_cast<uint16_t>(a), i = u >> 8, f = u & 0xff;
	if (s)
		*s = interpolate_sin(i, f);
	// Cosine is sine a quarter turn ahead, 64 of 256 steps, so the table must reach entry 320.
	if (c)
		*c = interpolate_sin(i + 64, f);
}

void fix_fastsincos(fixang a, fix *s, fix *c)
{
	unsigned i = static_cast<uint16_t>(a) >> 8;
	if (s)
		*s = sincos_table[i] * 4;
	if (c)
		*c = sincos_table[i + 64] * 4;
}

static int interpolate_arc(const std::array<uint16_t, 258> &t, uint32_t m)
{
	unsigned i = m >> 8;
	int f = static_cast<int>(m & 0xff), a0 = t[i], a1 = t[i + 1];
	return a0 + ((a1 - a0) * f >> 8);
}

static uint32_t magnitude(fix v)
{
	return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

fixang fix_asin(fix v)
{
	uint32_t m = magnitude(v);
	if (m >= 0x10000)
		return static_cast<fixang>(v < 0 ? -0x4000 : 0x4000);
	int r = interpolate_arc(asin_table, m);
	return static_cast<fixang>(v < 0 ? -r : r);
}

fixang fix_acos(fix v)
{
	uint32_t m = magnitude(v);
	// Kept: -1.0 and below give 0 like +1.0, not half a turn.
	if (m >= 0x10000)
		return 0;
	int r = interpolate_arc(acos_table, m);
	return static_cast<fixang>(v < 0 ? 0x8000 - r : r);
}

fixang fix_atan2(fix cos, fix sin)
{
	double dc = cos, ds = sin;
	double d = std::sqrt(dc * dc + ds * ds);
	if (d == 0)
		return 0;
	// The smaller of the two goes through its own arc function, which avoids the steep ends of
	// both curves.
	if (magnitude(sin) < magnitude(cos)) {
		fixang t = fix_asin(static_cast<fix>(ds / d * 65536.0));
		return static_cast<fixang>(cos < 0 ? 0x8000 - t : t);
	}
	fixang t = fix_acos(static_cast<fix>(dc / d * 65536.0));
	return static_cast<fixang>(sin < 0 ? -t : t);
}

int d_rand()
{
	// The product wraps at 32 bits. From seed 0 the state becomes 12345, whose bits 16 to 30 are
	// clear, so the first number is 0.
	d_rand_seed = d_rand_seed * 1103515245u + 12345u;
	return static_cast<int>(d_rand_seed >> 16 & 0x7fff);
}

void d_srand(unsigned int seed)
{
	d_rand_seed = seed;
}
