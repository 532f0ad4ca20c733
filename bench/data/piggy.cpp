// Opening a bitmap archive of 2,600 bitmaps and paging every one of them in, per bitmap, for
// archives of coded and of plain 64 x 64 bitmaps, with names as archives have them. Prints the
// smallest, median and largest figure of several runs; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/piggy.h"
#include "figures.h"
#include "graphics/palette.h"
#include "main/program.h"
#include "palette_file.h"
#include "pig_writer.h"

namespace {

constexpr int BITMAPS = 2600;
constexpr int ROUNDS = 7;

using clock_type = std::chrono::steady_clock;

double microseconds_since(clock_type::time_point start)
{
	return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

// Names as a game's archive has them: a word of up to five letters for what the picture shows,
// numbered in three digits, and every sixth one an animation of eight frames. Numbered names
// of one stem alone ("bm0" ... "bm2599") pile into a few home slots of the name table.
std::vector<qtools::pig_bitmap> archive_bitmaps(qtools::pig_coding coding)
{
	static const char *const stems[] = {
		"rock", "metl", "door", "brik", "lava", "watr", "grat", "pipe", "vent", "lite", "sign", "panl", "wall", "flor",
		"ceil", "tile", "exit", "glas", "crat", "beam", "bolt", "cabl", "coil", "core", "duct", "fan",  "gear", "hull",
		"lamp", "mesh", "plat", "rail", "rivt", "scrn", "shft", "stel", "tube", "wire", "ice",  "mud",  "sand", "moss",
		"rust", "slim", "acid", "cock", "gaug", "weap", "robt", "lasr", "sprk", "plsm", "fusn", "flar", "shld", "key"};
	constexpr int n_stems = sizeof stems / sizeof stems[0];
	std::vector<qtools::pig_bitmap> bitmaps;
	for (int n = 0; static_cast<int>(bitmaps.size()) < BITMAPS; ++n) {
		char name[16];
		std::snprintf(name, sizeof name, "%s%03d", stems[n % n_stems], (n / n_stems * 7) % 1000 + 1);
		const int frames = n % 6 == 0 ? 8 : 1;
		for (int f = 0; f < frames && static_cast<int>(bitmaps.size()) < BITMAPS; ++f)
			bitmaps.push_back({.name = name, .frame = frames > 1 ? f : -1, .width = 64, .height = 64,
			                   .pixels = qtools::pattern_pixels(64, 64, static_cast<int>(bitmaps.size())), .coding = coding});
	}
	return bitmaps;
}

void run(const char *label, qtools::pig_coding coding, const std::string &dir)
{
	const qtools::pig_result pig = qtools::write_pig(archive_bitmaps(coding));
	std::ofstream(dir + "/groupa.pig", std::ios::binary).write(pig.bytes.data(), static_cast<std::streamsize>(pig.bytes.size()));

	std::vector<double> open_us, page_us, find_us;
	int flushes = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		piggy_init_tables();
		clock_type::time_point t0 = clock_type::now();
		piggy_init_pigfile("groupa.pig");
		open_us.push_back(microseconds_since(t0) / BITMAPS);
		piggy_page_flushed = 0;
		clock_type::time_point t1 = clock_type::now();
		for (int i = 1; i < Num_bitmap_files; ++i)
			piggy_bitmap_page_in({static_cast<uint16_t>(i)});
		page_us.push_back(microseconds_since(t1) / BITMAPS);
		flushes = piggy_page_flushed;
		clock_type::time_point t2 = clock_type::now();
		for (const qtools::pig_entry &e : pig.entries)
			if (piggy_find_bitmap(e.registered_name.c_str()).index != e.index)
				std::fprintf(stderr, "%s not found\n", e.registered_name.c_str());
		find_us.push_back(microseconds_since(t2) / BITMAPS);
		piggy_close();
	}
	std::printf("%s archive of %d bitmaps, %zu bytes, %d runs; per bitmap:\n", label, BITMAPS, pig.bytes.size(), ROUNDS);
	std::printf("  open     %s\n", bench::spread_text(bench::spread_of(open_us), 3, "us").c_str());
	std::printf("  page in  %s (%d cache flushes)\n", bench::spread_text(bench::spread_of(page_us), 3, "us").c_str(), flushes);
	std::printf("  find     %s\n", bench::spread_text(bench::spread_of(find_us), 3, "us").c_str());
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-piggy-XXXXXX";
	if (!mkdtemp(tmpl) || !PHYSFS_init(nullptr) || !PHYSFS_mount(tmpl, nullptr, 1)) {
		std::fprintf(stderr, "cannot set up the file system\n");
		return 1;
	}
	qtools::palette_colors pal = qtools::cube_palette();
	std::memcpy(gr_palette, pal.data(), pal.size());
	run("coded", qtools::pig_coding::rle, tmpl);
	run("plain", qtools::pig_coding::plain, tmpl);
	PHYSFS_deinit();
	std::filesystem::remove_all(tmpl);
	return 0;
}
