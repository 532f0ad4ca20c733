// Movies from outside, through the whole player: the container, every opcode handler, both
// picture decoders and the sound ring with its decompression. The first byte chooses how the
// rest makes a file: as it is, or as patches (offset, byte) over one of our writer's movies (8-
// or 16-bit, with its odd cases or not), which reach deep into valid chunks. Another bit turns
// the sound on. Every frame handed over is read whole, the ring is drained between frames, and
// a movie ends within a bounded number of steps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "movie/mveplay.h"
#include "mve_writer.h"
#include "util/args.h"

namespace {

struct input_stream {
	const uint8_t *data;
	std::size_t size, pos;
};

int read_input(void *stream, void *buf, unsigned count)
{
	auto *s = static_cast<input_stream *>(stream);
	if (s->size - s->pos < count)
		return 0;
	std::memcpy(buf, s->data + s->pos, count);
	s->pos += count;
	return 1;
}

volatile unsigned sink;

void touch_frame(unsigned char *buf, int, int, int w, int h, int, int)
{
	MVE_videoSpec spec;
	MVE_getVideoSpec(&spec);
	const std::size_t bytes = static_cast<std::size_t>(w) * h * (spec.truecolor ? 2 : 1);
	unsigned sum = 0;
	for (std::size_t i = 0; i < bytes; ++i)
		sum += buf[i];
	sink = sum;
}

void touch_palette(const unsigned char *p, int first, int count)
{
	if (first < 0 || count < 0 || first + count > 256)
		std::abort();
	unsigned sum = 0;
	for (int i = 0; i < count * 3; ++i)
		sum += p[i];
	sink = sum;
}

uint64_t fake_now = 0;
const mve_clock no_sleep = {[] { return fake_now += 500; }, [](uint32_t ms) { fake_now += ms * 1000ull; }};

std::string base_movie(bool sixteen, bool odd)
{
	qtools::mve_movie m;
	m.width = 48;
	m.height = 24;
	m.truecolor = sixteen;
	m.mode = qtools::mve_encoding_mode::coverage;
	m.coverage_frames = 6;
	m.seed = sixteen ? 2 : 1;
	m.odd_cases = odd;
	m.palette.assign(768, 7);
	m.audio = qtools::mve_audio_spec{22050, true, true, true};
	for (int f = 0; f < 6; ++f) {
		qtools::mve_audio_frame a;
		for (int i = 0; i < 64; ++i)
			a.samples.push_back(static_cast<int16_t>(i * 300 - f * 1000));
		if (f == 3)
			a = {{}, 32};
		m.audio_frames.push_back(a);
	}
	return qtools::write_mve(m).bytes;
}

const std::string &base(int which)
{
	static const std::string movies[4] = {base_movie(false, false), base_movie(true, false), base_movie(false, true),
	                                      base_movie(true, true)};
	return movies[which & 3];
}

bool set_up()
{
	// The player's log lines go nowhere, to keep the fuzzer's output readable.
	if (!std::freopen("/dev/null", "w", stdout))
		std::abort();
	MVE_ioCallbacks(read_input);
	MVE_memCallbacks(nullptr, nullptr);
	MVE_sfCallbacks(touch_frame);
	MVE_palCallbacks(touch_palette);
	MVE_setClock(&no_sleep);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = set_up();
	(void)ready;
	if (size < 1)
		return 0;
	const uint8_t mode = data[0];
	std::string file;
	if (mode & 1) {
		file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
	} else {
		file = base((mode >> 1) & 3);
		// Patches of three bytes: a 16-bit offset into the file, and the byte to put there.
		for (std::size_t i = 1; i + 3 <= size; i += 3) {
			const std::size_t at = (data[i] | (data[i + 1] << 8)) % file.size();
			file[at] = static_cast<char>(data[i + 2]);
		}
		if (mode & 0x40)
			file.resize(file.size() - (data[size - 1] % file.size()));
	}
	GameArg.SoundNoMixer = 0;
	MVE_sndInit(mode & 8 ? 1 : -1);
	input_stream in{reinterpret_cast<const uint8_t *>(file.data()), file.size(), 0};
	if (MVE_rmPrepMovie(&in, -1, -1, 0) == 0) {
		uint8_t out[777];
		for (int step = 0; step < 200 && MVE_rmStepMovie() == 0; ++step) {
			mve_audio_callback(nullptr, out, 1 + (step * 97) % static_cast<int>(sizeof out));
			if (step % 7 == 3)
				MVE_rmHoldMovie();
		}
		// A rewind plays it again from its start.
		if (mode & 0x80) {
			in.pos = 0;
			MVE_rmPrepMovie(&in, -1, -1, 0);
			for (int step = 0; step < 50 && MVE_rmStepMovie() == 0; ++step)
				;
		}
	}
	MVE_rmEndMovie();
	return 0;
}
