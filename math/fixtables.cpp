#include "math/fixtables.h"

namespace {

constexpr double pi = 3.141592653589793;

// Sine on [0, π/2] by its series; compile-time evaluation is plain IEEE double arithmetic, so the
// result does not depend on the host's maths library.
constexpr double series_sin(double x)
{
	double term = x, sum = x;
	for (int k = 1; k < 14; k++) {  // the 14th term is below 1e-20 on [0, π/2]
		term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
		sum += term;
	}
	return sum;
}

// Arcsine on [0, 1] by bisection of the sine.
constexpr double bisect_asin(double v)
{
	double lo = 0, hi = pi / 2;
	for (int i = 0; i < 64; i++) {
		double mid = (lo + hi) / 2;
		if (series_sin(mid) < v)
			lo = mid;
		else
			hi = mid;
	}
	return (lo + hi) / 2;
}

// Half away from zero.
constexpr long round_half_away(double v)
{
	return v >= 0 ? static_cast<long>(v + 0.5) : -static_cast<long>(-v + 0.5);
}

constexpr uint64_t isqrt64(uint64_t n)
{
	uint64_t r = 0;
	for (uint64_t bit = uint64_t{1} << 31; bit; bit >>= 1)
		if ((r + bit) * (r + bit) <= n)
			r += bit;
	return r;
}

constexpr std::array<uint8_t, 256> make_guess_table()
{
	std::array<uint8_t, 256> t{};
	for (unsigned i = 0; i < t.size(); i++) {
		uint64_t r = isqrt64(i);
		t[i] = static_cast<uint8_t>(r < 1 ? 1 : r);
	}
	return t;
}

constexpr std::array<int16_t, 321> make_sincos_table()
{
	std::array<int16_t, 321> t{};
	for (int i = 0; i < static_cast<int>(t.size()); i++) {
		// Fold into the first quadrant so that the quarter turns come out exact.
		int k = i % 256, r = k % 64;
		int j = (k / 64) % 2 ? 64 - r : r;
		double s = series_sin(pi * j / 128);
		long v = round_half_away(16384 * s);
		t[i] = static_cast<int16_t>(k >= 128 ? -v : v);
	}
	return t;
}

struct arc_tables {
	std::array<uint16_t, 258> asin, acos;
};

// Both arc tables in angle units (a quarter turn is 0x4000), from one set of arcsines.
constexpr arc_tables make_arc_tables()
{
	arc_tables t{};
	for (int i = 0; i <= 256; i++) {
		double a = i == 256 ? 16384.0 : bisect_asin(i / 256.0) * 32768 / pi;
		t.asin[i] = static_cast<uint16_t>(round_half_away(a));
		t.acos[i] = static_cast<uint16_t>(round_half_away(16384.0 - a));
	}
	t.asin[257] = 0x4000;
	t.acos[257] = 0;
	return t;
}

constexpr arc_tables arcs = make_arc_tables();

constexpr std::array<int32_t, 1024> make_isqrt_guess_table()
{
	std::array<int32_t, 1024> t{};
	t[0] = INT32_MIN;
	for (unsigned i = 1; i < t.size(); i++)
		t[i] = static_cast<int32_t>(isqrt64((uint64_t{1} << 48) / i));
	return t;
}

}

constinit const std::array<uint8_t, 256> guess_table = make_guess_table();
constinit const std::array<int16_t, 321> sincos_table = make_sincos_table();
constinit const std::array<uint16_t, 258> asin_table = arcs.asin;
constinit const std::array<uint16_t, 258> acos_table = arcs.acos;
constinit const std::array<int32_t, 1024> isqrt_guess_table = make_isqrt_guess_table();
