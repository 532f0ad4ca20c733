// The mine of 100, 1000 and 9000 segments, one local layout (a block of cells) in three sizes:
// reading it from an archive, per segment; find_point_seg of a point in a neighbouring segment
// and from -1; one fixed connected-distance query, uncached. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_mine.h"
#include "grid_builder.h"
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


} // namespace

int main()
{
	char tmpl[] = "/tmp/q-bench-mine-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	std::vector<qtools::grid_level> grids;
	for (const mine_size &s : SIZES) {
		qtools::grid_level g(20);
		g.seed = 5;
		for (int z = 0; z < s.z; ++z)
			for (int y = 0; y < s.y; ++y)
				for (int x = 0; x < s.x; ++x)
					g.add_cell({x, y, z});
		qtools::level_options o;
		o.list_fields = false;
		files.push_back({s.name(), g.write(o).bytes});
		grids.push_back(std::move(g));
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;

	std::printf("%-10s %14s %16s %16s %14s\n", "segments", "read/segment", "from neighbour", "from -1", "connected");
	for (std::size_t m = 0; m < std::size(SIZES); ++m) {
		const mine_size &s = SIZES[m];
		double read_ns = 1e300;
		for (int round = 0; round < 5; ++round) {
			const auto t = clock_type::now();
			if (!read_level(s.name()))
				return 1;
			read_ns = std::min(read_ns, nanoseconds_since(t) / Num_segments);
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
		double near_ns = 1e300;
		for (int round = 0; round < 5; ++round) {
			const auto t = clock_type::now();
			int sink = 0;
			for (const query &q : queries)
				sink += find_point_seg(q.p, q.from);
			near_ns = std::min(near_ns, nanoseconds_since(t) / static_cast<double>(queries.size()));
			if (sink == 42)
				std::puts("");
		}
		const auto t = clock_type::now();
		const int n_far = 200;
		for (int i = 0; i < n_far; ++i)
			find_point_seg(queries[static_cast<std::size_t>(i)].p, -1);
		const double far_ns = nanoseconds_since(t) / n_far;

		// Two cells along x about the block's middle: the same question in every size.
		const qtools::grid_level &g = grids[m];
		const int a = g.segment_at({s.x / 2 - 1, s.y / 2, s.z / 2}), b = g.segment_at({s.x / 2 + 1, s.y / 2, s.z / 2});
		double conn_ns = 1e300;
		for (int round = 0; round < 5; ++round) {
			const auto tc = clock_type::now();
			for (int i = 0; i < 2000; ++i) {
				flush_fcd_cache();
				find_connected_distance_segments(a, b, -1, WID_FLY_FLAG);
			}
			conn_ns = std::min(conn_ns, nanoseconds_since(tc) / 2000);
		}
		std::printf("%-10d %11.0f ns %13.0f ns %13.0f ns %11.0f ns\n", Num_segments, read_ns, near_ns, far_ns, conn_ns);
	}
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
