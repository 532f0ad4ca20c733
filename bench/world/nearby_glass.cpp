// blast_nearby_glass on mines of about 100, 1000 and 9000 segments that share the layout within
// the blast's reach: a block 12 cells long and 3 by 3 across, breakable overlays on every side,
// the blast in its middle cell; the larger mines add a block of filler joined to the first's far
// end, more than five cells from the blast. The time of one call should not grow with the mine:
// each size is set against the first, within 20 %. Each figure is the smallest, median and
// largest of five runs. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_mine.h"
#include "data/gamedata.h"
#include "figures.h"
#include "grid_builder.h"
#include "main/program.h"
#include "world/door.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/wall.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

constexpr int LENGTH = 12, CELL = 20, RUNS = 5, CALLS = 2000;

// The filler block beside the measured one (none for the smallest mine), joined to it by a column
// of cells at x = -1 from the measured block's corner up to the filler.
struct mine_size {
	int fx, fy, fz;
	std::string name() const { return "g" + std::to_string(fx * fy * fz) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{0, 0, 0}, {10, 8, 11}, {30, 24, 12}};
constexpr int GAP = 4;  // the filler's first layer in y; layer 3 stays empty

// The overlay a blast breaks: a texture without an effect clip given a destroyed texture, as
// glass has (the demonstration data's breakable textures all animate).
int make_breakable_texture()
{
	for (int t = 1; t + 1 < NumTextures; ++t)
		if (TmapInfo[t].eclip_num == -1 && TmapInfo[t].lighting == 0) {
			TmapInfo[t].destroyed = static_cast<int16_t>(t + 1);
			return t;
		}
	return -1;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-glass-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	std::vector<qtools::grid_level> grids;
	for (const mine_size &s : SIZES) {
		qtools::grid_level g(CELL);
		g.seed = 5;
		bench_mine::add_block(g, LENGTH, 3, 3);
		if (s.fx) {
			bench_mine::add_block(g, 1, GAP + 1, 1, -1);
			bench_mine::add_block(g, s.fx, s.fy, s.fz, 0, GAP);
		}
		qtools::level_options o;
		o.list_fields = false;
		files.push_back({s.name(), g.write(o).bytes});
		grids.push_back(std::move(g));
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;
	const int glass = make_breakable_texture();
	if (glass < 0) {
		std::fprintf(stderr, "no texture to make glass of in the game data\n");
		return 1;
	}

	std::printf("blast_nearby_glass, damage 60.0 (reach 30.0), %d runs of %d blasts:\n", RUNS, CALLS);
	double first = 0;
	for (std::size_t m = 0; m < std::size(SIZES); ++m) {
		const mine_size &s = SIZES[m];
		if (!bench_mine::read_level(s.name()))
			return 1;
		init_objects();
		Num_walls = 0;
		int sides = 0;
		for (int z = 0; z < 3; ++z)
			for (int y = 0; y < 3; ++y)
				for (int x = 0; x < LENGTH; ++x)
					for (side &sd : Segments[grids[m].segment_at({x, y, z})].sides) {
						sd.tmap_num2 = static_cast<int16_t>(glass);
						++sides;
					}
		const int centre = grids[m].segment_at({LENGTH / 2, 1, 1});
		vms_vector p;
		compute_segment_center(p, &Segments[centre]);
		const int blast = obj_create(OBJ_WEAPON, 0, centre, p, nullptr, F1_0, CT_WEAPON, MT_PHYSICS, RT_NONE);
		if (blast < 0)
			return 1;
		Objects[blast].ctype.laser_info.parent_num = -1;
		std::vector<double> us;
		for (int run = 0; run < RUNS; ++run) {
			const auto t = clock_type::now();
			for (int i = 0; i < CALLS; ++i)
				blast_nearby_glass(&Objects[blast], 60 * F1_0);
			us.push_back(nanoseconds_since(t) / CALLS / 1000);
		}
		const bench::spread sp = bench::spread_of(us);
		std::printf("  %d segments, %d glass sides: %s", Num_segments, sides, bench::spread_text(sp, 2, "us").c_str());
		if (m == 0)
			first = sp.median;
		else {
			const double off = (sp.median / first - 1) * 100;
			std::printf("; median %+.0f %% against %d segments, within 20 %%: %s", off, LENGTH * 9,
			            off >= -20 && off <= 20 ? "yes" : "no");
		}
		std::printf("\n");
	}
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
