// Texture merging through the 10-entry cache with 64 x 64 coded textures: a call that hits, a
// call that misses (twelve combinations in turn, so that every call replaces an entry), for the
// plain and the super-transparent merge. Prints the time per call (smallest, median and largest of
// five runs) and the hits and misses the cache counted; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/texmerge.h"
#include "figures.h"
#include "graphics/palette.h"
#include "palette_file.h"
#include "pig_writer.h"
#include "main/program.h"
#include "platform/timer.h"

namespace {

constexpr int SIZE = 64;
constexpr int BASES = 12;
constexpr int CALLS = 20000;
constexpr int RUNS = 5;

using clock_type = std::chrono::steady_clock;

// Texture numbers: the bases, then the grate, then the super-transparent overlay.
constexpr int GRATE = BASES;
constexpr int OVERLAY = BASES + 1;

void run(const char *label, int overlay)
{
	for (int pass = 0; pass < 2; ++pass) {
		const bool misses = pass == 1;
		std::vector<double> us;
		double hits = 0, missed = 0;
		for (int r = 0; r < RUNS; ++r) {
			texmerge_init(10);
			cache_hits = cache_misses = 0;
			const clock_type::time_point t0 = clock_type::now();
			for (int i = 0; i < CALLS; ++i) {
				F64_RunTime += 1;
				texmerge_get_cached_bitmap(misses ? i % BASES : 0, overlay);
			}
			us.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - t0).count() / CALLS);
			hits = static_cast<double>(cache_hits) / CALLS;
			missed = static_cast<double>(cache_misses) / CALLS;
			texmerge_close();
		}
		std::printf("%-18s %-6s %s per call, %.3f hits and %.3f misses per call\n", label, misses ? "misses" : "hits",
		            bench::spread_text(bench::spread_of(us), 3, "us").c_str(), hits, missed);
	}
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-texmerge-XXXXXX";
	if (!mkdtemp(tmpl) || !PHYSFS_init(nullptr) || !PHYSFS_mount(tmpl, nullptr, 1)) {
		std::fprintf(stderr, "cannot set up the file system\n");
		return 1;
	}
	qtools::palette_colors pal = qtools::cube_palette();
	std::memcpy(gr_palette, pal.data(), pal.size());

	std::vector<qtools::pig_bitmap> bitmaps;
	for (int i = 0; i < BASES; ++i)
		bitmaps.push_back({.name = "base" + std::to_string(i), .width = SIZE, .height = SIZE,
		                   .pixels = qtools::pattern_pixels(SIZE, SIZE, i), .coding = qtools::pig_coding::rle});
	bitmaps.push_back(qtools::grate_bitmap("grate", SIZE, 8, 40));
	bitmaps.push_back(qtools::super_overlay_bitmap("over", SIZE, 60));
	bitmaps[GRATE].coding = bitmaps[OVERLAY].coding = qtools::pig_coding::rle;
	const qtools::pig_result pig = qtools::write_pig(bitmaps);
	std::ofstream(std::string(tmpl) + "/groupa.pig", std::ios::binary)
	    .write(pig.bytes.data(), static_cast<std::streamsize>(pig.bytes.size()));

	piggy_init_tables();
	piggy_init_pigfile("groupa.pig");
	for (int t = 0; t <= OVERLAY; ++t)
		Textures[t].index = static_cast<uint16_t>(t + 1);
	NumTextures = OVERLAY + 1;

	run("grate (plain)", GRATE);
	run("overlay (super)", OVERLAY);

	piggy_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(tmpl);
	return 0;
}
