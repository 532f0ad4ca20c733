// HMP to standard MIDI from outside: whatever the tracks hold, the output is a well-formed MIDI
// file: a header chunk, then as many track chunks as it announces, each ending where its length
// says and closing with an end-of-track event.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/hmp.h"
#include "fuzz_hmp_input.h"
#include "fuzz_vfs.h"

static uint32_t be32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	const std::string file = fuzz_hmp_file(data, size);
	fuzz_vfs_put("f.hmp", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	std::vector<uint8_t> mid;
	if (!hmp2mid("f.hmp", mid))
		return 0;
	if (mid.size() < 14 || be32(&mid[4]) != 6)
		std::abort();
	const unsigned tracks = mid[10] << 8 | mid[11];
	std::size_t at = 14;
	for (unsigned i = 0; i < tracks; ++i) {
		if (mid.size() - at < 8 || std::string(mid.begin() + static_cast<long>(at), mid.begin() + static_cast<long>(at) + 4) != "MTrk")
			std::abort();
		const uint32_t len = be32(&mid[at + 4]);
		if (len < 4 || mid.size() - at - 8 < len)
			std::abort();
		const uint8_t *end = &mid[at + 8 + len - 3];
		if (end[0] != 0xff || end[1] != 0x2f || end[2] != 0)
			std::abort();
		at += 8 + len;
	}
	if (at != mid.size())
		std::abort();
	return 0;
}
