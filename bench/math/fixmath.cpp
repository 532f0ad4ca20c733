// Nanoseconds per call of the fixed-point operations, each beside the same operation in double.
#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "main/program.h"
#include "math/vecmat.h"

namespace {

// With 1024 entries the step after index 1023 is 1024 & 1023 = 0. Any other size must also be a
// power of two, or the mask would skip entries.
constexpr std::size_t N = 1024;  // a power of two: the index wraps with a mask

struct dvec {
	double x, y, z;
};
struct dmat {
	dvec r, u, f;
};

double ddot(const dvec &a, const dvec &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The same random inputs in both forms, so that both sides see the same values.
struct inputs {
	// The a values may be negative or zero. The b values start at 1.0, so they can serve as
	// divisors and as square root operands.
	std::array<fix, N> a, b;
	std::array<double, N> da, db;
	std::array<vms_vector, N> v;
	std::array<dvec, N> dv;
	std::array<vms_matrix, N> m;
	std::array<dmat, N> dm;
	inputs()
	{
		// The fixed seed repeats the same draws on each start, so figures from two runs of one
		// build rest on equal inputs.
		std::mt19937 rng(7);
		// The largest coordinate, 1000.0, is stored as 65,536,000. Divided by the smallest b, 1.0,
		// it gives 1000.0, which still fits the 16.16 format.
		std::uniform_int_distribution<fix> coord(-1000 * F1_0, 1000 * F1_0), nonzero(F1_0, 100 * F1_0);
		std::uniform_int_distribution<int> angle(0, 0xffff);
		// The conversion is exact: a double holds every 32-bit integer, and dividing by a power of
		// two changes just the exponent.
		auto d = [](fix f) { return f / 65536.0; };
		auto dv_of = [&d](const vms_vector &w) { return dvec{d(w.x), d(w.y), d(w.z)}; };
		for (std::size_t i = 0; i < N; i++) {
			a[i] = coord(rng);
			b[i] = nonzero(rng);
			da[i] = d(a[i]);
			db[i] = d(b[i]);
			v[i] = {coord(rng), coord(rng), coord(rng)};
			dv[i] = dv_of(v[i]);
			vms_angles an{static_cast<fixang>(angle(rng)), static_cast<fixang>(angle(rng)), static_cast<fixang>(angle(rng))};
			vm_angles_2_matrix(m[i], an);
			// The double matrix is taken from the finished fixed-point one, not worked out again
			// from the angles, so both sides rotate by the same rounded values.
			dm[i] = {dv_of(m[i].rvec), dv_of(m[i].uvec), dv_of(m[i].fvec)};
		}
	}
};

// Built before main starts, so drawing the inputs and making the matrices costs no measured time.
const inputs in;

// Times op over the input table, passing it the current index. Stepping the index is inside the
// timed loop on both sides of each pair, so it adds the same small cost to both. The operation is
// a template parameter so that the compiler can inline the lambda.
template <class F>
void run(benchmark::State &state, F op)
{
	std::size_t i = 0;
	for (auto _ : state) {
		op(i);
		i = (i + 1) & (N - 1);
	}
}

void BM_fixmul(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(fixmul(in.a[i], in.b[i])); });
}
void BM_double_mul(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(in.da[i] * in.db[i]); });
}
void BM_fixdiv(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(fixdiv(in.a[i], in.b[i])); });
}
void BM_double_div(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(in.da[i] / in.db[i]); });
}
void BM_fix_sqrt(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(fix_sqrt(in.b[i])); });
}
void BM_double_sqrt(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(std::sqrt(in.db[i])); });
}
void BM_quad_sqrt(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		// The factor is widened before the multiplication because the square outgrows 32 bits. For
		// 1000.0 it is 65,536,000 squared, or 1,000,000 times 2^32, which is passed as low half 0
		// and high half 1,000,000.
		uint64_t n = static_cast<uint64_t>(int64_t{in.a[i]} * in.a[i]);
		benchmark::DoNotOptimize(quad_sqrt(static_cast<uint32_t>(n), static_cast<int32_t>(n >> 32)));
	});
}
void BM_double_sqrt_of_square(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(std::sqrt(in.da[i] * in.da[i])); });
}
void BM_fix_sincos(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		fix sn, cs;
		// The cast keeps the low 16 bits of the coordinate, so its fraction serves as the angle.
		fix_sincos(static_cast<fixang>(in.a[i]), &sn, &cs);
		benchmark::DoNotOptimize(sn);
		benchmark::DoNotOptimize(cs);
	});
}
void BM_double_sincos(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		// A full turn is 65536 steps, so 16384 becomes pi / 2. The cast picks the same 16 bits as
		// the fixed-point side.
		double t = static_cast<uint16_t>(in.a[i]) * (2 * M_PI / 65536);
		benchmark::DoNotOptimize(std::sin(t));
		benchmark::DoNotOptimize(std::cos(t));
	});
}
void BM_vm_vec_mag(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(vm_vec_mag(in.v[i])); });
}
void BM_double_vec_mag(benchmark::State &s)
{
	run(s, [](std::size_t i) { benchmark::DoNotOptimize(std::sqrt(ddot(in.dv[i], in.dv[i]))); });
}
void BM_vm_vec_normalize(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		// Normalizing overwrites its argument, so each call works on a copy and the shared inputs
		// stay as they were.
		vms_vector v = in.v[i];
		benchmark::DoNotOptimize(vm_vec_normalize(v));
		benchmark::DoNotOptimize(v);
	});
}
void BM_double_vec_normalize(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		dvec v = in.dv[i];
		double m = std::sqrt(ddot(v, v));
		// A zero vector is left alone, as dividing by its length would give NaN.
		if (m > 0)
			v = {v.x / m, v.y / m, v.z / m};
		benchmark::DoNotOptimize(m);
		benchmark::DoNotOptimize(v);
	});
}
void BM_vm_vec_rotate(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		vms_vector d;
		benchmark::DoNotOptimize(vm_vec_rotate(d, in.v[i], in.m[i]));
	});
}
void BM_double_vec_rotate(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		const dvec &v = in.dv[i];
		const dmat &m = in.dm[i];
		dvec d{ddot(v, m.r), ddot(v, m.u), ddot(v, m.f)};
		benchmark::DoNotOptimize(d);
	});
}
void BM_vm_matrix_x_matrix(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		vms_matrix d;
		benchmark::DoNotOptimize(vm_matrix_x_matrix(d, in.m[i], in.m[(i + 1) & (N - 1)]));
	});
}
void BM_double_matrix_x_matrix(benchmark::State &s)
{
	run(s, [](std::size_t i) {
		const dmat &a = in.dm[i], &b = in.dm[(i + 1) & (N - 1)];
		// These gather the columns of a, so that each entry of the product is one row of b dotted
		// with one column of a.
		dvec c0{a.r.x, a.u.x, a.f.x}, c1{a.r.y, a.u.y, a.f.y}, c2{a.r.z, a.u.z, a.f.z};
		dmat d{{ddot(b.r, c0), ddot(b.r, c1), ddot(b.r, c2)},
		       {ddot(b.u, c0), ddot(b.u, c1), ddot(b.u, c2)},
		       {ddot(b.f, c0), ddot(b.f, c1), ddot(b.f, c2)}};
		benchmark::DoNotOptimize(d);
	});
}

// Each figure the smallest, median and largest of several runs, beside Google Benchmark's own
// aggregates.
double smallest(const std::vector<double> &v)
{
	// Needs at least one value, since it dereferences the iterator found. The seven repetitions
	// asked for below supply them.
	return *std::min_element(v.begin(), v.end());
}
double largest(const std::vector<double> &v)
{
	return *std::max_element(v.begin(), v.end());
}

}

// Seven repetitions make the median the fourth value in order. The single repetitions are left out
// of the report.
#define Q_BENCHMARK(f)                                                                                                   \
	BENCHMARK(f)->Repetitions(7)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest)->ReportAggregatesOnly(true)

// Each fixed-point operation is registered just before its double counterpart, which puts the two
// on neighbouring lines of the report.
Q_BENCHMARK(BM_fixmul);
Q_BENCHMARK(BM_double_mul);
Q_BENCHMARK(BM_fixdiv);
Q_BENCHMARK(BM_double_div);
Q_BENCHMARK(BM_fix_sqrt);
Q_BENCHMARK(BM_double_sqrt);
Q_BENCHMARK(BM_quad_sqrt);
Q_BENCHMARK(BM_double_sqrt_of_square);
Q_BENCHMARK(BM_fix_sincos);
Q_BENCHMARK(BM_double_sincos);
Q_BENCHMARK(BM_vm_vec_mag);
Q_BENCHMARK(BM_double_vec_mag);
Q_BENCHMARK(BM_vm_vec_normalize);
Q_BENCHMARK(BM_double_vec_normalize);
Q_BENCHMARK(BM_vm_vec_rotate);
Q_BENCHMARK(BM_double_vec_rotate);
Q_BENCHMARK(BM_vm_matrix_x_matrix);
Q_BENCHMARK(BM_double_matrix_x_matrix);

BENCHMARK_MAIN();
#else
#include <cstdio>

// Stands in for the benchmark's main when the library's header is absent. It returns 0, so a
// script that runs it sees success.
int main()
{
	install_layer_hooks();
	std::puts("bench_fixmath: built without Google Benchmark (libbenchmark-dev)");
	return 0;
}
#endif
