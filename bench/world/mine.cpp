// The mine of 100, 1000 and 9000 segments, one local layout (a block of cells) in three sizes:
// reading it from an archive, per segment; find_point_seg of a point in a neighbouring segment
// and from -1; one fixed connected-distance query, uncached. Each figure is the smallest, median
// and largest of five runs. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_mine.h"
#include "figures.h"
#include "grid_builder.h"
#include "main/program.h"
#include "world/gameseg.h"
#include "world/wall.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;
using bench_mine::read_level;

struct mine_size {
	int x, y, z;
	std::string name() const { return "m" + std::to_string(x * y * z) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{5, 5, 4}, {10, 10, 10}, {30, 30, 10}};
constexpr int RUNS = 5;

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-mine-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	std::vector<qtools::grid_level> grids;
	for (const mine_size &s : SIZES) {
		qtools::grid_level g(20);
		g.seed = 5;
		bench_mine::add_block(g, s.x, s.y, s.z);
		qtools::level_options o;
		o.list_fields = false;
		files.push_back({s.name(), g.write(o).bytes});
		grids.push_back(std::move(g));
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;

	std::printf("%d runs each, nanoseconds\n", RUNS);
	for (std::size_t m = 0; m < std::size(SIZES); ++m) {
		const mine_size &s = SIZES[m];
		std::vector<double> read_ns;
		for (int round = 0; round < RUNS; ++round) {
			const auto t = clock_type::now();
			if (!read_level(s.name()))
				return 1;
			read_ns.push_back(nanoseconds_since(t) / Num_segments);
		}
		// An object's walk: each point lies in a neighbour of the segment the last one was in.
		std::mt19937 rng(42);
		struct query {
			vms_vector p;
			int from;
		};
		std::vector<query> queries;
		for (int seg = Num_segments / 2; queries.size() < 20000;) {
			const int next = Segments[seg].children[rng() % 6];
			if (next < 0)
				continue;
			vms_vector c;
			compute_segment_center(c, &Segments[next]);
			queries.push_back({c, seg});
			seg = next;
		}
		std::vector<double> near_ns, far_ns;
		int sink = 0;
		for (int round = 0; round < RUNS; ++round) {
			auto t = clock_type::now();
			for (const query &q : queries)
				sink += find_point_seg(q.p, q.from);
			near_ns.push_back(nanoseconds_since(t) / static_cast<double>(queries.size()));
			const int n_far = 200;
			t = clock_type::now();
			for (int i = 0; i < n_far; ++i)
				sink += find_point_seg(queries[static_cast<std::size_t>(i + round * n_far)].p, -1);
			far_ns.push_back(nanoseconds_since(t) / n_far);
		}
		if (sink == 42)
			std::puts("");

		// Two cells along x about the block's middle: the same question in every size.
		const qtools::grid_level &g = grids[m];
		const int a = g.segment_at({s.x / 2 - 1, s.y / 2, s.z / 2}), b = g.segment_at({s.x / 2 + 1, s.y / 2, s.z / 2});
		std::vector<double> conn_ns;
		for (int round = 0; round < RUNS; ++round) {
			const auto tc = clock_type::now();
			for (int i = 0; i < 2000; ++i) {
				flush_fcd_cache();
				find_connected_distance_segments(a, b, -1, WID_FLY_FLAG);
			}
			conn_ns.push_back(nanoseconds_since(tc) / 2000);
		}
		std::printf("%d segments:\n", Num_segments);
		std::printf("  read, per segment:           %s\n", bench::spread_text(bench::spread_of(read_ns), 0, "ns").c_str());
		std::printf("  find_point_seg, neighbour:   %s\n", bench::spread_text(bench::spread_of(near_ns), 0, "ns").c_str());
		std::printf("  find_point_seg, from -1:     %s\n", bench::spread_text(bench::spread_of(far_ns), 0, "ns").c_str());
		std::printf("  connected distance, uncached: %s\n", bench::spread_text(bench::spread_of(conn_ns), 0, "ns").c_str());
	}
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
