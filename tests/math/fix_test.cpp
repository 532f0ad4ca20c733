// Fixed-point arithmetic against exact 128-bit integer arithmetic, the square roots, trigonometry
// and random numbers against an independent model (oracle_cases.h, from fixmath_oracle.py), and
// the tables against their defining formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "math/fix.h"
#include "math/fixtables.h"
#include "math/oracle_cases.h"

namespace {

using i128 = __int128;

// A fix holds 1.0 as 65536, so these limits stand for -32768.0 and just under 32768.0.
constexpr fix fix_min = std::numeric_limits<fix>::min();
constexpr fix fix_max = std::numeric_limits<fix>::max();

// Goes through unsigned types so that dropping the high bits wraps: 2^31 becomes fix_min and 2^46
// becomes 0.
fix low32(i128 v)
{
	return static_cast<fix>(static_cast<uint32_t>(static_cast<unsigned __int128>(v)));
}

// The saturating counterpart of low32: 2^31 becomes fix_max here. Quotients use this one and
// products the other.
fix clamp32(i128 v)
{
	return v > fix_max ? fix_max : v < fix_min ? fix_min : static_cast<fix>(v);
}

// C++ division truncates toward zero, which is the rounding asked of products and quotients.
fix oracle_fixmul(fix a, fix b)
{
	// Widening a first keeps the product exact, up to 2^62. It divides and does not shift because
	// -1 * 1 must give 0, while a right shift of -1 by 16 would give -1.
	return low32(i128{a} * b / 65536);
}

fix oracle_fixdiv(fix a, fix b)
{
	// A zero divisor has the fixed answer 1, whatever a is. Otherwise fix_min / -1 is 2^47 before
	// clamping and comes out as fix_max.
	return b == 0 ? 1 : clamp32(i128{a} * 65536 / b);
}

fix oracle_fixmuldiv(fix a, fix b, fix c)
{
	return c == 0 ? 1 : clamp32(i128{a} * b / c);
}

// Random values spread over every magnitude, not only the huge ones a uniform draw favours.
struct sweep {
	// The fixed seed makes a failing case come back on the next run.
	std::mt19937_64 rng{0x5eed};
	fix next()
	{
		// Shifting a 32-bit draw right by 0 to 31 gives each size of number an equal share; at 31
		// just 0 or -1 is left, so zero divisors turn up too.
		int shift = static_cast<int>(rng() % 32);
		return static_cast<fix>(static_cast<int32_t>(rng() >> 32) >> shift);
	}
};

constexpr int sweep_count = 200000;

// A few values that sit on every boundary of the 32-bit arithmetic.
const std::vector<fix> edge_values{0,       1,         -1,         2,         0x7fff,   0x8000,      -0x8000,
                                   0xffff,  0x10000,   -0x10000,   0x10001,   -0x10001, 0x12345678,  -0x12345678,
                                   fix_max, fix_max - 1, fix_min,  fix_min + 1, 0x7fff0000, -0x7fff0000};

TEST(FixArithmetic, ProductsRoundTowardZeroAndKeepTheLow32Bits)
{
	struct row {
		fix a, b, product;
	};
	// For example -3 * 0x8000 is -98304, or -1.5 units, and truncates to -1. fix_min squared is
	// 2^46 after the division, whose low 32 bits are 0.
	const row rows[] = {
		{-1, 1, 0},           {1, -1, 0},          {-0x10000, 0x8000, -0x8000}, {-3, 0x8000, -1},
		{3, 0x8000, 1},       {0x10000, 0x10000, 0x10000}, {-0x10000, -0x10000, 0x10000},
		{0x18000, 0x18000, 0x24000}, {fix_min, fix_min, 0}, {0x7fffffff, 0x10000, 0x7fffffff},
	};
	for (const row &r : rows) {
		EXPECT_EQ(fixmul(r.a, r.b), r.product) << r.a << " * " << r.b;
		// The 64-bit form keeps what fixmul drops, so fix_min squared must come back as 2^46 here.
		EXPECT_EQ(fixmul64(r.a, r.b), (i128{r.a} * r.b / 65536)) << r.a << " * " << r.b;
	}
	for (fix a : edge_values)
		for (fix b : edge_values) {
			ASSERT_EQ(fixmul(a, b), oracle_fixmul(a, b)) << a << " * " << b;
			ASSERT_EQ(fixmul64(a, b), static_cast<fix64>(i128{a} * b / 65536)) << a << " * " << b;
		}
	sweep s;
	for (int i = 0; i < sweep_count; i++) {
		fix a = s.next(), b = s.next();
		ASSERT_EQ(fixmul(a, b), oracle_fixmul(a, b)) << a << " * " << b;
		ASSERT_EQ(fixmul64(a, b), static_cast<fix64>(i128{a} * b / 65536)) << a << " * " << b;
	}
}

TEST(FixArithmetic, QuotientsTruncateGiveOneForZeroAndSaturate)
{
	struct row {
		fix a, b, quotient;
	};
	// 0x10000 / 0x30000 is 65536 / 3 = 21845.33, hence 0x5555, and its negative is -0x5555 and not
	// one lower.
	const row rows[] = {
		{5, 0, 1},           {fix_min, 0, 1},    {0, 0, 1},          {0x10000, 0x30000, 0x5555},
		{-0x10000, 0x30000, -0x5555}, {0x10000, -0x30000, -0x5555}, {-1, 0x20000, 0},
		{fix_max, 1, fix_max}, {fix_min, 1, fix_min}, {fix_min, -1, fix_max}, {0x8000, 0x10000, 0x8000},
	};
	for (const row &r : rows)
		EXPECT_EQ(fixdiv(r.a, r.b), r.quotient) << r.a << " / " << r.b;
	EXPECT_EQ(fixmuldiv(7, 9, 0), 1);
	// -63 / 2 is -31.5, truncated to -31.
	EXPECT_EQ(fixmuldiv(-7, 9, 2), -31);
	EXPECT_EQ(fixmuldiv(fix_max, fix_max, 1), fix_max);
	// The product is near 2^62 before the division brings it back into range, so it must not be
	// clamped or cut to 32 bits in between.
	EXPECT_EQ(fixmuldiv(fix_max, fix_max, fix_max), fix_max);
	for (fix a : edge_values)
		for (fix b : edge_values) {
			ASSERT_EQ(fixdiv(a, b), oracle_fixdiv(a, b)) << a << " / " << b;
			for (fix c : edge_values)
				ASSERT_EQ(fixmuldiv(a, b, c), oracle_fixmuldiv(a, b, c)) << a << " * " << b << " / " << c;
		}
	sweep s;
	for (int i = 0; i < sweep_count; i++) {
		fix a = s.next(), b = s.next(), c = s.next();
		ASSERT_EQ(fixdiv(a, b), oracle_fixdiv(a, b)) << a << " / " << b;
		ASSERT_EQ(fixmuldiv(a, b, c), oracle_fixmuldiv(a, b, c)) << a << " * " << b << " / " << c;
	}
}

// The high word carries the sign and the low word is unsigned: {0xffffffff, -1} is -2^32 + 2^32 -
// 1 = -1.
i128 quad_value(const quadint &q)
{
	return i128{q.high} * (i128{1} << 32) + q.low;
}

// Bits 16 to 47 of the exact sum, whatever its size.
fix middle_bits(i128 sum)
{
	return low32(sum >> 16);
}

TEST(FixArithmetic, AccumulatorAddsExactProductsAndWrapsIn64Bits)
{
	sweep s;
	for (int round = 0; round < 2000; round++) {
		quadint q{0, 0};
		i128 exact = 0;
		// Up to eight products of at most 2^62 can pass 64 bits. Bits 16 to 47 still match the
		// exact sum, because wrapping at 2^64 changes nothing below that bit.
		int terms = 1 + static_cast<int>(s.rng() % 8);
		for (int t = 0; t < terms; t++) {
			fix a = s.next(), b = s.next();
			fixmulaccum(&q, a, b);
			exact += i128{a} * b;
		}
		ASSERT_EQ(fixquadadjust(&q), middle_bits(exact));
		fixquadnegate(&q);
		// Compares with the bits of -exact and not with the negated result above, since the shift
		// rounds down: a sum of 1 gives 0, but a sum of -1 gives -1.
		ASSERT_EQ(fixquadadjust(&q), middle_bits(-exact));
	}
	// Four products of 2^62 wrap the 64-bit accumulator to zero.
	quadint q{0, 0};
	for (int i = 0; i < 4; i++)
		fixmulaccum(&q, fix_min, fix_min);
	EXPECT_EQ(q.low, 0u);
	EXPECT_EQ(q.high, 0);
	// The adjustment is an arithmetic shift: -1 in the accumulator rounds down to -1.
	q = {0xffffffffu, -1};
	EXPECT_EQ(fixquadadjust(&q), -1);
	// Negating -1 has to carry from the low word into the high one to reach {1, 0}.
	fixquadnegate(&q);
	EXPECT_EQ(quad_value(q), 1);
}

TEST(FixArithmetic, QuadDivisionTruncatesAndKeepsTheLow32Bits)
{
	sweep s;
	for (int i = 0; i < sweep_count; i++) {
		int64_t n = static_cast<int64_t>(s.rng()) >> (s.rng() % 64);
		fix d = s.next();
		// The divisors take the 64-bit number as two words, low first; the signed form then reads
		// the high word's bits as signed.
		uint32_t low = static_cast<uint32_t>(n), high = static_cast<uint32_t>(static_cast<uint64_t>(n) >> 32);
		fix expected = d == 0 ? 1 : low32(i128{n} / d);
		ASSERT_EQ(fixdivquadlong(low, static_cast<int32_t>(high), d), expected) << n << " / " << d;
		uint32_t ud = static_cast<uint32_t>(d);
		// The unsigned form sees the same bits as a large positive number: n = -7 counts as 2^64 -
		// 7.
		uint32_t uexpected = ud == 0 ? 1 : static_cast<uint32_t>(static_cast<uint64_t>(n) / ud);
		ASSERT_EQ(fixdivquadlongu(low, high, ud), uexpected) << n << " / " << ud;
	}
	EXPECT_EQ(fixdivquadlong(0, fix_min, -1), 0);  // 2^63 keeps its low 32 bits
	EXPECT_EQ(fixdivquadlong(7, 0, 0), 1);
	// The two words make -7, and -7 / 2 truncates to -3.
	EXPECT_EQ(fixdivquadlong(0xfffffff9u, -1, 2), -3);
}

TEST(FixSqrt, LongSqrtFollowsItsIterationPath)
{
	struct row {
		int32_t n, root;
	};
	// The roots are not simply rounded and do not even rise steadily: 14 gives 4 and 15 gives 3.
	// The rows pin down where the iteration stops, so a more accurate root would fail here.
	const row rows[] = {{2, 1}, {3, 1}, {10, 3}, {14, 4}, {15, 3}, {0, 0}, {-5, 0}, {fix_min, 0}};
	for (const row &r : rows)
		EXPECT_EQ(long_sqrt(r.n), r.root) << r.n;
	for (const auto &c : oracle::long_sqrt_cases)
		ASSERT_EQ(long_sqrt(c.n), c.root) << c.n;
}

TEST(FixSqrt, QuadSqrtFollowsItsIterationPath)
{
	// A negative high word means a negative number, whose root is 0. The next two rows are 2^32
	// and 2^31, with roots 65536 and 46340.95.
	EXPECT_EQ(quad_sqrt(0xffffffffu, -1), 0u);
	EXPECT_EQ(quad_sqrt(0, 1), 0x10000u);
	EXPECT_EQ(quad_sqrt(0x80000000u, 0), 46341u);
	for (const auto &c : oracle::quad_sqrt_cases)
		ASSERT_EQ(quad_sqrt(c.low, c.high), c.root) << c.high << ":" << c.low;
}

// |r - √n| ≤ 1, in exact integers.
bool within_one_of_root(uint64_t n, uint64_t r)
{
	// r is unsigned, so r - 1 would wrap at 0; the 128-bit squares cannot overflow.
	unsigned __int128 lo = r == 0 ? 0 : (r - 1), hi = r + 1;
	return lo * lo <= n && n <= hi * hi;
}

TEST(FixSqrt, RootsStayWithinOneOfTheTrueRoot)
{
	std::mt19937_64 rng(0xc0ffee);
	for (int i = 0; i < sweep_count; i++) {
		// The shift of at least 1 keeps the top bit clear, as quad_sqrt takes its high word as
		// signed; the 32-bit draw below shifts by at least 33 for the same reason.
		uint64_t n64 = rng() >> (1 + rng() % 63);
		ASSERT_TRUE(within_one_of_root(n64, quad_sqrt(static_cast<uint32_t>(n64), static_cast<int32_t>(n64 >> 32))))
			<< n64;
		int32_t n32 = static_cast<int32_t>(rng() >> (33 + rng() % 31));
		ASSERT_TRUE(within_one_of_root(static_cast<uint64_t>(n32), static_cast<uint64_t>(long_sqrt(n32)))) << n32;
	}
	// A fix root has 8 fractional bits.
	EXPECT_EQ(fix_sqrt(0x40000), 0x20000);
	EXPECT_EQ(fix_sqrt(-0x40000), 0);
	for (int i = 0; i < 10000; i++) {
		fix a = static_cast<fix>(rng() >> 33);
		// With 8 fractional bits the root moves in steps of 256, so the tolerance is one step.
		ASSERT_NEAR(fix_sqrt(a), std::sqrt(a / 65536.0) * 65536, 256) << a;
	}
}

TEST(FixSqrt, InverseRootIsClose)
{
	EXPECT_EQ(fix_isqrt(0), 0);
	EXPECT_EQ(fix_isqrt(-F1_0), 0);
	// A fix of 1 is 2^-16, whose inverse root is 256.0 or 0x1000000; 4 is 2^-14, giving 128.0.
	EXPECT_EQ(fix_isqrt(1), 0x1000000);  // the table's own entry, already exact
	EXPECT_EQ(fix_isqrt(4), 0x800000);
	// Steps grow by 1/256 of the value, so small inputs are tried one by one and large ones
	// thinly. The counter is 64 bits wide because the last step goes past fix_max.
	for (int64_t a = 1; a <= fix_max; a += (a >> 8) + 1) {
		double exact = 65536.0 / std::sqrt(static_cast<double>(a) / 65536.0);
		ASSERT_NEAR(fix_isqrt(static_cast<fix>(a)), exact, exact * 0.004 + 2) << a;
	}
}

// Scaled values must sit far from a rounding boundary, so that any correct sine gives the same
// entries.
void expect_rounds_unambiguously(double scaled, long entry, const char *what, int i)
{
	EXPECT_EQ(std::lround(scaled), entry) << what << " " << i;
	// Measures how far the value lies from a half, where a tiny difference between two sine
	// implementations could change the rounded entry.
	double frac = std::fabs(scaled - std::trunc(scaled));
	EXPECT_GT(std::fabs(frac - 0.5), 1e-6) << what << " " << i;
}

TEST(FixTables, EntriesMatchTheirDefiningFormulas)
{
	for (unsigned i = 0; i < guess_table.size(); i++) {
		unsigned g = guess_table[i];
		// The root of 0 would be 0, but the entry is held at 1 or more.
		EXPECT_EQ(g, std::max(1u, static_cast<unsigned>(std::sqrt(static_cast<double>(i))))) << i;
	}
	for (int i = 0; i < static_cast<int>(sincos_table.size()); i++)
		expect_rounds_unambiguously(16384 * std::sin(2 * M_PI * i / 256), sincos_table[i], "sin", i);
	for (int i = 0; i <= 256; i++) {
		expect_rounds_unambiguously(std::asin(i / 256.0) * 65536 / (2 * M_PI), asin_table[i], "asin", i);
		if (i < 256)  // acos(1) is exactly 0, a boundary of nothing
			expect_rounds_unambiguously(std::acos(i / 256.0) * 65536 / (2 * M_PI), acos_table[i], "acos", i);
	}
	EXPECT_EQ(acos_table[256], 0);
	// The entry after the one for 1.0 repeats it, so a step from 256 to its neighbour changes
	// nothing.
	EXPECT_EQ(asin_table[257], 0x4000);
	EXPECT_EQ(acos_table[257], 0);
	EXPECT_EQ(isqrt_guess_table[0], fix_min);
	for (unsigned i = 1; i < isqrt_guess_table.size(); i++) {
		// floor(2^24 / √i) is the k with k² i ≤ 2^48 < (k + 1)² i.
		unsigned __int128 k = static_cast<uint32_t>(isqrt_guess_table[i]), limit = static_cast<unsigned __int128>(1) << 48;
		// Together the two checks leave a single possible k, in integers, so no floating-point
		// rounding can blur the answer.
		EXPECT_LE(k * k * i, limit) << i;
		EXPECT_GT((k + 1) * (k + 1) * i, limit) << i;
	}
}

TEST(FixTrig, SineAndCosineInterpolateTheTable)
{
	struct row {
		fixang a;
		fix sin, cos;
	};
	const row rows[] = {{0, 0, 0x10000}, {0x4000, 0x10000, 0}, {static_cast<fixang>(0x8000), 0, -0x10000},
	                    {static_cast<fixang>(0xc000), -0x10000, 0}};
	for (const row &r : rows) {
		// Starts at 1, which no row expects, so an output that is never written fails.
		fix s = 1, c = 1;
		fix_sincos(r.a, &s, &c);
		EXPECT_EQ(s, r.sin) << r.a;
		EXPECT_EQ(c, r.cos) << r.a;
	}
	for (const auto &t : oracle::sincos_cases) {
		fix s, c, fs, fc;
		fix_sincos(t.angle, &s, &c);
		fix_fastsincos(t.angle, &fs, &fc);
		ASSERT_EQ(s, t.sin) << t.angle;
		ASSERT_EQ(c, t.cos) << t.angle;
		ASSERT_EQ(fs, t.fast_sin) << t.angle;
		ASSERT_EQ(fc, t.fast_cos) << t.angle;
	}
	// One output alone, and the table's accuracy over every angle.
	for (int a = 0; a < 0x10000; a++) {
		fix s, c, only_s = 0, only_c = 0;
		fix_sincos(static_cast<fixang>(a), &s, &c);
		// Either pointer may be null, and leaving one out must not change the other result.
		fix_sincos(static_cast<fixang>(a), &only_s, nullptr);
		fix_sincos(static_cast<fixang>(a), nullptr, &only_c);
		ASSERT_EQ(only_s, s);
		ASSERT_EQ(only_c, c);
		double t = 2 * M_PI * a / 65536;
		ASSERT_NEAR(s, 65536 * std::sin(t), 10) << a;
		ASSERT_NEAR(c, 65536 * std::cos(t), 10) << a;
	}
}

TEST(FixTrig, ArcSineAndArcCosine)
{
	EXPECT_EQ(fix_acos(-0x10000), 0);
	EXPECT_EQ(fix_acos(fix_min), 0);
	EXPECT_EQ(fix_acos(0x10000), 0);
	// Negative arguments mirror positive ones: half a turn, 0x8000, minus the angle for the
	// positive value.
	EXPECT_EQ(fix_acos(-0x8000), 0x8000 - fix_acos(0x8000));
	EXPECT_EQ(fix_acos(0), 0x4000);
	EXPECT_EQ(fix_asin(0x10000), 0x4000);
	EXPECT_EQ(fix_asin(-0x10000), -0x4000);
	EXPECT_EQ(fix_asin(fix_min), -0x4000);
	for (const auto &t : oracle::arc_cases) {
		ASSERT_EQ(fix_asin(t.v), t.asin) << t.v;
		ASSERT_EQ(fix_acos(t.v), t.acos) << t.v;
	}
	// Stops at 254/256 because the curves turn vertical towards 1.0, where straight lines between
	// table entries stray much further.
	for (fix v = -0xfe00; v <= 0xfe00; v++) {
		ASSERT_NEAR(fix_asin(v), std::asin(v / 65536.0) * 32768 / M_PI, 9) << v;
		ASSERT_NEAR(static_cast<uint16_t>(fix_acos(v)), std::acos(v / 65536.0) * 32768 / M_PI, 9) << v;
	}
}

TEST(FixTrig, Atan2)
{
	struct row {
		fix cos, sin;
		fixang angle;
	};
	// The cosine comes first, unlike in std::atan2. (-5, -5) lies at 225 degrees, which a signed
	// angle holds as -135 degrees or -0x6000.
	const row rows[] = {{0, 0, 0},          {0x10000, 0, 0},        {0, 0x10000, 0x4000},
	                    {-0x10000, 0, static_cast<fixang>(0x8000)}, {0, -0x10000, -0x4000},
	                    {5, 5, 0x2000},     {-5, -5, -0x6000}};
	for (const row &r : rows)
		EXPECT_EQ(fix_atan2(r.cos, r.sin), r.angle) << r.cos << ", " << r.sin;
	for (const auto &t : oracle::atan2_cases)
		ASSERT_EQ(fix_atan2(t.cos, t.sin), t.angle) << t.cos << ", " << t.sin;
	sweep s;
	for (int i = 0; i < sweep_count; i++) {
		fix c = s.next(), sn = s.next();
		if (c == 0 && sn == 0)
			continue;
		double exact = std::atan2(static_cast<double>(sn), static_cast<double>(c)) * 32768 / M_PI;
		// The remainder compares round the circle: -32768 and 32767.5 are half a unit apart,
		// though their plain difference is nearly a whole turn.
		ASSERT_NEAR(std::remainder(fix_atan2(c, sn) - exact, 65536.0), 0, 2) << c << ", " << sn;
	}
}

TEST(FixRandom, SequenceFromSeed)
{
	d_srand(0);
	EXPECT_EQ(d_rand(), 0);
	EXPECT_EQ(d_rand(), 21468);
	for (const auto &c : oracle::rand_cases) {
		d_srand(c.seed);
		for (int v : c.values)
			ASSERT_EQ(d_rand(), v) << c.seed;
	}
	d_srand(99);
	// Each starts at the opposite end, so both ends of the range must really be drawn to pass.
	int lo = 32767, hi = 0;
	for (int i = 0; i < 100000; i++) {
		int v = d_rand();
		lo = std::min(lo, v);
		hi = std::max(hi, v);
	}
	EXPECT_EQ(lo, 0);
	EXPECT_EQ(hi, 32767);
}

}
