// Subtitle files (plain and scrambled) and the subtitles drawn over a movie's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal.h"
#include "menu_fixture.h"
#include "movie/subtitles.h"
#include "text_table.h"
#include "util/config.h"

namespace {

using menu_test::SH;
using menu_test::SW;

// Loads small subtitle files and compares the resulting table, then draws subtitles on a canvas
// and checks the pixels. Files are written by the fixture, plain or scrambled, and the loaded
// entries are copied into simple records for comparison. The fixture switches subtitles on for a
// test and closes them afterwards; a test that loads several files closes them in between. Drawing
// keeps a list of active subtitles from call to call, so frames have to be drawn in rising order.
struct entry {
	int first, last;
	std::string text;
	bool operator==(const entry &) const = default;
};

// Lets a failed comparison print the entries in readable form.
std::ostream &operator<<(std::ostream &os, const entry &e)
{
	return os << "{" << e.first << ", " << e.last << ", \"" << e.text << "\"}";
}

std::vector<entry> loaded()
{
	std::vector<entry> out;
	for (int i = 0; i < Num_subtitles; ++i)
		out.push_back({Subtitles[i].first_frame, Subtitles[i].last_frame, Subtitles[i].text});
	return out;
}

std::string scrambled(const std::string &text)
{
	// Line feeds stay as they are, so lines can be found before unscrambling; a carriage return is
	// scrambled like other text.
	std::string out;
	for (char c : text)
		out += c == '\n' ? c : static_cast<char>(qtools::scramble_text_byte(static_cast<uint8_t>(c)));
	return out;
}

class Subtitle : public menu_test::screen {
protected:
	// Whether the screen shows the text in colour 255 (the helper's own picture of it uses 255
	// for what is left clear, so its shape is taken in another colour).
	::testing::AssertionResult shows_white(int y, const char *text) const
	{
		// Gives the positions of the glyph pixels where the text is expected; the screen is then
		// tested at just those places.
		const auto want = glyph_pixels({Gamefonts[GFONT_SMALL], 0x8000, y, text, 254});
		int n = 0;
		for (const auto &p : want)
			n += at(p[0], p[1]) == 255;
		// An empty shape counts as a failure, since no pixel to check would otherwise pass for a
		// text shown.
		if (!want.empty() && n == static_cast<int>(want.size()))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << text << " at " << y << ": " << n << " of " << want.size();
	}

	void SetUp() override
	{
		screen::SetUp();
		GameCfg.MovieSubtitles = 1;
	}
	void TearDown() override
	{
		close_subtitles();
		screen::TearDown();
	}
};

TEST_F(Subtitle, FileLines)
{
	// A line without a text stops the reading: entries before it are kept, and a good line after
	// it is not reached. Numbers keep their low 16 bits, so 70000 becomes 70000 - 65536 = 4464.
	const struct {
		const char *what;
		std::string file;
		std::vector<entry> want;
	} cases[] = {
		{"comments, also with numbers", "; 1 2 not shown\n0 10 Hello there\n;\n11 20 World\n",
		 {{0, 10, "Hello there"}, {11, 20, "World"}}},
		{"a third line without its text ends the file", "0 5 a\n6 9 b\n10 12\n13 15 d\n", {{0, 5, "a"}, {6, 9, "b"}}},
		{"a line without its second number too", "0 5 a\n6 b\n13 15 d\n", {{0, 5, "a"}}},
		{"CR LF line ends, no final line end", "0 5 one\r\n6 9 two\r\n10 11 three", {{0, 5, "one"}, {6, 9, "two"}, {10, 11, "three"}}},
		{"tabs between the fields", "3\t\t7 \tsay", {{3, 7, "say"}}},
		{"numbers in 16 bits", "70000 -1 big\n", {{4464, -1, "big"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		put("movie.tex", c.file);
		EXPECT_EQ(init_subtitles("movie.tex"), 1);
		EXPECT_EQ(loaded(), c.want);
		close_subtitles();
	}
	// With the bad line first there is nothing to keep, and loading reports failure.
	put("movie.tex", "no numbers\n0 5 after\n");
	EXPECT_EQ(init_subtitles("movie.tex"), 0);
	EXPECT_EQ(Num_subtitles, 0);
}

TEST_F(Subtitle, AtMost500AreKept)
{
	std::string file;
	for (int i = 0; i < 600; ++i)
		file += std::to_string(i) + " " + std::to_string(i) + " line " + std::to_string(i) + "\n";
	put("many.tex", file);
	// Too many lines are no error: loading succeeds with the first 500, numbered 0 to 499.
	ASSERT_EQ(init_subtitles("many.tex"), 1);
	ASSERT_EQ(Num_subtitles, 500);
	EXPECT_EQ(loaded().back(), (entry{499, 499, "line 499"}));
}

TEST_F(Subtitle, AMissingFileIsReadScrambledAsTxb)
{
	// Only the .txb file exists, while the .tex name is asked for. The carriage return must be
	// gone from the first text after unscrambling.
	put("intro.txb", scrambled("; comment\n0 30 Unscrambled\r\n31 40 Second line\n"));
	ASSERT_EQ(init_subtitles("intro.tex"), 1);
	EXPECT_EQ(loaded(), (std::vector<entry>{{0, 30, "Unscrambled"}, {31, 40, "Second line"}}));
	close_subtitles();
	EXPECT_EQ(init_subtitles("other.tex"), 0);
}

TEST_F(Subtitle, NothingIsLoadedWithSubtitlesOff)
{
	// The file is there and well formed, so the setting alone makes the load fail.
	GameCfg.MovieSubtitles = 0;
	put("movie.tex", "0 5 a\n");
	EXPECT_EQ(init_subtitles("movie.tex"), 0);
	EXPECT_EQ(Num_subtitles, 0);
}

// Lines from the bottom, one line step apart, over a cleared strip once a subtitle has gone.
TEST_F(Subtitle, DrawnAtTheBottomOfTheCanvas)
{
	put("movie.tex", "0 2 First\n1 3 Second\n");
	ASSERT_EQ(init_subtitles("movie.tex"), 1);
	grs_font *font = Gamefonts[GFONT_SMALL];
	// The line step is the font height and a fifth of it, in whole pixels before scaling: a height
	// of 10 gives 12. The first line starts five steps above the bottom edge.
	const int step = static_cast<int>(FNTScaleY * static_cast<float>(font->ft_h / 5 + font->ft_h));
	const int top = SH - 5 * step;

	// A colour that is neither text nor cleared strip, so that both can be told from the untouched
	// canvas.
	gr_clear_canvas(77);
	draw_subtitles(0);
	draw_subtitles(1);
	EXPECT_TRUE(shows_white(top, "First"));
	EXPECT_TRUE(shows_white(top + step, "Second"));

	gr_clear_canvas(77);
	// The last frame is inclusive: at 3 the first subtitle, which ends at 2, is gone, while the
	// second is still shown and moves up to the top line. The strip is cleared from there to the
	// bottom, and the row above keeps 77.
	draw_subtitles(3);
	EXPECT_TRUE(shows_white(top, "Second"));
	EXPECT_EQ(at(0, top), 0);
	EXPECT_EQ(at(SW - 1, SH - 1), 0);
	EXPECT_EQ(at(0, top - 1), 77);
}

TEST_F(Subtitle, AFourthAtOnceIsFatal)
{
	// Two subtitles start at frame 0 and one at frame 1, so three are active without complaint;
	// the one starting at frame 2 is too many.
	put("movie.tex", "0 9 a\n0 9 b\n1 9 c\n2 9 d\n");
	ASSERT_EQ(init_subtitles("movie.tex"), 1);
	draw_subtitles(0);
	draw_subtitles(1);
	EXPECT_EQ(fatal_message_of([] { draw_subtitles(2); }), "Error: Too many active subtitles!");
}

} // namespace
