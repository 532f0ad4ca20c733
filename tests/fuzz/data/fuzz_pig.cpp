// Bitmap archives from outside. The first byte chooses a small cache, "-lowmem" and whether the
// file is switched to as a second archive; the rest is the archive. Opening it and paging every
// bitmap in ends in a fatal message or leaves each loaded bitmap inside the cache.
#include <cstdint>
#include <cstdlib>

#include "fuzz_vfs.h"
#include "data/piggy.h"
#include "util/args.h"

namespace {

int32_t block_size(const uint8_t *p)
{
	return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void check_loaded()
{
	const uint8_t *begin = Piggy_bitmap_cache_data, *end = begin + Piggy_bitmap_cache_size;
	for (int i = 1; i < Num_bitmap_files; ++i) {
		const grs_bitmap &bm = GameBitmaps[i];
		// A low-memory substitute may be the placeholder itself.
		if (bm.bm_flags & BM_FLAG_PAGED_OUT || bm.bm_data == bogus_data)
			continue;
		const long size = bm.bm_flags & BM_FLAG_RLE ? block_size(bm.bm_data) : static_cast<long>(bm.bm_w) * bm.bm_h;
		if (bm.bm_data < begin || size < 0 || bm.bm_data + size > end)
			std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	if (size == 0)
		return 0;
	const uint8_t mode = data[0];
	fuzz_vfs_put("groupa.pig", data + 1, size - 1);
	piggy_close();
	piggy_init_tables();
	piggy_set_cache_size(32 << (mode & 7));
	GameArg.SysLowMemory = mode >> 3 & 1;
	try {
		piggy_init_pigfile("groupa.pig");
		for (int i = 0; i < MAX_BITMAP_FILES; ++i)
			GameBitmapXlat[i] = static_cast<uint16_t>((i * (mode | 1)) % (Num_bitmap_files + 3));
		for (int i = 1; i < Num_bitmap_files; ++i)
			piggy_bitmap_page_in({static_cast<uint16_t>(i)});
		check_loaded();
		if (mode & 0x10) {
			fuzz_vfs_put("groupb.pig", data + 1, size - 1);
			piggy_new_pigfile("groupb.pig");
		}
		for (int i = Num_bitmap_files - 1; i > 0; --i)
			piggy_bitmap_page_in({static_cast<uint16_t>(i)});
		check_loaded();
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
