// Opening a bitmap archive of 2,600 bitmaps and paging every one of them in, per bitmap, for
// archives of coded and of plain 64 x 64 bitmaps. Prints its figures; not a test.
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
#include "graphics/palette.h"
#include "palette_file.h"
#include "pig_writer.h"

namespace {

constexpr int BITMAPS = 2600;
constexpr int ROUNDS = 5;

using clock_type = std::chrono::steady_clock;

double microseconds_since(clock_type::time_point start)
{
	return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

void run(const char *label, qtools::pig_coding coding, const std::string &dir)
{
	std::vector<qtools::pig_bitmap> bitmaps;
	for (int i = 0; i < BITMAPS; ++i)
		bitmaps.push_back({.name = "bm" + std::to_string(i), .width = 64, .height = 64,
		                   .pixels = qtools::pattern_pixels(64, 64, i), .coding = coding});
	const qtools::pig_result pig = qtools::write_pig(bitmaps);
	std::ofstream(dir + "/groupa.pig", std::ios::binary).write(pig.bytes.data(), static_cast<std::streamsize>(pig.bytes.size()));

	double open_us = 1e300, page_us = 1e300;
	int flushes = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		piggy_init_tables();
		clock_type::time_point t0 = clock_type::now();
		piggy_init_pigfile("groupa.pig");
		open_us = std::min(open_us, microseconds_since(t0));
		piggy_page_flushed = 0;
		clock_type::time_point t1 = clock_type::now();
		for (int i = 1; i < Num_bitmap_files; ++i)
			piggy_bitmap_page_in({static_cast<uint16_t>(i)});
		page_us = std::min(page_us, microseconds_since(t1));
		flushes = piggy_page_flushed;
		piggy_close();
	}
	std::printf("%-6s archive %8zu bytes: open %8.0f us (%.3f us per bitmap), page in all %8.0f us (%.3f us per bitmap), "
	            "%d cache flushes; best of %d\n",
	            label, pig.bytes.size(), open_us, open_us / BITMAPS, page_us, page_us / BITMAPS, flushes, ROUNDS);
}

} // namespace

int main()
{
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
