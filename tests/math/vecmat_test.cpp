// Vectors and matrices: products against exact 128-bit sums, the rest on cases whose exact answer
// is known (axis rotations, orthonormal matrices, lengths at both ends of the range) and on the
// independent model's orientation cases (oracle_cases.h).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

#include "math/oracle_cases.h"
#include "math/vecmat.h"

// Runs the vector, matrix, angle and quaternion routines on rows of known answers, then on seeded
// random input, and compares whole values with the operators below. These and the printers sit at
// global scope beside the vms types, because gtest finds them by argument-dependent lookup and
// would miss them in the unnamed namespace. Matrices are read by index through row and row_entry,
// on which the expected products and the tolerance checks are built. Routines such as vm_vec_add
// return their destination, so calls can be compared or nested directly.
bool operator==(const vms_vector &a, const vms_vector &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool operator==(const vms_matrix &a, const vms_matrix &b)
{
	return a.rvec == b.rvec && a.uvec == b.uvec && a.fvec == b.fvec;
}
bool operator==(const vms_angles &a, const vms_angles &b)
{
	return a.p == b.p && a.b == b.b && a.h == b.h;
}
bool operator==(const vms_quaternion &a, const vms_quaternion &b)
{
	return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}
// Makes gtest show the components of a failed comparison instead of raw bytes.
void PrintTo(const vms_vector &v, std::ostream *os)
{
	*os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
void PrintTo(const vms_matrix &m, std::ostream *os)
{
	*os << "r";
	PrintTo(m.rvec, os);
	*os << " u";
	PrintTo(m.uvec, os);
	*os << " f";
	PrintTo(m.fvec, os);
}
void PrintTo(const vms_angles &a, std::ostream *os)
{
	*os << "p " << a.p << " b " << a.b << " h " << a.h;
}
void PrintTo(const vms_quaternion &q, std::ostream *os)
{
	*os << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}

namespace {

using i128 = __int128;
constexpr fix fix_min = std::numeric_limits<fix>::min();
constexpr fix fix_max = std::numeric_limits<fix>::max();
constexpr fix ONE = F1_0;

fix middle_bits(i128 sum)
{
	// The shift rounds down, so a sum of -1 gives -1. This differs from fixmul, which rounds
	// toward zero and would give 0.
	return static_cast<fix>(static_cast<uint32_t>(static_cast<unsigned __int128>(sum >> 16)));
}

fix oracle_dot(const vms_vector &a, const vms_vector &b)
{
	// Sums first and shifts once. Shifting each term would lose the fractions: three terms of
	// 0x8000 add up to 0x18000 and give 1, but give 0 one at a time.
	return middle_bits(i128{a.x} * b.x + i128{a.y} * b.y + i128{a.z} * b.z);
}

fix row_entry(const vms_vector &v, int i)
{
	return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Rows count as right, up, forward, the same order as the nine numbers in from_flat. An index
// above 1 means forward, so callers must stay within 0 to 2.
const vms_vector &row(const vms_matrix &m, int i)
{
	return i == 0 ? m.rvec : i == 1 ? m.uvec : m.fvec;
}

struct sweep {
	std::mt19937_64 rng{0x7ec};
	fix next()
	{
		int shift = static_cast<int>(rng() % 32);
		return static_cast<fix>(static_cast<int32_t>(rng() >> 32) >> shift);
	}
	// Braces evaluate their items from left to right, which parentheses would not promise, so a
	// seed gives the same vectors with any compiler.
	vms_vector vec() { return {next(), next(), next()}; }
	vms_matrix mat() { return {vec(), vec(), vec()}; }
	vms_angles angles()
	{
		// Takes the top 16 bits, so the angles cover the full circle evenly.
		auto a = [this] { return static_cast<fixang>(rng() >> 48); };
		return {a(), a(), a()};
	}
};

vms_matrix from_flat(const int32_t (&m)[9])
{
	return {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}};
}

// Largest difference between matching entries.
fix max_difference(const vms_matrix &a, const vms_matrix &b)
{
	// Entries are subtracted in 32 bits, so both matrices need values well inside the range, such
	// as rotations have.
	fix d = 0;
	for (int r = 0; r < 3; r++)
		for (int c = 0; c < 3; c++)
			d = std::max(d, static_cast<fix>(std::abs(row_entry(row(a, r), c) - row_entry(row(b, r), c))));
	return d;
}

// Rows of unit length and at right angles, to within tol.
void expect_orthonormal(const vms_matrix &m, fix tol)
{
	for (int r = 0; r < 3; r++) {
		EXPECT_NEAR(vm_vec_mag(row(m, r)), ONE, tol) << r;
		// Starting at r + 1 visits each pair of rows once: 0-1, 0-2 and 1-2.
		for (int c = r + 1; c < 3; c++)
			EXPECT_NEAR(vm_vec_dotprod(row(m, r), row(m, c)), 0, tol) << r << c;
	}
	// Right-handed in the engine's sense: up = forward × right.
	vms_vector u;
	vm_vec_crossprod(u, m.fvec, m.rvec);
	// A mirrored matrix also has unit rows at right angles, but gives about -1.0 here. The
	// tolerance is doubled because the errors of several rows come together.
	EXPECT_NEAR(vm_vec_dotprod(u, m.uvec), ONE, 2 * tol);
}

TEST(VecmatProducts, DotAndCrossKeepBits16To47OfTheExactSums)
{
	// Through fixmul each term here would round to zero on its own.
	EXPECT_EQ(vm_vec_dotprod({1, 1, 1}, {0x8000, 0x8000, 0x8000}), 1);
	EXPECT_EQ(vm_vec_dotprod({-1, 0, 0}, {1, 0, 0}), -1);
	// The exact sum, 3 × 2^62, leaves 3 × 2^46 after the shift, and its low 32 bits are 0: dot
	// products wrap and do not saturate.
	EXPECT_EQ(vm_vec_dotprod({fix_min, fix_min, fix_min}, {fix_min, fix_min, fix_min}), 0);  // 3 × 2^62
	vms_vector x{ONE, 0, 0}, y{0, ONE, 0}, z{0, 0, ONE}, d;
	EXPECT_EQ(vm_vec_crossprod(d, x, y), z);
	EXPECT_EQ(vm_vec_crossprod(d, y, x), (vms_vector{0, 0, -ONE}));
	sweep s;
	for (int i = 0; i < 100000; i++) {
		vms_vector a = s.vec(), b = s.vec(), p = s.vec();
		ASSERT_EQ(vm_vec_dotprod(a, b), oracle_dot(a, b));
		ASSERT_EQ(vm_vec_dot3(a.x, a.y, a.z, b), oracle_dot(a, b));
		vms_vector cross{middle_bits(i128{a.y} * b.z - i128{a.z} * b.y), middle_bits(i128{a.z} * b.x - i128{a.x} * b.z),
		                 middle_bits(i128{a.x} * b.y - i128{a.y} * b.x)};
		// The routine has to read what it needs from t before writing to it; storing x early would
		// spoil the other two components.
		vms_vector t = a;
		ASSERT_EQ(vm_vec_crossprod(t, t, b), cross);  // destination aliasing a source
		// The random points can lie more than 2^31 apart, so the expected difference is taken in
		// unsigned arithmetic, which wraps without overflowing.
		vms_vector diff{static_cast<fix>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(a.x)),
		                static_cast<fix>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(a.y)),
		                static_cast<fix>(static_cast<uint32_t>(p.z) - static_cast<uint32_t>(a.z))};
		// The arguments are the point, the plane's normal and a point on the plane; the result is
		// (p - a) · b.
		ASSERT_EQ(vm_dist_to_plane(p, b, a), oracle_dot(diff, b));
	}
}

TEST(VecmatProducts, RotationAndMatrixProductAgainstExactSums)
{
	sweep s;
	for (int i = 0; i < 20000; i++) {
		vms_matrix a = s.mat(), b = s.mat();
		vms_vector v = s.vec(), d;
		// Rotating takes the dot product with each row, so the result gives v's share along right,
		// up and forward.
		ASSERT_EQ(vm_vec_rotate(d, v, a), (vms_vector{oracle_dot(v, a.rvec), oracle_dot(v, a.uvec), oracle_dot(v, a.fvec)}));
		vms_matrix expected;
		for (int r = 0; r < 3; r++) {
			fix e[3];
			// Entry (r, c) is row r of b times column c of a. As vectors are rotated by rows, this
			// is the order that applies a first and b second.
			for (int c = 0; c < 3; c++)
				e[c] = oracle_dot(row(b, r), {row_entry(a.rvec, c), row_entry(a.uvec, c), row_entry(a.fvec, c)});
			(r == 0 ? expected.rvec : r == 1 ? expected.uvec : expected.fvec) = {e[0], e[1], e[2]};
		}
		// m serves as second factor and destination, so the product must be complete before any of
		// it is stored.
		vms_matrix m = b;
		ASSERT_EQ(vm_matrix_x_matrix(m, a, m), expected);
	}
	// b applied after a: a quarter turn of pitch, then of heading.
	vms_matrix pitch, heading, both;
	vm_angles_2_matrix(pitch, {0x4000, 0, 0});
	vm_angles_2_matrix(heading, {0, 0, 0x4000});
	vm_matrix_x_matrix(both, pitch, heading);
	// Quarter turns hold just 0 and ±1.0, so nothing is rounded and the two routes must agree
	// exactly, even for components as small as 3.
	for (vms_vector v : {vms_vector{ONE, 0, 0}, vms_vector{0, ONE, 0}, vms_vector{0, 0, ONE}, vms_vector{3, -7, 11}}) {
		vms_vector once, twice, direct;
		vm_vec_rotate(once, v, pitch);
		vm_vec_rotate(twice, once, heading);
		EXPECT_EQ(vm_vec_rotate(direct, v, both), twice);
	}
	vms_matrix t, product;
	vm_copy_transpose_matrix(t, both);
	// For a rotation the transpose is the inverse; with these entries the product is the identity
	// to the last bit.
	EXPECT_EQ(vm_matrix_x_matrix(product, both, t), vmd_identity_matrix);
	// The form with one argument transposes in place, which undoes the copy above.
	EXPECT_EQ(vm_transpose_matrix(t), both);
}

TEST(VecmatMagnitude, ExactQuickAndDistances)
{
	struct row {
		vms_vector v;
		fix mag, quick;
	};
	// The quick figures follow from t = middle / 4 + smallest / 8 and largest + t + t / 2. For 3,
	// 4, 0 that is t = 0.75 and 4 + 0.75 + 0.375 = 5.125.
	const row rows[] = {
		{{0, 0, 0}, 0, 0},
		{{3 * ONE, 4 * ONE, 0}, 5 * ONE, 0x52000},  // quick: 5.125
		{{ONE, ONE, ONE}, 0x1bb68, 0x19000},        // quick: 1.5625
		{{3 * ONE, -4 * ONE, 12 * ONE}, 13 * ONE, 0xe1000},      // quick: 14.0625
		{{fix_max, 0, 0}, fix_max, fix_max},
		{{fix_min, 0, 0}, fix_max, fix_max},  // 2^31 saturates
		{{fix_min, fix_min, fix_min}, fix_max, fix_max},
	};
	for (const row &r : rows) {
		EXPECT_EQ(vm_vec_mag(r.v), r.mag);
		EXPECT_EQ(vm_vec_mag_quick(r.v), r.quick);
	}
	// The quick magnitude sorts the components: any order and any signs give the same.
	const fix c[3] = {ONE, 3 * ONE, 2 * ONE};
	for (int i = 0; i < 48; i++) {
		// i runs through 6 orders times 8 sign patterns; p picks the order and the three bits of
		// sx the signs.
		int p = i % 6, sx = i / 6;
		// p / 2 chooses the first component and p % 2 which of the other two comes next; p = 3
		// gives 1, 0. The indices add up to 3, so the last is what remains.
		int o[3] = {p / 2, (p / 2 + 1 + p % 2) % 3, 0};
		o[2] = 3 - o[0] - o[1];
		vms_vector v{(sx & 1 ? -1 : 1) * c[o[0]], (sx & 2 ? -1 : 1) * c[o[1]], (sx & 4 ? -1 : 1) * c[o[2]]};
		// For sizes 3, 2 and 1, t is 2/4 + 1/8 = 0.625 and the total 3.9375.
		EXPECT_EQ(vm_vec_mag_quick(v), 3 * ONE + (ONE / 2 + ONE / 8) + (ONE / 2 + ONE / 8) / 2);
	}
	EXPECT_EQ(vm_vec_dist({ONE, 2 * ONE, 3 * ONE}, {4 * ONE, 6 * ONE, 15 * ONE}), 13 * ONE);
	EXPECT_EQ(vm_vec_dist_quick({3 * ONE, 0, 0}, {0, 4 * ONE, 0}), 0x52000);
	sweep s;
	for (int i = 0; i < 100000; i++) {
		vms_vector v = s.vec();
		i128 sum = i128{v.x} * v.x + i128{v.y} * v.y + i128{v.z} * v.z;
		i128 m = vm_vec_mag(v);
		// A saturated magnitude tells just that the true length is at least about fix_max, so
		// there is no upper bound to check.
		if (m == fix_max) {
			ASSERT_GE(sum, i128{fix_max - 1} * (fix_max - 1)) << v.x << " " << v.y << " " << v.z;
			continue;
		}
		ASSERT_TRUE((m - 1) * (m - 1) <= sum && sum <= (m + 1) * (m + 1)) << v.x << " " << v.y << " " << v.z;
	}
}

TEST(VecmatNormalize, ZeroVectorsAreLeftAlone)
{
	vms_vector zero{0, 0, 0}, d{7, 8, 9};
	EXPECT_EQ(vm_vec_normalize(zero), 0);
	EXPECT_EQ(zero, vmd_zero_vector);
	EXPECT_EQ(vm_vec_copy_normalize(d, zero), 0);
	EXPECT_EQ(vm_vec_copy_normalize_quick(d, zero), 0);
	// The copying forms return 0 without writing, so d still has its old values.
	// vm_vec_normalized_dir below stores the difference before normalizing, so there d becomes
	// zero.
	EXPECT_EQ(d, (vms_vector{7, 8, 9}));
	EXPECT_EQ(vm_vec_normalized_dir(d, {ONE, 2, 3}, {ONE, 2, 3}), 0);
	EXPECT_EQ(d, vmd_zero_vector);
}

TEST(VecmatNormalize, LengthsFromTheSmallestToBeyondTheRange)
{
	struct row {
		vms_vector v, unit;
		fix mag;
	};
	const row rows[] = {
		{{1, 0, 0}, {ONE, 0, 0}, 1},
		{{0, -1, 0}, {0, -ONE, 0}, 1},
		{{0, 0, fix_max}, {0, 0, ONE}, fix_max},
		{{3 * ONE, 4 * ONE, 0}, {39321, 52428, 0}, 5 * ONE},
		{{1 << 30, 1 << 30, 1 << 30}, {37837, 37837, 37837}, 1859775393},
		// Longer than a fix can hold: the magnitude saturates, the direction stays right.
		{{fix_min, 0, 0}, {-ONE, 0, 0}, fix_max},
		{{fix_min, fix_min, fix_min}, {-37837, -37837, -37837}, fix_max},
	};
	for (const row &r : rows) {
		vms_vector v = r.v, d;
		EXPECT_EQ(vm_vec_copy_normalize(d, r.v), r.mag);
		EXPECT_EQ(d, r.unit);
		EXPECT_EQ(vm_vec_normalize(v), r.mag);
		EXPECT_EQ(v, r.unit);
	}
	vms_vector q{3 * ONE, 4 * ONE, 0};
	EXPECT_EQ(vm_vec_normalize_quick(q), 0x52000);
	// Dividing by the estimate 5.125 instead of 5 leaves the vector about 2.4% short of unit
	// length: 3 / 5.125 of 65536 is 38362.
	EXPECT_EQ(q, (vms_vector{38362, 51150, 0}));
	vms_vector d;
	// The direction runs from the last argument to the one before it: (5, 1, -1) - (1, 1, -1) =
	// (4, 0, 0).
	EXPECT_EQ(vm_vec_normalized_dir(d, {5 * ONE, ONE, -ONE}, {ONE, ONE, -ONE}), 4 * ONE);
	EXPECT_EQ(d, (vms_vector{ONE, 0, 0}));
	EXPECT_EQ(vm_vec_normalized_dir_quick(d, {ONE, -ONE, 3 * ONE}, {ONE, ONE, 3 * ONE}), 2 * ONE);
	EXPECT_EQ(d, (vms_vector{0, -ONE, 0}));
	// Long enough vectors come out of unit length to within the rounding of their magnitude.
	sweep s;
	for (int i = 0; i < 50000; i++) {
		vms_vector v = s.vec();
		// The magnitude is a whole number of units, so for a very short vector its rounding is a
		// large part of the length and would spoil the result.
		if (vm_vec_mag(v) < ONE)
			continue;
		vm_vec_normalize(v);
		ASSERT_NEAR(vm_vec_mag(v), ONE, 3) << v.x << " " << v.y << " " << v.z;
	}
}

TEST(VecmatNormal, DifferencesAreBroughtIntoRangeBeforeTheCrossProduct)
{
	struct row {
		vms_vector p0, p1, p2, perp;
	};
	// The length of the result says nothing about the triangle's size: sides of 0x100 and of
	// 0x1000000 both end as 1.0. Use just its direction. Three equal points have no direction and
	// must give zero, with no shift that could bring them into range.
	const row rows[] = {
		{{0, 0, 0}, {0x100, 0, 0}, {0x100, 0x100, 0}, {0, 0, ONE}},                  // shifted left by 8
		{{0, 0, 0}, {0x1000000, 0, 0}, {0x1000000, 0x1000000, 0}, {0, 0, ONE}},      // right by 8
		{{0, 0, 0}, {0x400000, 0, 0}, {0x400000, 0x400000, 0}, {0, 0, ONE}},         // right by 4 + 2
		{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 0, 0x9000}},                           // left by 14: 0xc000²
		{{0, 0, 0}, {-0x1000000, 0, 0}, {-0x1000000, 0, -0x1000000}, {0, -ONE, 0}},  // arithmetic shifts
		{{0, 0, 0}, {ONE, 0, 0}, {ONE, 0, ONE}, {0, -ONE, 0}},                       // already in range
		{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {0, 0, 0}},
	};
	for (const row &r : rows) {
		vms_vector d;
		EXPECT_EQ(vm_vec_perp(d, r.p0, r.p1, r.p2), r.perp);
	}
	vms_vector n;
	EXPECT_EQ(vm_vec_normal(n, {0, 0, 0}, {10 * ONE, 0, 0}, {10 * ONE, 10 * ONE, 0}), (vms_vector{0, 0, ONE}));
	// The same triangle in reverse order gives the opposite normal.
	EXPECT_EQ(vm_vec_normal(n, {10 * ONE, 10 * ONE, 0}, {10 * ONE, 0, 0}, {0, 0, 0}), (vms_vector{0, 0, -ONE}));
	// Sides of 3 have a product of 9, which the 16-bit shift would turn into 0 had they not been
	// scaled up first.
	EXPECT_EQ(vm_vec_normal(n, {0, 0, 0}, {0, 3, 0}, {0, 3, 3}), (vms_vector{ONE, 0, 0}));
}

TEST(VecmatAngles, DeltaAngleIsSignedByTheReferenceVector)
{
	const vms_vector x{ONE, 0, 0}, y{0, ONE, 0}, z{0, 0, ONE}, minus_x{-ONE, 0, 0}, minus_z{0, 0, -ONE};
	// x × y is z, so a reference along z makes the angle positive and one against it negative.
	// Without a reference the angle has no sign.
	EXPECT_EQ(vm_vec_delta_ang_norm(x, y, &z), 0x4000);
	EXPECT_EQ(vm_vec_delta_ang_norm(x, y, &minus_z), -0x4000);
	EXPECT_EQ(vm_vec_delta_ang_norm(x, y, nullptr), 0x4000);
	EXPECT_EQ(vm_vec_delta_ang_norm(x, x, &z), 0);
	EXPECT_EQ(vm_vec_delta_ang_norm(x, minus_x, nullptr), 0);  // kept: acos of -1.0 is 0
	// This form normalizes its inputs first, so lengths of 5 and 1/4 do not affect the angle; the
	// _norm form expects unit vectors.
	EXPECT_EQ(vm_vec_delta_ang({5 * ONE, 0, 0}, {0, ONE / 4, 0}, &minus_z), -0x4000);
	EXPECT_EQ(vm_vec_delta_ang({ONE, ONE, 0}, {0, 3 * ONE, 0}, &z), 0x2000);
}

TEST(VecmatSimple, SumsAveragesAndScaling)
{
	vms_vector d;
	EXPECT_EQ(vm_vec_add(d, {fix_max, 1, -1}, {1, 2, -2}), (vms_vector{fix_min, 3, -3}));  // wraps
	EXPECT_EQ(vm_vec_sub(d, {fix_min, 1, 0}, {1, 2, fix_min}), (vms_vector{fix_max, -1, fix_min}));
	d = {1, 2, 3};
	EXPECT_EQ(vm_vec_add2(d, {1, 1, 1}), (vms_vector{2, 3, 4}));
	EXPECT_EQ(vm_vec_sub2(d, {2, 2, 2}), (vms_vector{0, 1, 2}));
	// Averages truncate toward zero and do not overflow.
	EXPECT_EQ(vm_vec_avg(d, {-1, -3, fix_max}, {0, 0, fix_max}), (vms_vector{0, -1, fix_max}));
	// Four times fix_min is -2^33, so the sum needs more than 32 bits before it is divided. -3 / 4
	// truncates to 0 and 7 / 4 to 1.
	EXPECT_EQ(vm_vec_avg4(d, {-1, fix_min, 7}, {-1, fix_min, 0}, {-1, fix_min, 0}, {0, fix_min, 0}),
	          (vms_vector{0, fix_min, 1}));
	// Products by fixmul round toward zero.
	d = {1, -1, 0x18000};
	EXPECT_EQ(vm_vec_scale(d, ONE / 2), (vms_vector{0, 0, 0xc000}));
	// -3 times -0.5 is 1.5 and gives 1, while 3 gives -1: equal sizes, whatever the sign.
	EXPECT_EQ(vm_vec_copy_scale(d, {-3, 3, ONE}, -ONE / 2), (vms_vector{1, -1, -ONE / 2}));
	EXPECT_EQ(vm_vec_scale_add(d, {10, 10, 10}, {-3, 3, ONE}, ONE / 2), (vms_vector{9, 11, 10 + ONE / 2}));
	d = {fix_max, 0, 0};
	// The sum wraps as in vm_vec_add: fix_max + 1.0 ends at fix_min + ONE - 1.
	EXPECT_EQ(vm_vec_scale_add2(d, {ONE, 0, 0}, ONE), (vms_vector{fix_min + ONE - 1, 0, 0}));
	EXPECT_EQ(vm_vec_make(d, 4, 5, 6), (vms_vector{4, 5, 6}));
}

TEST(VecmatSimple, ScalingByARatioInSinglePrecision)
{
	struct row {
		vms_vector v;
		fix n, d;
		vms_vector result;
	};
	// The expected values hold for float arithmetic and would change in double or fixed point. 3 *
	// -3/4 is -2.25, truncated to -2.
	const row rows[] = {
		{{7, -7, 0x10001}, 1, 2, {3, -3, 0x8000}},              // truncated toward zero
		{{16777217, 0, 0}, 5, 5, {16777216, 0, 0}},             // 2^24 + 1 is not a float
		{{fix_max, fix_min, 1}, 2, 1, {fix_max, fix_min, 2}},   // saturates
		{{ONE, -ONE, 3}, -3 * ONE, 4 * ONE, {-49152, 49152, -2}},
		{{5, 6, 7}, 9, 0, {5, 6, 7}},                           // zero divisor: unchanged
	};
	for (const row &r : rows) {
		vms_vector v = r.v;
		EXPECT_EQ(vm_vec_scale2(v, r.n, r.d), r.result) << r.n << " / " << r.d;
	}
}

TEST(VecmatMatrix, AnglesToMatrix)
{
	struct row {
		vms_angles a;
		vms_matrix m;
	};
	// The rows fix the signs of the three angles: a positive quarter of heading turns forward to
	// +x, one of pitch turns it down to -y, and one of bank turns right to +y.
	const row rows[] = {
		{{0, 0, 0}, vmd_identity_matrix},
		{{0, 0, 0x4000}, {{0, 0, -ONE}, {0, ONE, 0}, {ONE, 0, 0}}},
		{{0x4000, 0, 0}, {{ONE, 0, 0}, {0, 0, ONE}, {0, -ONE, 0}}},
		{{0, 0x4000, 0}, {{0, ONE, 0}, {-ONE, 0, 0}, {0, 0, ONE}}},
		{{0, 0, static_cast<fixang>(0x8000)}, {{-ONE, 0, 0}, {0, ONE, 0}, {0, 0, -ONE}}},
	};
	for (const row &r : rows) {
		vms_matrix m;
		EXPECT_EQ(vm_angles_2_matrix(m, r.a), r.m);
	}
	for (const auto &c : oracle::orient_cases) {
		vms_matrix m;
		ASSERT_EQ(vm_angles_2_matrix(m, {c.p, c.b, c.h}), from_flat(c.m)) << c.p << " " << c.b << " " << c.h;
	}
	sweep s;
	for (int i = 0; i < 2000; i++) {
		vms_matrix m;
		vm_angles_2_matrix(m, s.angles());
		expect_orthonormal(m, 64);  // the interpolated sines are good to about 10 units
	}
	vms_matrix m;
	EXPECT_EQ(vm_vec_ang_2_matrix(m, {0, 0, ONE}, 0), vmd_identity_matrix);
	// A direction along x with no bank equals a quarter turn of heading, and bank alone equals the
	// bank row, so the two ways of building a matrix agree.
	EXPECT_EQ(vm_vec_ang_2_matrix(m, {ONE, 0, 0}, 0), rows[1].m);
	EXPECT_EQ(vm_vec_ang_2_matrix(m, {0, 0, ONE}, 0x4000), rows[3].m);
	// A direction far from unit length: the square of its y wraps to about -2^31, and 1.0 minus
	// it must wrap too (the root of the negative result is 0), not overflow.
	vm_vec_ang_2_matrix(m, {0, -11863284, 0}, 0);
	// Forward is stored as it was given, without normalizing.
	EXPECT_EQ(m.fvec, (vms_vector{0, -11863284, 0}));
}

TEST(VecmatMatrix, VectorsToMatrix)
{
	// Recognizable values that are no rotation, so the last row shows that a zero forward vector
	// leaves the matrix unwritten.
	const vms_matrix untouched{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
	// The lengths differ from 1.0 on purpose: the inputs need not be unit vectors here.
	const vms_vector up{0, 3 * ONE, 0}, right{2 * ONE, 0, 0}, zero{0, 0, 0};
	struct row {
		vms_vector f;
		const vms_vector *u, *r;
		vms_matrix m;
	};
	const vms_vector along_x{2 * ONE, 0, 0}, along_z{0, 0, ONE};
	const row rows[] = {
		{{0, ONE, 0}, nullptr, nullptr, {{ONE, 0, 0}, {0, 0, -ONE}, {0, ONE, 0}}},
		{{0, -4 * ONE, 0}, nullptr, nullptr, {{ONE, 0, 0}, {0, 0, ONE}, {0, -ONE, 0}}},
		{{0, 0, 5 * ONE}, &up, nullptr, vmd_identity_matrix},
		{{0, 0, 5 * ONE}, nullptr, &right, vmd_identity_matrix},
		{{0, 0, 5 * ONE}, &zero, &right, vmd_identity_matrix},  // a zero up vector counts as none
		{{0, 0, 5 * ONE}, nullptr, nullptr, vmd_identity_matrix},
		// An up vector along forward skips the right vector and takes the default.
		{{ONE, 0, 0}, &along_x, &along_z, {{0, 0, -ONE}, {0, ONE, 0}, {ONE, 0, 0}}},
		{{0, 0, 0}, &up, &right, untouched},
	};
	for (const row &r : rows) {
		vms_matrix m = untouched;
		EXPECT_EQ(vm_vector_2_matrix(m, r.f, r.u, r.r), r.m);
	}
	vms_matrix m = untouched;
	// The _norm form takes vectors that are already of unit length; rows[0].f is 1.0 along y and
	// serves as up.
	EXPECT_EQ(vm_vector_2_matrix_norm(m, {0, 0, ONE}, &rows[0].f, nullptr), vmd_identity_matrix);
	// Any forward and up not close to parallel: forward keeps its direction, up stays in their
	// plane.
	sweep s;
	for (int i = 0; i < 5000; i++) {
		vms_vector f = s.vec(), u = s.vec(), unit_f, unit_u, c;
		if (vm_vec_mag(f) < ONE || vm_vec_mag(u) < ONE)
			continue;
		vm_vec_copy_normalize(unit_f, f);
		vm_vec_copy_normalize(unit_u, u);
		// Below a sine of 1/8, about 7 degrees, the cross product is short and its rounding weighs
		// too much for the tolerance of 16.
		if (vm_vec_mag(vm_vec_crossprod(c, unit_u, unit_f)) < ONE / 8)
			continue;
		vm_vector_2_matrix(m, f, &u, nullptr);
		// Forward is normalized and nothing more, so it matches exactly; up is the vector that
		// gets bent to fit.
		ASSERT_EQ(m.fvec, unit_f);
		expect_orthonormal(m, 16);
		// Right stands at a right angle to the requested up as well, which is what keeps the final
		// up in the plane of the two inputs.
		EXPECT_NEAR(vm_vec_dotprod(m.rvec, unit_u), 0, 16);
	}
}

TEST(VecmatMatrix, ExtractAngles)
{
	// Non-zero at the start, so the zeros expected for the identity must have been written.
	vms_angles a{1, 2, 3};
	EXPECT_EQ(vm_extract_angles_matrix(a, vmd_identity_matrix), (vms_angles{0, 0, 0}));
	for (const auto &c : oracle::orient_cases)
		ASSERT_EQ(vm_extract_angles_matrix(a, from_flat(c.m)), (vms_angles{c.angles[0], c.angles[1], c.angles[2]}))
			<< c.p << " " << c.b << " " << c.h;
	// Away from straight up and down the angles come back.
	sweep s;
	for (int i = 0; i < 5000; i++) {
		vms_angles in = s.angles(), out;
		// A third of the range is at most 60 degrees either way. Past 90 degrees the same
		// orientation has another set of angles, and near it heading and bank can no longer be
		// told apart.
		in.p = static_cast<fixang>(in.p / 3);
		vms_matrix m;
		vm_extract_angles_matrix(out, vm_angles_2_matrix(m, in));
		// The cast to 16 bits wraps the difference, so angles on either side of half a turn count
		// as close.
		ASSERT_NEAR(static_cast<int16_t>(out.p - in.p), 0, 8) << in.p << " " << in.b << " " << in.h;
		ASSERT_NEAR(static_cast<int16_t>(out.b - in.b), 0, 8) << in.p << " " << in.b << " " << in.h;
		ASSERT_NEAR(static_cast<int16_t>(out.h - in.h), 0, 8) << in.p << " " << in.b << " " << in.h;
	}
	struct row {
		vms_vector v;
		vms_angles a;
	};
	// A direction alone cannot show bank, so that angle comes back as 0. The signs match the
	// matrix rows: looking down is a positive pitch.
	const row rows[] = {
		{{0, 0, ONE}, {0, 0, 0}},
		{{3 * ONE, 0, 0}, {0, 0, 0x4000}},
		{{0, 0, -ONE}, {0, 0, static_cast<fixang>(0x8000)}},
		{{0, -5 * ONE, 0}, {0x4000, 0, 0}},
		{{0, ONE, 0}, {-0x4000, 0, 0}},
		{{0, 0, 0}, {1, 2, 3}},  // untouched
	};
	for (const row &r : rows) {
		a = {1, 2, 3};
		EXPECT_EQ(vm_extract_angles_vector(a, r.v), r.a);
	}
}

TEST(VecmatQuaternion, PackingAndUnpacking)
{
	struct row {
		vms_angles a;
		vms_quaternion q;
		fix back_tolerance;
	};
	// Components are 16-bit with 1.0 as 32768, one more than the type can hold. The matrix still
	// comes back exactly in the first four rows, since a quaternion and its negative are the same
	// rotation when the other components are 0.
	const row rows[] = {
		{{0, 0, 0}, {-32768, 0, 0, 0}, 0},  // kept: an exact 1.0 is stored as -32768
		{{static_cast<fixang>(0x8000), 0, 0}, {0, -32768, 0, 0}, 0},
		{{0, 0, static_cast<fixang>(0x8000)}, {0, 0, -32768, 0}, 0},
		{{0, static_cast<fixang>(0x8000), 0}, {0, 0, 0, -32768}, 0},
		// √2 with 8 fractional bits is 362/256: w = 0.25 × 2 × 362/256, y = -2 / (2 × 362/256).
		{{0, 0, 0x4000}, {23168, 0, -23172, 0}, 16},
	};
	for (const row &r : rows) {
		vms_matrix m, back;
		vms_quaternion q;
		vm_angles_2_matrix(m, r.a);
		vms_quaternion_from_matrix(q, m);
		EXPECT_EQ(q, r.q);
		vms_matrix_from_quaternion(back, q);
		EXPECT_LE(max_difference(back, m), r.back_tolerance);
	}
	vms_matrix m;
	vms_matrix_from_quaternion(m, {-32768, 0, 0, 0});
	EXPECT_EQ(m, vmd_identity_matrix);
	// Diagonal entries a little over 1.0: w saturates instead of wrapping to a negative value.
	vms_quaternion q;
	// 0x10400 is 1.015625, so w is √(1 + 3 × 1.015625) / 2, about 1.006, and is held at 32767.
	vms_quaternion_from_matrix(q, {{0x10400, 0, 0}, {0, 0x10400, 0}, {0, 0, 0x10400}});
	EXPECT_EQ(q, (vms_quaternion{32767, 0, 0, 0}));
	for (const auto &c : oracle::orient_cases) {
		vms_matrix back;
		vms_quaternion_from_matrix(q, from_flat(c.m));
		ASSERT_EQ(q, (vms_quaternion{c.q[0], c.q[1], c.q[2], c.q[3]})) << c.p << " " << c.b << " " << c.h;
		vms_matrix_from_quaternion(back, q);
		ASSERT_EQ(back, from_flat(c.back)) << c.p << " " << c.b << " " << c.h;
	}
	// Orientations survive the trip to within the 8 fractional bits of fix_sqrt. A component
	// stored as -32768 beside nonzero ones turns the rotation the other way, as kept above.
	sweep s;
	for (int i = 0; i < 20000; i++) {
		vms_matrix back;
		vm_angles_2_matrix(m, s.angles());
		vms_quaternion_from_matrix(q, m);
		if (q.w == -32768 || q.x == -32768 || q.y == -32768 || q.z == -32768)
			continue;
		vms_matrix_from_quaternion(back, q);
		// 512 is two steps of 256, the finest step a root with 8 fractional bits can make.
		ASSERT_LE(max_difference(back, m), 512);
	}
	// Whatever arrives from outside unpacks to bounded entries.
	for (int i = 0; i < 20000; i++) {
		// Takes raw 16-bit values, so these quaternions are mostly far from unit length.
		auto c = [&s] { return static_cast<int16_t>(s.rng() >> 48); };
		vms_matrix_from_quaternion(m, {c(), c(), c(), c()});
		// Against a zero matrix the largest difference is simply the largest entry by size.
		ASSERT_LE(max_difference(m, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), 2 * ONE);
	}
	// So does whatever matrix a saved game holds.
	for (int i = 0; i < 20000; i++) {
		// The rows here are neither of unit length nor at right angles, so sums under the roots
		// can be negative or wrap; packing must still give components that unpack within the same
		// bound.
		vms_quaternion_from_matrix(q, s.mat());
		vms_matrix_from_quaternion(m, q);
		ASSERT_LE(max_difference(m, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), 2 * ONE);
	}
}

}
