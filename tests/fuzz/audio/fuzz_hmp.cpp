// HMP songs from outside: read, then played looped through the stream for a stretch of virtual
// time, so every buffer the stream hands back is filled again from the tracks.
#include <cstdint>
#include <cstdlib>

#include "audio/hmp.h"
#include "fuzz_hmp_input.h"
#include "fuzz_vfs.h"

namespace {

class counting_sink final : public midi_sink {
public:
	void short_message(uint64_t, uint32_t m) override
	{
		// No stream event may reach the output as a System Reset or a bare data byte.
		if ((m & 0xff) == 0xff || !(m & 0x80))
			std::abort();
	}
	void long_message(uint64_t, const uint8_t *, std::size_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = fuzz_fatal_init();
	(void)ready;
	static counting_sink sink;
	midi_set_output(&sink);
	const std::string file = fuzz_hmp_file(data, size);
	fuzz_vfs_put("f.hmp", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	hmp_file *hmp = hmp_open("f.hmp");
	if (!hmp)
		return 0;
	if (hmp_play(hmp, 1) == 0)
		for (int i = 0; i < 64; ++i)
			midi_stream_advance(hmp->hmidi, 250000);
	hmp_close(hmp);
	return 0;
}
