// Movie frames on an OpenGL screen: scaled and centred as the movie's sizes say, the frame after
// a palette change left out, 16-bit frames in their own colours. The screen is read back before
// each flip.
#include <gtest/gtest.h>

#include <physfs.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "graphics/ogl_draw.h"
#include "movie/movie.h"
#include "movie/mveplay.h"
#include "mve_fixture.h"
#include "mve_writer.h"
#include "graphics/ogl_fixture.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "util/args.h"
#include "util/config.h"

namespace {

using ogl_test::rgb;

constexpr uint16_t RED = 10, GREEN = 20;

std::vector<uint8_t> movie_palette()
{
	std::vector<uint8_t> p(768, 0);
	p[RED * 3] = 63;
	p[GREEN * 3 + 1] = 63;
	p[30 * 3 + 2] = 63;
	return p;
}

// Frames of 320 x 200, the left half red and the right half green.
qtools::mve_movie halves(int n)
{
	qtools::mve_movie m;
	m.width = 320;
	m.height = 200;
	m.palette = movie_palette();
	for (int f = 0; f < n; ++f) {
		qtools::mve_picture p{320, 200, std::vector<uint16_t>(320 * 200)};
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x)
				p.pixels[static_cast<std::size_t>(y) * 320 + x] = x < 160 ? RED : GREEN;
		m.frames.push_back(p);
	}
	return m;
}

std::function<void()> before_flip;

void test_flip()
{
	if (before_flip)
		before_flip();
	gr_flip();
}

class MovieScreen : public ogl_test::screen {
protected:
	std::string root;

	void SetUp() override
	{
		screen::SetUp();
		char tmpl[] = "/tmp/q-movie-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = tmpl;
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(root.c_str()));
		ASSERT_TRUE(PHYSFS_mount(root.c_str(), nullptr, 1));
		GameArg.SoundDisabled = 1;
		digi_select_system(SDLMIXER_SYSTEM);
		key_init();
		mouse_init();
		set_default_handler([](const event_record *) { return 0; });
		event_set_flip(test_flip);
		MVE_setClock(&mve_test::fake_clock);
		before_flip = nullptr;
	}
	void TearDown() override
	{
		before_flip = nullptr;
		event_set_flip(nullptr);
		set_default_handler(nullptr);
		MVE_setClock(nullptr);
		key_close();
		PHYSFS_deinit();
		std::filesystem::remove_all(root);
		screen::TearDown();
	}

	void put(const char *name, const std::string &bytes) const { harness::write_file(root + "/" + name, bytes); }

	static rgb colour_of(int index) { return {movie_palette()[index * 3] * 4, movie_palette()[index * 3 + 1] * 4, movie_palette()[index * 3 + 2] * 4}; }
};

// Where a 320 x 200 frame lands on 640 x 480: by the movie's own screen size, or by the frame's
// when the movie gives none.
TEST_F(MovieScreen, FramesAreScaledAndCentred)
{
	const struct {
		const char *what;
		bool screen_size;
		int declared_w, declared_h;
		int left, top, right, bottom;  // the frame's edges on the screen, inclusive
	} cases[] = {
		{"its own screen size", true, 320, 200, 0, 40, 639, 439},
		{"no screen size", false, 0, 0, 0, 40, 639, 439},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		qtools::mve_movie m = halves(4);
		m.screen_size = c.screen_size;
		put("scaled.mve", qtools::write_mve(m).bytes);
		std::vector<rgb> seen;
		int frame = 0;
		before_flip = [&] {
			if (++frame != 3)
				return;
			seen = {pixel(c.left + 2, c.top + 2), pixel(c.right - 2, c.bottom - 2), pixel(320, c.top - 1),
			        pixel(320, c.bottom + 1)};
		};
		EXPECT_EQ(PlayMovie("scaled", 1), MOVIE_PLAYED_FULL);
		EXPECT_EQ(seen, (std::vector<rgb>{colour_of(RED), colour_of(GREEN), rgb{0, 0, 0}, rgb{0, 0, 0}}));
	}
}

TEST_F(MovieScreen, TheFrameAfterAPaletteChangeIsNotDrawn)
{
	qtools::mve_movie m = halves(6);
	// A palette no movie before had: the one the last frame was shown with stays from movie to
	// movie.
	m.palette[5 * 3] = 17;
	std::vector<uint8_t> other = m.palette;
	other[RED * 3 + 2] = 63;
	m.palette_changes[3] = other;
	put("palette.mve", qtools::write_mve(m).bytes);
	std::vector<int> blits;
	before_flip = [&] { blits.push_back(r_ubitbltc); };
	r_ubitbltc = 0;
	EXPECT_EQ(PlayMovie("palette", 1), MOVIE_PLAYED_FULL);
	// Frames 0 (after the movie's first palette) and 3 are left out.
	EXPECT_EQ(blits, (std::vector<int>{0, 1, 2, 2, 3, 4, 4}));
}

TEST_F(MovieScreen, SixteenBitFramesShowTheirOwnColours)
{
	qtools::mve_movie m;
	m.width = 320;
	m.height = 200;
	m.truecolor = true;
	for (int f = 0; f < 3; ++f) {
		qtools::mve_picture p{320, 200, std::vector<uint16_t>(320 * 200)};
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x)
				p.pixels[static_cast<std::size_t>(y) * 320 + x] = x < 160 ? 0x7C00 : (y < 100 ? 0x03E0 : 0x001F);
		m.frames.push_back(p);
	}
	put("true.mve", qtools::write_mve(m).bytes);
	std::vector<rgb> seen;
	int frame = 0;
	before_flip = [&] {
		if (++frame == 2)
			seen = {pixel(10, 100), pixel(600, 60), pixel(600, 400)};
	};
	for (int filter : {0, 2}) {
		SCOPED_TRACE(filter);
		GameCfg.MovieTexFilt = filter;
		seen.clear();
		frame = 0;
		EXPECT_EQ(PlayMovie("true", 1), MOVIE_PLAYED_FULL);
		EXPECT_EQ(seen, (std::vector<rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
	}
}

} // namespace
