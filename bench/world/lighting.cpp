// set_dynamic_light over a render list of 500 segments (a block of 10 by 10 by 5 cells) with 20
// bright emitters (8.0) and 100 dim ones (0.1, which light their own segment only) spread through
// it: the time of one rendered view's dynamic light,
// against the aim of 0.5 ms (a tenth of a frame at the 200 frames a second cap). Each figure is the
// smallest, median and largest of five runs. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_mine.h"
#include "figures.h"
#include "grid_builder.h"
#include "main/program.h"
#include "view/render.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/object.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

constexpr int RUNS = 5, CALLS = 200;
constexpr int BRIGHT = 20, DIM = 100;

int emitter(std::mt19937 &rng, fix intensity)
{
	const int seg = static_cast<int>(rng() % static_cast<unsigned>(Highest_segment_index + 1));
	vms_vector p;
	compute_segment_center(p, &Segments[seg]);
	const int n = obj_create(OBJ_LIGHT, 0, seg, p, nullptr, F1_0, CT_LIGHT, MT_NONE, RT_NONE);
	if (n >= 0)
		Objects[n].ctype.light_info.intensity = intensity;
	return n;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-lighting-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::grid_level g(20);
	g.seed = 5;
	bench_mine::add_block(g, 10, 10, 5);
	qtools::level_options o;
	o.list_fields = false;
	if (!bench_mine::mount_with_levels(dir, {{"m500.rl2", g.write(o).bytes}}) || !bench_mine::read_level("m500.rl2"))
		return 1;
	init_objects();
	ConsoleObject->type = OBJ_GHOST;  // the viewer gives no light of its own
	std::mt19937 rng(9);
	for (int i = 0; i < BRIGHT; ++i)
		if (emitter(rng, 8 * F1_0) < 0)
			return 1;
	for (int i = 0; i < DIM; ++i)
		if (emitter(rng, F1_0 / 10) < 0)
			return 1;
	N_render_segs = Highest_segment_index + 1;
	for (int i = 0; i < N_render_segs; ++i)
		Render_list[i] = static_cast<int16_t>(i);

	start_lighting_frame(ConsoleObject);
	set_dynamic_light(Render_list, N_render_segs);
	std::vector<double> ms;
	for (int run = 0; run < RUNS; ++run) {
		const auto t = clock_type::now();
		for (int i = 0; i < CALLS; ++i) {
			start_lighting_frame(ConsoleObject);
			set_dynamic_light(Render_list, N_render_segs);
		}
		ms.push_back(nanoseconds_since(t) / CALLS / 1e6);
	}
	const bench::spread s = bench::spread_of(ms);
	std::printf("set_dynamic_light, %d segments rendered, %d bright and %d dim emitters, %d runs of %d views:\n",
	            N_render_segs, BRIGHT, DIM, RUNS, CALLS);
	std::printf("  %s a view; within 0.5 ms (median): %s\n", bench::spread_text(s, 3, "ms").c_str(),
	            s.median <= 0.5 ? "yes" : "no");
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
