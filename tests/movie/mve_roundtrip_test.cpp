// Movies of our own writer through the player: lossless movies show their source frames, frame
// for frame; coverage movies, which force every encoding and layout, show what the writer's own
// model of the frame buffers says; the container's odd cases play as they should.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "mve_fixture.h"
#include "mve_writer.h"

namespace {

using mve_test::frames;
using qtools::mve_encoding_mode;
using qtools::mve_movie;
using qtools::mve_picture;

constexpr int W = 64, H = 48;

// A static two-colour background, a square moving by odd steps, four-colour stripes that
// scroll, and a block of noise that changes every frame.
mve_picture scene(int f, bool sixteen)
{
	std::mt19937 noise(static_cast<unsigned>(f));
	mve_picture p{W, H, std::vector<uint16_t>(W * H)};
	auto colour = [&](int c) { return static_cast<uint16_t>(sixteen ? (c * 331) & 0x7FFF : c); };
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			int c = (x / 4 + y / 4) % 2 ? 20 : 21;
			if (y >= 32 && x < 32)
				c = 40 + (x + f) % 4;
			if (x >= 5 + 3 * f && x < 17 + 3 * f && y >= 3 + 2 * f && y < 15 + 2 * f)
				c = 200;
			if (x >= 48 && y >= 40)
				c = static_cast<int>(noise() % 250);
			p.pixels[static_cast<std::size_t>(y) * W + x] = colour(c);
		}
	return p;
}

class MovieRoundTrip : public mve_test::player {
protected:
	// Plays the movie out; the frames the player showed.
	std::vector<mve_picture> play(const qtools::mve_written &w)
	{
		EXPECT_TRUE(prepare(w.bytes));
		play_out();
		std::vector<mve_picture> out;
		for (const auto &f : frames)
			out.push_back({f.w, f.h, f.pixels});
		return out;
	}

	static std::set<int> encodings_used(const qtools::mve_written &w)
	{
		std::set<int> used;
		for (const auto &frame : w.encodings)
			used.insert(frame.begin(), frame.end());
		return used;
	}
};

TEST_F(MovieRoundTrip, LosslessMoviesShowTheirSourceFrames)
{
	for (bool sixteen : {false, true}) {
		SCOPED_TRACE(sixteen ? "16-bit" : "8-bit");
		mve_movie m;
		m.width = W;
		m.height = H;
		m.truecolor = sixteen;
		for (int f = 0; f < 8; ++f)
			m.frames.push_back(scene(f, sixteen));
		if (!sixteen) {
			m.palette = mve_test::grey_palette();
			std::vector<uint8_t> other = m.palette;
			other[200 * 3] = 63;
			m.palette_changes[3] = other;
		}
		const qtools::mve_written w = qtools::write_mve(m);
		const std::vector<mve_picture> shown = play(w);
		ASSERT_EQ(shown.size(), m.frames.size());
		for (std::size_t f = 0; f < shown.size(); ++f)
			EXPECT_EQ(shown[f], m.frames[f]) << "frame " << f;
		// The scene needs copies within a frame and from the other one, two and four colours
		// and raw pixels.
		const std::set<int> used = encodings_used(w);
		for (int code : {0, 1, 7, 9, 11})
			EXPECT_TRUE(used.count(code)) << "encoding " << code;
		EXPECT_TRUE(used.count(2) || used.count(3) || used.count(4) || used.count(5));
		if (!sixteen) {
			ASSERT_EQ(mve_test::palettes.size(), 2u);
			EXPECT_EQ(mve_test::palettes[1], m.palette_changes[3]);
		}
		MVE_rmEndMovie();
		frames.clear();
	}
}

TEST_F(MovieRoundTrip, CoverageMoviesShowWhatTheWriterModelled)
{
	for (bool sixteen : {false, true}) {
		SCOPED_TRACE(sixteen ? "16-bit" : "8-bit");
		mve_movie m;
		m.width = W;
		m.height = H;
		m.truecolor = sixteen;
		m.mode = mve_encoding_mode::coverage;
		m.coverage_frames = 12;
		m.seed = 7;
		m.palette = mve_test::grey_palette();
		const qtools::mve_written w = qtools::write_mve(m);
		EXPECT_EQ(encodings_used(w).size(), 16u);
		const std::vector<mve_picture> shown = play(w);
		ASSERT_EQ(shown.size(), w.shown.size());
		for (std::size_t f = 0; f < shown.size(); ++f)
			EXPECT_EQ(shown[f], w.shown[f]) << "frame " << f;
		MVE_rmEndMovie();
		frames.clear();
	}
}

TEST_F(MovieRoundTrip, TheContainersOddCasesPlayTheirFramesAndEndEarly)
{
	mve_movie m;
	m.width = 32;
	m.height = 16;
	for (int f = 0; f < 4; ++f) {
		mve_picture p{32, 16, std::vector<uint16_t>(32 * 16, static_cast<uint16_t>(10 + f))};
		m.frames.push_back(p);
	}
	m.palette = mve_test::grey_palette();
	m.odd_cases = true;
	const qtools::mve_written w = qtools::write_mve(m);
	// The end-of-movie segment after the 0xFF of the first frame's chunk is not played; the cut
	// chunk in place of the end is a damage.
	const std::vector<mve_picture> shown = play(w);
	EXPECT_EQ(shown, m.frames);
	EXPECT_EQ(mve_test::logged("Movie ended before its end: damaged or cut short"), 1);
}

} // namespace
