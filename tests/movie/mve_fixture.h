#pragma once
// Movie tests: movies played from memory through the player's callbacks, a frame sink that
// keeps every frame and palette it is given, and a clock that only moves when told to (or
// when the player sleeps).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "movie/mveplay.h"
#include "movie/mvelib.h"
#include "mve_writer.h"
#include "util/args.h"
#include "util/console.h"

namespace mve_test {

// A movie file in memory, read from the front.
struct memory_stream {
	std::string bytes;
	std::size_t pos = 0;
};

inline int memory_read(void *stream, void *buf, unsigned count)
{
	auto *s = static_cast<memory_stream *>(stream);
	if (s->bytes.size() - s->pos < count)
		return 0;
	std::memcpy(buf, s->bytes.data() + s->pos, count);
	s->pos += count;
	return 1;
}

struct shown_frame {
	std::vector<uint16_t> pixels;
	int x, y, w, h, sw, sh;
};

inline std::vector<shown_frame> frames;
inline std::vector<std::vector<uint8_t>> palettes;  // whole palette after each palette call
inline std::vector<uint8_t> palette(768, 0);

inline void keep_frame(unsigned char *buf, int x, int y, int w, int h, int sw, int sh)
{
	MVE_videoSpec spec;
	MVE_getVideoSpec(&spec);
	shown_frame f{std::vector<uint16_t>(static_cast<std::size_t>(w) * h), x, y, w, h, sw, sh};
	for (std::size_t i = 0; i < f.pixels.size(); ++i)
		f.pixels[i] = spec.truecolor ? static_cast<uint16_t>(buf[2 * i] | (buf[2 * i + 1] << 8)) : buf[i];
	frames.push_back(std::move(f));
}

inline void keep_palette(const unsigned char *p, int first, int count)
{
	std::memcpy(palette.data() + first * 3, p, static_cast<std::size_t>(count) * 3);
	palettes.push_back(palette);
}

inline uint64_t now = 0;
inline std::vector<uint32_t> sleeps;
inline const mve_clock fake_clock = {[] { return now; },
                                     [](uint32_t ms) {
	                                     sleeps.push_back(ms);
	                                     now += ms * 1000ull;
                                     }};

// How many kept log lines read so.
inline int logged(const std::string &text)
{
	int n = 0;
	for (const console_buffer &line : con_buffer)
		n += text == line.line;
	return n;
}

class player : public ::testing::Test {
protected:
	memory_stream stream;

	void SetUp() override
	{
		MVE_ioCallbacks(memory_read);
		MVE_memCallbacks(nullptr, nullptr);
		MVE_sfCallbacks(keep_frame);
		MVE_palCallbacks(keep_palette);
		MVE_setClock(&fake_clock);
		MVE_sndInit(1);
		// The mixer's hook takes the sound (no device is open): the drain is the test's to call.
		GameArg.SoundNoMixer = 0;
		frames.clear();
		palettes.clear();
		palette.assign(768, 0);
		now = 1000000;
		sleeps.clear();
		std::memset(con_buffer, 0, sizeof con_buffer);
	}

	void TearDown() override
	{
		MVE_rmEndMovie();
		MVE_setClock(nullptr);
	}

	// Prepares the movie: true when it is ready.
	bool prepare(std::string bytes, int x = -1, int y = -1)
	{
		stream = {std::move(bytes), 0};
		return MVE_rmPrepMovie(&stream, x, y, 0) == 0;
	}

	// Steps to the end; the number of frames the steps showed.
	static int play_out(int limit = 100000)
	{
		int n = 0;
		while (n < limit && MVE_rmStepMovie() == 0)
			++n;
		return n;
	}
};

// Picture data of n frames of w x h that a lossless movie can carry.
inline qtools::mve_picture picture(int w, int h, uint16_t (*at)(int x, int y, int frame), int frame)
{
	qtools::mve_picture p{w, h, std::vector<uint16_t>(static_cast<std::size_t>(w) * h)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			p.pixels[static_cast<std::size_t>(y) * w + x] = at(x, y, frame);
	return p;
}

inline std::vector<uint8_t> grey_palette()
{
	std::vector<uint8_t> p(768);
	for (int i = 0; i < 768; ++i)
		p[i] = static_cast<uint8_t>((i / 3) / 4);
	return p;
}

} // namespace mve_test
