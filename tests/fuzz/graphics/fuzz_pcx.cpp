// PCX pictures from outside: reading ends in a code 0 to 6 or a fatal header message, writes
// only inside the bitmap (a new one of the picture's size, or a small given one), and a decoded
// picture's bitmap has the size its header gives.
#include <physfs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_vfs.h"
#include "graphics/gr.h"
#include "graphics/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	PHYSFS_delete("in.pcx");
	fuzz_vfs_put("in.pcx", data, size);
	try {
		grs_bitmap bm{};
		uint8_t pal[768];
		int code = pcx_read_bitmap("in.pcx", &bm, BM_LINEAR, pal);
		if (code < 0 || code > 6)
			std::abort();
		if (code == 0 && size >= 12) {
			int xmin = static_cast<int16_t>(data[4] | data[5] << 8), xmax = static_cast<int16_t>(data[8] | data[9] << 8);
			if (bm.bm_w != xmax - xmin + 1)
				std::abort();
		}
		gr_free_bitmap_data(&bm);

		grs_bitmap *small = gr_create_bitmap(3, 2);
		pcx_read_bitmap("in.pcx", small, BM_LINEAR, nullptr);
		gr_free_bitmap(small);
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
