/*
 * Computes with fixed-point vectors, orientation matrices, angles and quaternions, and keeps no
 * state between calls. Dot and cross products add exact 64-bit products and cut the sum back to a
 * fix once, while component sums wrap in 32 bits. The normalising calls run through
 * normalize_with, which is handed either the exact or the quick magnitude. Matrices come from
 * build_matrix when sines and cosines are known, and from vector_2_matrix when axis vectors are.
 * Sources are read before a destination they may share is written.
 */
#include "math/vecmat.h"

#include <algorithm>
#include <limits>

namespace {

constexpr fix fix_max = std::numeric_limits<fix>::max();

// Signed overflow would be undefined, so the sum is taken in unsigned: 0x7fffffff + 1 gives the
// lowest fix.
fix wrap_add(fix a, fix b)
{
	return static_cast<fix>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

fix wrap_sub(fix a, fix b)
{
	return static_cast<fix>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The lowest fix has no positive counterpart and comes back unchanged.
fix wrap_neg(fix a)
{
	return wrap_sub(0, a);
}

// A product of two fixes is at most 2^62 in size and so fits int64_t. It is returned unsigned so
// that sums and differences of products may wrap with a defined result.
uint64_t product_bits(fix a, fix b)
{
	return static_cast<uint64_t>(int64_t{a} * b);
}

// Bits 16 to 47 of an exact sum; the sum may wrap in 64 bits without changing them.
fix middle_bits(uint64_t sum)
{
	// 1.5 × 2.0 is 0x18000 × 0x20000 = 0x300000000, which gives 0x30000, or 3.0. The cut rounds
	// down, so a sum of -1 gives -1 and not 0.
	return static_cast<fix>(static_cast<uint32_t>(sum >> 16));
}

fix dot(fix x, fix y, fix z, const vms_vector &v)
{
	return middle_bits(product_bits(x, v.x) + product_bits(y, v.y) + product_bits(z, v.z));
}

fix dot(const vms_vector &a, const vms_vector &b)
{
	return dot(a.x, a.y, a.z, b);
}

// Magnitudes as 64-bit values so that the normalisations can see one too large for fix.
int64_t mag_exact(const vms_vector &a)
{
	// Three squares of at most 2^62 each stay below 2^64, so this sum cannot wrap.
	uint64_t sum = product_bits(a.x, a.x) + product_bits(a.y, a.y) + product_bits(a.z, a.z);
	// With the top bit set the high half would turn negative for quad_sqrt. The maximum stands in
	// for the root and tells normalize_with to scale down.
	if (sum >> 63)
		return std::numeric_limits<int64_t>::max();
	return quad_sqrt(static_cast<uint32_t>(sum), static_cast<int32_t>(sum >> 32));
}

// Widened before negating, because the magnitude of the lowest fix, 2^31, does not fit a fix.
int64_t abs64(fix v)
{
	return v < 0 ? -int64_t{v} : v;
}

// Estimates the length without a square root from the sorted magnitudes: the largest plus 3/8 of
// the middle one and 3/16 of the smallest. For (3.0, 4.0, 0) that is 4 + 0.75 + 0.375 = 5.125,
// where the exact length is 5.
int64_t mag_quick(const vms_vector &a)
{
	int64_t p = abs64(a.x), q = abs64(a.y), r = abs64(a.z);
	if (q > p)
		std::swap(p, q);
	if (r > p)
		std::swap(p, r);
	if (r > q)
		std::swap(q, r);
	int64_t e = (q >> 2) + (r >> 3);
	return p + e + (e >> 1);
}

fix saturate_mag(int64_t m)
{
	return static_cast<fix>(std::min<int64_t>(m, fix_max));
}

// Divides a by its length as measured by mag and returns that length, saturated. On a zero length
// it returns 0 before d is written, and callers use that 0 as their test for a zero vector.
fix normalize_with(vms_vector &d, const vms_vector &a, int64_t (*mag)(const vms_vector &))
{
	const int64_t full = mag(a);
	if (full == 0)
		return 0;
	int64_t m = full;
	vms_vector v = a;
	if (m > fix_max) {
		// Too long for a fix magnitude: a quarter of it points the same way.
		v = {a.x >> 2, a.y >> 2, a.z >> 2};
		// Quartered components are at most 2^29 in size, so either magnitude function now gives a
		// value that fits a fix.
		m = mag(v);
	}
	fix mf = static_cast<fix>(m);
	d = {fixdiv(v.x, mf), fixdiv(v.y, mf), fixdiv(v.z, mf)};
	return saturate_mag(full);
}

// Brings a difference into 0x8000..0x3ffff before a cross product, to keep its bits.
vms_vector range_adjust(vms_vector v)
{
	// The OR has the same top bit as the largest magnitude, which is all the range tests need.
	uint32_t e = static_cast<uint32_t>(abs64(v.x) | abs64(v.y) | abs64(v.z));
	if (e == 0)
		return v;
	int count = 0;
	if (e >= 0x40000) {
		// Coarse steps of 4 bits, then fine ones of 2. From 0x500000 the first loop reaches
		// 0x50000 and the second 0x14000, a shift of 6 in all. One count for all three components
		// keeps the direction.
		for (; e >= 0x100000; e >>= 4)
			count += 4;
		for (; e >= 0x40000; e >>= 2)
			count += 2;
		return {v.x >> count, v.y >> count, v.z >> count};
	}
	if (e < 0x8000) {
		// The same upwards: 5 becomes 0x5000 after three steps of 4 and 0x14000 after one step of
		// 2, a shift of 14.
		for (; e < 0x1000; e <<= 4)
			count += 4;
		for (; e < 0x8000; e <<= 2)
			count += 2;
		auto shl = [count](fix c) { return static_cast<fix>(static_cast<uint32_t>(c) << count); };
		return {shl(v.x), shl(v.y), shl(v.z)};
	}
	return v;
}

bool is_zero(const vms_vector &v)
{
	return v.x == 0 && v.y == 0 && v.z == 0;
}

// Sums wrap: vm_vec_ang_2_matrix can hand over sines and cosines far beyond 1.0.
vms_matrix &build_matrix(vms_matrix &m, fix sp, fix cp, fix sb, fix cb, fix sh, fix ch)
{
	// With all three sines 0 and all cosines 1.0 the rows come out as the identity matrix. The y
	// components are fvec.y = -sp, rvec.y = sb × cp and uvec.y = cb × cp; vm_extract_angles_matrix
	// relies on these to get the angles back.
	fix sbsh = fixmul(sb, sh), cbch = fixmul(cb, ch), cbsh = fixmul(cb, sh), sbch = fixmul(sb, ch);
	m.rvec = {wrap_add(cbch, fixmul(sp, sbsh)), fixmul(sb, cp), wrap_sub(fixmul(sp, sbch), cbsh)};
	m.uvec = {wrap_sub(fixmul(sp, cbsh), sbch), fixmul(cb, cp), wrap_add(sbsh, fixmul(sp, cbch))};
	m.fvec = {fixmul(sh, cp), wrap_neg(sp), fixmul(ch, cp)};
	return m;
}

vms_matrix &vector_2_matrix(vms_matrix &m, const vms_vector &fvec, const vms_vector *uvec,
                            const vms_vector *rvec, bool normalize_inputs)
{
	// False for a zero vector in both modes, so a zero up or right vector counts as one not given.
	auto unit = [normalize_inputs](vms_vector &d, const vms_vector &s) {
		if (!normalize_inputs) {
			d = s;
			return !is_zero(s);
		}
		return vm_vec_copy_normalize(d, s) != 0;
	};
	// Built apart from m, so that a zero forward vector leaves m as it was and the inputs may be
	// rows of m.
	vms_matrix r{};
	if (!unit(r.fvec, fvec))
		return m;
	// An up vector parallel to forward falls through to the default, not to the right vector.
	if (uvec && unit(r.uvec, *uvec)) {
		// Up × forward gives right, and forward × right then gives up again. The up vector passed
		// in therefore need not be perpendicular to forward; only its part across forward counts.
		// A parallel one gives a zero product, which the normalisation reports.
		vm_vec_crossprod(r.rvec, r.uvec, r.fvec);
		if (vm_vec_normalize(r.rvec) != 0) {
			vm_vec_crossprod(r.uvec, r.fvec, r.rvec);
			return m = r;
		}
	} else if (rvec && unit(r.rvec, *rvec)) {
		// Reached only when up is null or zero. Here the given right vector is the approximate one
		// and is recomputed last.
		vm_vec_crossprod(r.uvec, r.fvec, r.rvec);
		if (vm_vec_normalize(r.uvec) != 0) {
			vm_vec_crossprod(r.rvec, r.uvec, r.fvec);
			return m = r;
		}
	}
	// Looking straight up or down, the level right vector used below would be zero, so right is
	// fixed to the x axis. Forward (0, 1, 0) then has up (0, 0, -1).
	if (r.fvec.x == 0 && r.fvec.z == 0) {
		r.rvec = {F1_0, 0, 0};
		r.uvec = {0, 0, r.fvec.y < 0 ? F1_0 : -F1_0};
	} else {
		// This is (0, 1, 0) × forward: a right vector without a y part, so the result has no bank.
		r.rvec = {r.fvec.z, 0, wrap_neg(r.fvec.x)};
		vm_vec_normalize(r.rvec);
		vm_vec_crossprod(r.uvec, r.fvec, r.rvec);
	}
	return m = r;
}

int16_t quaternion_component(fix v)
{
	// A fix counts in 1/65536 and the component in 1/32768, so 0.5 goes from 32768 to 16384.
	int32_t half = v / 2;
	// Kept: an exact 1.0 wraps to -32768, and peers decode it as -1.0.
	if (half == 32768)
		return -32768;
	return static_cast<int16_t>(std::clamp(half, -32768, 32767));
}

}

vms_vector &vm_vec_add(vms_vector &d, const vms_vector &a, const vms_vector &b)
{
	d = {wrap_add(a.x, b.x), wrap_add(a.y, b.y), wrap_add(a.z, b.z)};
	return d;
}

vms_vector &vm_vec_sub(vms_vector &d, const vms_vector &a, const vms_vector &b)
{
	d = {wrap_sub(a.x, b.x), wrap_sub(a.y, b.y), wrap_sub(a.z, b.z)};
	return d;
}

vms_vector &vm_vec_add2(vms_vector &a, const vms_vector &b)
{
	return vm_vec_add(a, a, b);
}

vms_vector &vm_vec_sub2(vms_vector &a, const vms_vector &b)
{
	return vm_vec_sub(a, a, b);
}

vms_vector &vm_vec_avg(vms_vector &d, const vms_vector &a, const vms_vector &b)
{
	// The 64-bit sum cannot overflow. Division rounds towards zero, so -3 and 0 average to -1.
	auto avg = [](fix p, fix q) { return static_cast<fix>((int64_t{p} + q) / 2); };
	d = {avg(a.x, b.x), avg(a.y, b.y), avg(a.z, b.z)};
	return d;
}

vms_vector &vm_vec_avg4(vms_vector &d, const vms_vector &a, const vms_vector &b, const vms_vector &c,
                        const vms_vector &e)
{
	auto avg = [](fix p, fix q, fix r, fix s) { return static_cast<fix>((int64_t{p} + q + r + s) / 4); };
	d = {avg(a.x, b.x, c.x, e.x), avg(a.y, b.y, c.y, e.y), avg(a.z, b.z, c.z, e.z)};
	return d;
}

vms_vector &vm_vec_scale(vms_vector &a, fix k)
{
	return vm_vec_copy_scale(a, a, k);
}

vms_vector &vm_vec_copy_scale(vms_vector &d, const vms_vector &a, fix k)
{
	d = {fixmul(a.x, k), fixmul(a.y, k), fixmul(a.z, k)};
	return d;
}

vms_vector &vm_vec_scale_add(vms_vector &d, const vms_vector &a, const vms_vector &b, fix k)
{
	d = {wrap_add(a.x, fixmul(b.x, k)), wrap_add(a.y, fixmul(b.y, k)), wrap_add(a.z, fixmul(b.z, k))};
	return d;
}

vms_vector &vm_vec_scale_add2(vms_vector &a, const vms_vector &b, fix k)
{
	return vm_vec_scale_add(a, a, b, k);
}

vms_vector &vm_vec_scale2(vms_vector &a, fix n, fix d)
{
	if (d == 0)
		return a;
	float s = static_cast<float>(n) / static_cast<float>(d);
	auto scale = [s](fix c) {
		float v = static_cast<float>(c) * s;
		// The limits are ±2^31, which float holds exactly, whereas fix_max would round up to 2^31.
		// Converting a value outside them would be undefined, hence >= above and < below.
		if (v >= 2147483648.0f)
			return fix_max;
		if (v < -2147483648.0f)
			return std::numeric_limits<fix>::min();
		return static_cast<fix>(v);
	};
	a = {scale(a.x), scale(a.y), scale(a.z)};
	return a;
}

vms_vector &vm_vec_make(vms_vector &d, fix x, fix y, fix z)
{
	d = {x, y, z};
	return d;
}

fix vm_vec_dotprod(const vms_vector &a, const vms_vector &b)
{
	return dot(a, b);
}

fix vm_vec_dot3(fix x, fix y, fix z, const vms_vector &v)
{
	return dot(x, y, z, v);
}

vms_vector &vm_vec_crossprod(vms_vector &d, const vms_vector &a, const vms_vector &b)
{
	d = {middle_bits(product_bits(a.y, b.z) - product_bits(a.z, b.y)),
	     middle_bits(product_bits(a.z, b.x) - product_bits(a.x, b.z)),
	     middle_bits(product_bits(a.x, b.y) - product_bits(a.y, b.x))};
	return d;
}

fix vm_vec_mag(const vms_vector &a)
{
	return saturate_mag(mag_exact(a));
}

fix vm_vec_mag_quick(const vms_vector &a)
{
	return saturate_mag(mag_quick(a));
}

fix vm_vec_dist(const vms_vector &a, const vms_vector &b)
{
	// The difference wraps before it is measured, so the distance holds only for points less than
	// 32768.0 apart on each axis.
	vms_vector t;
	return vm_vec_mag(vm_vec_sub(t, a, b));
}

fix vm_vec_dist_quick(const vms_vector &a, const vms_vector &b)
{
	vms_vector t;
	return vm_vec_mag_quick(vm_vec_sub(t, a, b));
}

fix vm_vec_copy_normalize(vms_vector &d, const vms_vector &a)
{
	return normalize_with(d, a, mag_exact);
}

fix vm_vec_normalize(vms_vector &a)
{
	return normalize_with(a, a, mag_exact);
}

fix vm_vec_copy_normalize_quick(vms_vector &d, const vms_vector &a)
{
	return normalize_with(d, a, mag_quick);
}

fix vm_vec_normalize_quick(vms_vector &a)
{
	return normalize_with(a, a, mag_quick);
}

// d first receives the raw difference, so for two equal points it ends as the zero vector and 0 is
// returned.
fix vm_vec_normalized_dir(vms_vector &d, const vms_vector &to, const vms_vector &from)
{
	return vm_vec_normalize(vm_vec_sub(d, to, from));
}

fix vm_vec_normalized_dir_quick(vms_vector &d, const vms_vector &to, const vms_vector &from)
{
	return vm_vec_normalize_quick(vm_vec_sub(d, to, from));
}

// The cross product of the edges p0 to p1 and p1 to p2. Each edge is scaled on its own, so only
// the direction of the result means anything, not its length. Unscaled, edges of 0x80 would
// multiply to 0x4000 and vanish in the 16-bit cut; scaled to 0x8000 they give 0x4000 after it.
vms_vector &vm_vec_perp(vms_vector &d, const vms_vector &p0, const vms_vector &p1, const vms_vector &p2)
{
	vms_vector t0, t1;
	t0 = range_adjust(vm_vec_sub(t0, p1, p0));
	t1 = range_adjust(vm_vec_sub(t1, p2, p1));
	return vm_vec_crossprod(d, t0, t1);
}

// Points on one line give a zero vector, which the normalisation leaves as it is.
vms_vector &vm_vec_normal(vms_vector &d, const vms_vector &p0, const vms_vector &p1, const vms_vector &p2)
{
	vm_vec_perp(d, p0, p1, p2);
	vm_vec_normalize(d);
	return d;
}

// Both vectors must have unit length, because their dot product is taken as the cosine. The
// arccosine has no sign; f supplies it by telling from which side the turn is seen.
fixang vm_vec_delta_ang_norm(const vms_vector &a, const vms_vector &b, const vms_vector *f)
{
	fixang angle = fix_acos(dot(a, b));
	if (f) {
		vms_vector t;
		if (dot(vm_vec_crossprod(t, a, b), *f) < 0)
			angle = static_cast<fixang>(-angle);
	}
	return angle;
}

fixang vm_vec_delta_ang(const vms_vector &a, const vms_vector &b, const vms_vector *f)
{
	vms_vector t0 = a, t1 = b;
	vm_vec_normalize(t0);
	vm_vec_normalize(t1);
	return vm_vec_delta_ang_norm(t0, t1, f);
}

vms_matrix &vm_angles_2_matrix(vms_matrix &m, const vms_angles &a)
{
	fix sp, cp, sb, cb, sh, ch;
	fix_sincos(a.p, &sp, &cp);
	fix_sincos(a.b, &sb, &cb);
	fix_sincos(a.h, &sh, &ch);
	return build_matrix(m, sp, cp, sb, cb, sh, ch);
}

// Gets the sines and cosines from a unit forward vector by undoing the fvec row of build_matrix.
// For v = (0, -0.6, 0.8) sp is 0.6, cp is 0.8, and the divisions give sh = 0 and ch = 1.0.
vms_matrix &vm_vec_ang_2_matrix(vms_matrix &m, const vms_vector &v, fixang bank)
{
	fix sb, cb;
	fix_sincos(bank, &sb, &cb);
	fix sp = wrap_neg(v.y);
	fix cp = fix_sqrt(wrap_sub(F1_0, fixmul(sp, sp)));
	return build_matrix(m, sp, cp, sb, cb, fixdiv(v.x, cp), fixdiv(v.z, cp));
}

vms_matrix &vm_vector_2_matrix(vms_matrix &m, const vms_vector &fvec, const vms_vector *uvec,
                               const vms_vector *rvec)
{
	return vector_2_matrix(m, fvec, uvec, rvec, true);
}

vms_matrix &vm_vector_2_matrix_norm(vms_matrix &m, const vms_vector &fvec, const vms_vector *uvec,
                                    const vms_vector *rvec)
{
	return vector_2_matrix(m, fvec, uvec, rvec, false);
}

vms_vector &vm_vec_rotate(vms_vector &d, const vms_vector &v, const vms_matrix &m)
{
	// One dot product per row gives the coordinates along right, up and forward. For an
	// orthonormal matrix, rotating by the transpose goes back.
	d = {dot(v, m.rvec), dot(v, m.uvec), dot(v, m.fvec)};
	return d;
}

vms_matrix &vm_transpose_matrix(vms_matrix &m)
{
	return vm_copy_transpose_matrix(m, m);
}

vms_matrix &vm_copy_transpose_matrix(vms_matrix &d, const vms_matrix &m)
{
	d = {{m.rvec.x, m.uvec.x, m.fvec.x}, {m.rvec.y, m.uvec.y, m.fvec.y}, {m.rvec.z, m.uvec.z, m.fvec.z}};
	return d;
}

vms_matrix &vm_matrix_x_matrix(vms_matrix &d, const vms_matrix &a, const vms_matrix &b)
{
	// The rows of this copy are the columns of a, so each result row is a row of b times a. The
	// copy also lets d be a or b.
	vms_matrix columns;
	vm_copy_transpose_matrix(columns, a);
	auto row = [&columns](const vms_vector &r) {
		return vms_vector{dot(r, columns.rvec), dot(r, columns.uvec), dot(r, columns.fvec)};
	};
	d = {row(b.rvec), row(b.uvec), row(b.fvec)};
	return d;
}

vms_angles &vm_extract_angles_matrix(vms_angles &a, const vms_matrix &m)
{
	fix h = m.fvec.x == 0 && m.fvec.z == 0 ? 0 : fix_atan2(m.fvec.z, m.fvec.x);
	fix sh, ch;
	fix_sincos(static_cast<fixang>(h), &sh, &ch);
	// fvec.x is sh × cp and fvec.z is ch × cp. Dividing by the larger of sh and ch keeps the
	// divisor well away from 0.
	fix cp = abs64(ch) >= abs64(sh) ? fixdiv(m.fvec.z, ch) : fixdiv(m.fvec.x, sh);
	fix minus_y = wrap_neg(m.fvec.y);
	fixang p, b = 0;
	// Looking straight up or down, heading and bank turn about the same axis, so heading and bank
	// both stay 0 and only the pitch is read.
	if (cp == 0) {
		p = m.fvec.y != 0 ? fix_atan2(0, minus_y) : 0;
	} else {
		p = fix_atan2(cp, minus_y);
		fix sb = fixdiv(m.rvec.y, cp), cb = fixdiv(m.uvec.y, cp);
		if (sb != 0 || cb != 0)
			b = fix_atan2(cb, sb);
	}
	a = {p, b, static_cast<fixang>(h)};
	return a;
}

// A direction alone says nothing about bank, which is set to 0.
vms_angles &vm_extract_angles_vector(vms_angles &a, const vms_vector &v)
{
	vms_vector t;
	if (vm_vec_copy_normalize(t, v) == 0)
		return a;
	fixang h = t.x == 0 && t.z == 0 ? 0 : fix_atan2(t.z, t.x);
	a = {fix_asin(wrap_neg(t.y)), 0, h};
	return a;
}

void vms_quaternion_from_matrix(vms_quaternion &q, const vms_matrix &m)
{
	// Sums in 64 bits: a matrix read from outside may hold anything.
	using fix_detail::saturate;
	const int64_t a = m.rvec.x, b = m.uvec.y, c = m.fvec.z;
	auto s_of = [](int64_t x) { return fixmul(fix_sqrt(saturate(x)), 2 * F1_0); };
	auto div = [](int64_t n, fix s) { return fixdiv(saturate(n), s); };
	const int64_t fy = m.fvec.y, uz = m.uvec.z, rz = m.rvec.z, fx = m.fvec.x, ux = m.uvec.x, ry = m.rvec.y;
	fix w, x, y, z;
	// Each branch computes its largest component from the diagonal and divides the off-diagonal
	// sums or differences by s, which is four times that component. Choosing by the diagonal keeps
	// s near 2.0 or above for a rotation, so the divisions stay accurate. For the identity s is 2
	// × √4 = 4.0, w is 1.0 and the rest are 0.
	if (a + b + c > 0) {
		fix s = s_of(F1_0 + a + b + c);
		w = fixmul(F1_0 / 4, s);
		x = div(fy - uz, s);
		y = div(rz - fx, s);
		z = div(ux - ry, s);
	} else if (a > c && a > b) {
		fix s = s_of(F1_0 + a - b - c);
		w = div(fy - uz, s);
		x = fixmul(F1_0 / 4, s);
		y = div(ux + ry, s);
		z = div(fx + rz, s);
	} else if (b > c) {
		fix s = s_of(F1_0 + b - a - c);
		w = div(rz - fx, s);
		x = div(ux + ry, s);
		y = fixmul(F1_0 / 4, s);
		z = div(fy + uz, s);
	} else {
		fix s = s_of(F1_0 + c - a - b);
		w = div(ux - ry, s);
		x = div(fx + rz, s);
		y = div(fy + uz, s);
		z = fixmul(F1_0 / 4, s);
	}
	q = {quaternion_component(w), quaternion_component(x), quaternion_component(y), quaternion_component(z)};
}

void vms_matrix_from_quaternion(vms_matrix &m, const vms_quaternion &q)
{
	// Doubling turns units of 1/32768 into fix: 16384 becomes 32768, or 0.5.
	const fix w2 = q.w * 2, x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
	const fix W = fixmul(w2, w2), X = fixmul(x2, x2), Y = fixmul(y2, y2), Z = fixmul(z2, z2);
	// Dividing by the squared length makes up for rounded components that no longer have unit
	// length. A lone w of -32768 becomes -1.0, its square 1.0, and the result is still the
	// identity.
	const fix n = fixdiv(F1_0, W + X + Y + Z);
	auto twice = [n](fix v) { return fixmul(fixmul(2 * F1_0, v), n); };
	const fix xy = fixmul(x2, y2), zw = fixmul(z2, w2);
	const fix xz = fixmul(x2, z2), yw = fixmul(y2, w2);
	const fix yz = fixmul(y2, z2), xw = fixmul(x2, w2);
	m.rvec = {fixmul(W + X - Y - Z, n), twice(xy - zw), twice(xz + yw)};
	m.uvec = {twice(xy + zw), fixmul(W + Y - X - Z, n), twice(yz - xw)};
	m.fvec = {twice(xz - yw), twice(yz + xw), fixmul(W + Z - X - Y, n)};
}
