// IFF pictures from outside: reading ends in a code 0 to 12 or the fatal message of a header
// cut short, a failure leaves no pixels, and a decoded picture's pixels are all there (the
// sanitizer sees a read past the buffer) at most IFF_MAX_PIXELS of them, with a 6-bit palette.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_vfs.h"
#include "graphics/gr.h"
#include "graphics/iff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	PHYSFS_delete("in.iff");
	fuzz_vfs_put("in.iff", data, size);
	try {
		grs_bitmap bm{};
		uint8_t pal[768] = {};
		const int code = iff_read_bitmap("in.iff", &bm, BM_LINEAR, pal);
		if (code < 0 || code > IFF_BM_MISMATCH)
			std::abort();
		if (code != IFF_NO_ERROR && bm.bm_data)
			std::abort();
		if (code == IFF_NO_ERROR) {
			const long n = static_cast<long>(bm.bm_w) * bm.bm_h;
			if (bm.bm_w <= 0 || bm.bm_h <= 0 || n > IFF_MAX_PIXELS || bm.bm_rowsize != bm.bm_w)
				std::abort();
			volatile unsigned sum = 0;
			for (long i = 0; i < n; ++i)
				sum = sum + bm.bm_data[i];
			for (uint8_t c : pal)
				if (c > 63)
					std::abort();
		}
		gr_free_bitmap_data(&bm);
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
