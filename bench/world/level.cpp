// Whole levels of 100, 1000 and 9000 segments read by load_level from an archive: blocks of
// cells with a door and a trigger every tenth cell, an object every fifth (robots, powerups,
// hostages), a robot maker, and the lighting records of a level. Prints the time of a whole load,
// of reading the file's bytes alone, and per segment, each the smallest, median and largest of
// seven runs; 9000 segments should load in 100 ms or less. Not a test.
#include <physfs.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "figures.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "hog_writer.h"
#include "level_settle.h"
#include "sound_writer.h"
#include "main/program.h"
#include "util/physfsx.h"
#include "world/gamesave.h"
#include "world/mine.h"
#include "world/object.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Keeps fractions of a millisecond, and being on the steady clock it isn't disturbed by a change
// of the system time during a run.
double milliseconds_since(clock_type::time_point start)
{
	return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct level_size {
	int x, y, z;
	// The name comes from the cell count, so two sizes with the same product would clash in the
	// archive: 5 x 5 x 4 gives "l100.rl2".
	std::string name() const { return "l" + std::to_string(x * y * z) + ".rl2"; }
};

constexpr level_size SIZES[] = {{5, 5, 4}, {10, 10, 10}, {30, 30, 10}};

// Everything is placed by segment number and the seed is fixed, so each run times the same level.
qtools::grid_level make_level(const level_size &s, const qtools::ham_data &data)
{
	qtools::grid_level g(20);
	g.seed = 5;
	for (int z = 0; z < s.z; ++z)
		for (int y = 0; y < s.y; ++y)
			for (int x = 0; x < s.x; ++x)
				g.add_cell({x, y, z});
	const int n = s.x * s.y * s.z;
	g.add_object(0, qtools::grid_object(4));
	int walls = 0, triggers = 0;
	for (int seg = 1; seg < n; ++seg) {
		// The cap counts the object already put in segment 0. It matters for the 9000 cells, which
		// have 1799 multiples of five above 0.
		if (seg % 5 == 0 && g.level.game.objects.size() < 1300) {
			// 15 is tested before 10, so segment 30 gets type 3, segment 10 type 7 and segment 5
			// type 2.
			const int type = seg % 15 == 0 ? 3 : seg % 10 == 0 ? 7 : 2;
			qtools::level_record o = qtools::grid_object(type);
			if (type == 2)
				o.set("id", seg % 60);
			else
				o.set("id", seg % 40).set("vclip_num", type == 3 ? 33 : 50 + seg % 40);
			g.add_object(seg, o);
		}
		const qtools::grid_cell c = g.cell_of(seg);
		// The pair needs a neighbour at x + 1. A pass adds two walls and one more with its
		// trigger, so walls stops at 240 after 80 passes.
		if (seg % 10 == 0 && c.x + 1 < s.x && walls + 2 <= 240) {
			g.add_wall_pair(seg, 2, qtools::grid_wall(2));
			walls += 2;
			if (triggers < 90) {
				qtools::level_record t = qtools::grid_trigger(0, g.level.game.version);
				// The trigger's single link points at side 2 of its own segment, where the wall
				// pair was just put.
				t.set("num_links", 1).set("seg", seg, 0).set("side", 2, 0);
				g.add_trigger(seg, 0, t);
				++walls;
				++triggers;
			}
		}
	}
	g.add_matcen(n / 2, {});
	for (int i = 0; i < 400 && i < n; ++i) {
		qtools::level_record d;
		// Record i owns the four delta lights from 4 * i on, so record 3 has 12 to 15; the inner
		// loop must push exactly four, in this order.
		d.set("segnum", i).set("sidenum", i % 6).set("count", 4).set("index", 4 * i);
		g.level.game.dl_indices.push_back(d);
		for (int k = 0; k < 4; ++k) {
			qtools::level_record l;
			// The remainder wraps past the last segment: with 100 cells, i = 99 and k = 1 give
			// segment 0.
			l.set("segnum", (i + k) % n).set("sidenum", k).set("vert_light", {10, 20, 30, 40});
			g.level.game.delta_lights.push_back(l);
		}
	}
	qtools::settle_level(g.level, data);
	return g;
}

} // namespace

int main()
{
	install_layer_hooks();
	// A writable array, because mkdtemp replaces the X's in place.
	char tmpl[] = "/tmp/q-bench-level-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	const qtools::ham_data d = qtools::complete_ham();
	std::vector<qtools::hog_file> files = {
		{"quelvor2.ham", qtools::write_ham(d).bytes},
		{"quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes},
		{"groupa.pig", qtools::write_pig(qtools::referenced_bitmaps(d)).bytes},
	};
	for (const level_size &s : SIZES) {
		qtools::level_options o;
		o.list_fields = false;
		files.push_back({s.name(), make_level(s, d).write(o).bytes});
	}
	qtools::write_hog(dir + "/levels.hog", files);
	if (!PHYSFS_init(nullptr) || !PHYSFS_mount((dir + "/levels.hog").c_str(), nullptr, 1))
		return 1;
	piggy_init_tables();
	piggy_init_sound_tables();
	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	init_objects();

	constexpr int RUNS = 7;
	std::printf("%d runs each\n", RUNS);
	bool within = true;
	for (const level_size &s : SIZES) {
		const std::string name = s.name();
		std::vector<double> load_ms, read_ms, per_segment_ns;
		for (int round = 0; round < RUNS; ++round) {
			auto t = clock_type::now();
			if (load_level(name.c_str()) != 0) {
				std::fprintf(stderr, "%s was refused\n", name.c_str());
				return 1;
			}
			load_ms.push_back(milliseconds_since(t));
			// Milliseconds to nanoseconds, shared among the segments just loaded: 90 ms over 9000
			// segments is 10000 ns.
			per_segment_ns.push_back(load_ms.back() * 1e6 / Num_segments);
			t = clock_type::now();
			PHYSFSX_file f(PHYSFSX_openReadBuffered(name.c_str()));
			// Opening the file is timed too, and the read is capped at 16 MiB; closing comes after
			// the time is taken.
			const std::vector<uint8_t> bytes = PHYSFSX_readUpTo(f.get(), 1 << 24);
			read_ms.push_back(milliseconds_since(t));
		}
		const PHYSFS_sint64 size = PHYSFSX_fsize(name.c_str());
		const bench::spread load = bench::spread_of(load_ms);
		std::printf("%d segments, %d objects, %lld bytes:\n", Num_segments, num_objects, static_cast<long long>(size));
		std::printf("  load_level:   %s\n", bench::spread_text(load, 2, "ms").c_str());
		std::printf("  file bytes:   %s\n", bench::spread_text(bench::spread_of(read_ms), 2, "ms").c_str());
		std::printf("  per segment:  %s\n", bench::spread_text(bench::spread_of(per_segment_ns), 0, "ns").c_str());
		// Only the 9000-segment size is judged, by its median, so one slow run of the seven can't
		// turn the answer.
		if (Num_segments == 9000)
			within = load.median <= 100;
	}
	// The answer is only printed; a "no" still exits with 0.
	std::printf("9000 segments within 100 ms (median): %s\n", within ? "yes" : "no");
	piggy_close();
	gamedata_close();
	// The archive is let go before its directory is deleted.
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
