// The first game's texture list from outside, plain or (first byte odd) scrambled: every bitmap
// it numbers is one of the archive's, with a texture number that exists only in the first game.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_vfs.h"
#include "data/q1_bitmaps.h"
#include "pig_writer.h"
#include "q1pig_writer.h"

namespace {

q1_archive *archive = nullptr;

bool setup()
{
	fuzz_fatal_init();
	std::vector<qtools::pig_bitmap> b;
	for (const char *n : {"rock", "grate", "LongName", "a", "b", "door", "x"})
		b.push_back({.name = n, .width = 1, .height = 1, .pixels = {1}});
	const std::string pig = qtools::write_q1_pig(b).bytes;
	fuzz_vfs_put("quelvor.pig", reinterpret_cast<const uint8_t *>(pig.data()), pig.size());
	static q1_archive a;
	if (!open_q1_archive(a))
		std::abort();
	archive = &a;
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = setup();
	(void)ready;
	if (size == 0)
		return 0;
	PHYSFS_delete("bitmaps.tbl");
	PHYSFS_delete("bitmaps.bin");
	fuzz_vfs_put(data[0] & 1 ? "bitmaps.bin" : "bitmaps.tbl", data + 1, size - 1);
	try {
		read_q1_tmap_nums_from_hog(*archive);
	} catch (const fuzz_fatal &) {
		std::abort();
	}
	const int bitmaps = static_cast<int>(archive->headers.size());
	for (int i = 0; i < MAX_Q1_BITMAPS; ++i) {
		const int t = q1_tmap_nums[i];
		if (t == -1)
			continue;
		if (i < 1 || i > bitmaps || !q1_tmap_num_unique(t))
			std::abort();
	}
	return 0;
}
