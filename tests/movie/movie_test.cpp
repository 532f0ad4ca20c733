// The game's movies as windows: names, results, escape, pause and quitting, the palette and the
// menus around a movie, the movie libraries and the briefings' robot movies. The screen is a
// memory canvas (frames are drawn by the OpenGL tests); the player's clock is the test's.
#include <gtest/gtest.h>

#include <physfs.h>

#include <string>
#include <vector>

#include "data/text.h"
#include "game/game.h"
#include "game/screen.h"
#include "hog_writer.h"
#include "platform/window.h"
#include "menu_fixture.h"
#include "movie/movie.h"
#include "movie/mveplay.h"
#include "movie/subtitles.h"
#include "mve_fixture.h"
#include "mve_writer.h"
#include "sound_recording.h"
#include "util/args.h"
#include "util/physfsx.h"
#include "world/object_sounds.h"
#include "util/config.h"

namespace {

using menu_test::key_press;
using menu_test::script;

// A movie of n frames of 32 x 16, each in one colour of its own.
std::string short_movie(int n, int first_colour = 10)
{
	qtools::mve_movie m;
	m.width = 32;
	m.height = 16;
	m.palette = mve_test::grey_palette();
	// Frame f is filled with the single index first_colour + f, so short_movie(3) holds frames of
	// 10, 11 and 12. One-colour frames keep the files small, and these tests care about passes,
	// results and windows rather than pictures.
	for (int f = 0; f < n; ++f)
		m.frames.push_back({32, 16, std::vector<uint16_t>(32 * 16, static_cast<uint16_t>(first_colour + f))});
	return qtools::write_mve(m).bytes;
}

// SetUp puts a recorder behind the sound calls, the test's clock behind the player and a counter
// behind each flip. A test that assigns its own on_flip replaces that counter, so it has to raise
// flips itself if it wants the count.
class GameMovie : public menu_test::screen {
protected:
	sound_test::recording_backend rec;
	int flips = 0;
	// Text_string[88] is pointed at this array, so it has to live as long as the test does. Eight
	// bytes hold the six letters and the terminator.
	char pause_text[8] = "PAUSED";

	void SetUp() override
	{
		screen::SetUp();
		digi_select_backend(&rec);
		// This clock jumps ahead whenever the player sleeps, so the waits between frames cost no
		// real time.
		MVE_setClock(&mve_test::fake_clock);
		mve_test::now = 0;
		Text_string[88] = pause_text;
		GameArg.SoundDisabled = 1;
		flips = 0;
		menu_test::on_flip = [this] { ++flips; };
		// Log lines are looked up by their start, so a line left by an earlier test would
		// otherwise be taken for one of this test's.
		std::memset(con_buffer, 0, sizeof con_buffer);
	}
	void TearDown() override
	{
		MVE_setClock(nullptr);
		close_subtitles();
		// ClosingWhileQuittingAborts sets this global; left at 1 it would carry over into the
		// tests that follow.
		Quitting = 0;
		screen::TearDown();
	}

	// Returns the first match in the order of the buffer, or an empty string when no line matches,
	// which the tests use to show that nothing was logged. Searching backwards from position 0 can
	// match only at the very start, so a prefix in the middle of a line does not count.
	static std::string first_log_line_starting(const std::string &prefix)
	{
		for (const console_buffer &line : con_buffer)
			if (std::string(line.line).rfind(prefix, 0) == 0)
				return line.line;
		return "";
	}
};

TEST_F(GameMovie, NamesGetMveWhenTheyHaveNoDot)
{
	put("intro.mve", short_movie(2));
	put("end.mve", short_movie(2));
	// A miss is reported in the log only when must_have is set. Both misses in this table have it
	// at 0, so the log must still hold no complaint after the loop, and the call for "gone" with 1
	// then has to add one.
	const struct {
		const char *name;
		int must_have;
		int result;
	} cases[] = {
		{"intro", 0, MOVIE_PLAYED_FULL},       {"end.mve", 0, MOVIE_PLAYED_FULL}, {"intro.mve", 1, MOVIE_PLAYED_FULL},
		{"gone", 0, MOVIE_NOT_PLAYED},         {"end", 1, MOVIE_PLAYED_FULL},
		{"twelve_chars", 0, MOVIE_NOT_PLAYED},  // with ".mve" it does not fit
	};
	for (const auto &c : cases)
		EXPECT_EQ(PlayMovie(c.name, c.must_have), c.result) << c.name;
	EXPECT_EQ(first_log_line_starting("Can't open movie"), "");
	EXPECT_EQ(PlayMovie("gone", 1), MOVIE_NOT_PLAYED);
	// Only the part up to the colon is compared, as the reason after it is left open. A result of
	// 0 means the line starts with that text.
	EXPECT_EQ(first_log_line_starting("Can't open movie").rfind("Can't open movie <gone.mve>: ", 0), 0u);
}

TEST_F(GameMovie, EscapeAbortsAndTheEndPlaysOut)
{
	put("intro.mve", short_movie(30));
	EXPECT_EQ(PlayMovie("intro", 0), MOVIE_PLAYED_FULL);
	// One pass per frame, and the one that finds the end.
	EXPECT_EQ(flips, 31);

	flips = 0;
	// Each entry holds the keys of one pass: two passes without keys, then Escape. The bound of 10
	// leaves some slack yet stays far below the 31 flips of a full run.
	script = {{}, {}, {{SDLK_ESCAPE}}};
	EXPECT_EQ(PlayMovie("intro", 0), MOVIE_ABORTED);
	EXPECT_LT(flips, 10);
}

TEST_F(GameMovie, PauseShowsItsTextAndHoldsTheMovieUntilAKey)
{
	put("intro.mve", short_movie(6));
	bool text_seen = false;
	int paused_flips = 0;
	// Four passes without a key lie between Pause and Space, so a pause that ended by itself would
	// give fewer than five paused flips.
	script = {{}, {{SDLK_PAUSE}}, {}, {}, {}, {}, {{SDLK_SPACE}}};
	menu_test::on_flip = [&] {
		++flips;
		// The pause window stands in front of the movie's.
		if (window_get_front() == window_get_first())
			return;
		++paused_flips;
		int w, h, aw;
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
		gr_get_string_size("PAUSED", &w, &h, &aw);
		const auto want = glyph_pixels({Gamefonts[GFONT_SMALL], 0x8000, (menu_test::SH - h) / 2, "PAUSED", 254});
		int shown = 0;
		// Counts the expected glyph pixels that really have the text's colour on the canvas. The
		// text passes only if all of them match, and an empty list is refused because 0 == 0 would
		// pass without any text. One good pass is enough, since text_seen stays true.
		for (const auto &p : want)
			shown += at(p[0], p[1]) == 255;
		text_seen = text_seen || (!want.empty() && shown == static_cast<int>(want.size()));
	};
	EXPECT_EQ(PlayMovie("intro", 0), MOVIE_PLAYED_FULL);
	EXPECT_TRUE(text_seen);
	EXPECT_EQ(paused_flips, 5);
	// Six frames and the end, plus the passes the pause took.
	EXPECT_EQ(flips, 7 + 5);
}

TEST_F(GameMovie, ClosingWhileQuittingAborts)
{
	put("intro.mve", short_movie(30));
	menu_test::on_flip = [&] {
		// The third flip comes well before the end of 30 frames, so the movie cannot have finished
		// by itself.
		if (++flips == 3) {
			Quitting = 1;
			window_close(window_get_front());
		}
	};
	EXPECT_EQ(PlayMovie("intro", 0), MOVIE_ABORTED);
}

TEST_F(GameMovie, PlaysInTheMovieScreenMode)
{
	put("intro.mve", short_movie(3));
	// Starts in another mode, so the SCREEN_MOVIE seen at each flip must have been set by
	// PlayMovie.
	Screen_mode = SCREEN_MENU;
	std::vector<int> modes;
	menu_test::on_flip = [&] { modes.push_back(Screen_mode); };
	EXPECT_EQ(PlayMovie("intro", 0), MOVIE_PLAYED_FULL);
	EXPECT_EQ(modes, std::vector<int>(4, SCREEN_MOVIE)) << "three frames and the end";
}

// Returns 0 for every event; the window exists only so that its visibility can be checked.
int visible_probe(window *, const event_record *, void *)
{
	return 0;
}

// The palette and the hidden menus come back whether the movie played, was missing or bad.
TEST_F(GameMovie, PaletteAndMenusComeBackAfterAMovie)
{
	put("intro.mve", short_movie(3));
	std::string bad = short_movie(3);
	// One changed byte near the front is enough to make PlayMovie answer MOVIE_NOT_PLAYED for a
	// file that does exist.
	bad[25] = 0x12;
	put("bad.mve", bad);
	window *menu = window_create(&grd_curscreen->sc_canvas, 0, 0, 10, 10, visible_probe, nullptr);
	const std::vector<uint8_t> palette(gr_palette, gr_palette + 768);
	bool hidden_during = true;
	// Turns false for good if the menu is visible at any flip.
	menu_test::on_flip = [&] { hidden_during = hidden_during && !window_is_visible(menu); };
	const std::pair<const char *, int> cases[] = {
		{"intro", MOVIE_PLAYED_FULL}, {"gone", MOVIE_NOT_PLAYED}, {"bad", MOVIE_NOT_PLAYED}};
	for (auto [name, result] : cases) {
		SCOPED_TRACE(name);
		// Reset for each case, so the -1 checked after the loop was left by the last call, the one
		// for the bad movie.
		Screen_mode = 0;
		EXPECT_EQ(PlayMovie(name, 1), result);
		EXPECT_TRUE(window_is_visible(menu));
		EXPECT_EQ(std::vector<uint8_t>(gr_palette, gr_palette + 768), palette);
	}
	EXPECT_TRUE(hidden_during);
	EXPECT_EQ(Screen_mode, -1);
	window_close(menu);
}

TEST_F(GameMovie, NoMoviesPlaysAndMountsNothing)
{
	GameArg.SysNoMovies = 1;
	// The movies lie loose in the search path and could be opened, so the refusals below come from
	// the switch and not from absent files.
	put("intro.mve", short_movie(2));
	put("rba.mve", short_movie(2));
	put("intro-h.mvl", qtools::mvl_archive({{"x.mve", short_movie(1)}}));
	// PhysicsFS hands out a list that ends in a null pointer and has to be given back with
	// PHYSFS_freeList.
	char **before = PHYSFS_getSearchPath();
	int mounted = 0;
	for (char **p = before; *p; ++p)
		++mounted;
	PHYSFS_freeList(before);

	init_movies();
	init_extra_robot_movie("intro");
	EXPECT_EQ(PlayMovie("intro", 1), MOVIE_NOT_PLAYED);
	EXPECT_EQ(InitRobotMovie("rba.mve"), 0);
	char **after = PHYSFS_getSearchPath();
	int now_mounted = 0;
	for (char **p = after; *p; ++p)
		++now_mounted;
	PHYSFS_freeList(after);
	EXPECT_EQ(now_mounted, mounted);
	EXPECT_EQ(flips, 0);
}

TEST_F(GameMovie, LibrariesOfTheChosenResolutionAreMounted)
{
	put("intro-h.mvl", qtools::mvl_archive({{"intro.mve", short_movie(1)}}));
	put("robots-l.mvl", qtools::mvl_archive({{"rba.mve", short_movie(1)}}));
	// Only intro has a high-resolution library here and only robots a low-resolution one. With
	// hires at 1, intro.mve appears and robots-h.mvl is reported; with 0, rba.mve appears and
	// intro-l.mvl is reported.
	for (int hires : {1, 0}) {
		SCOPED_TRACE(hires);
		std::memset(con_buffer, 0, sizeof con_buffer);
		GameArg.GfxHiresMovies = hires;
		init_movies();
		EXPECT_EQ(PHYSFS_exists("intro.mve") != 0, hires == 1);
		EXPECT_EQ(PHYSFS_exists("rba.mve") != 0, hires == 0);
		EXPECT_NE(first_log_line_starting(hires ? "Can't open movielib <robots-h.mvl>: " : "Can't open movielib <intro-l.mvl>: "), "");
		EXPECT_NE(first_log_line_starting("Can't open movielib <other-"), "");
		// Without this, intro.mve would still be found in the second round, where it must be
		// absent.
		PHYSFSX_removeRelFromSearchPath(hires ? "intro-h.mvl" : "robots-l.mvl");
	}
}

TEST_F(GameMovie, ACutLibraryIsReportedAsDamaged)
{
	GameArg.GfxHiresMovies = 1;
	for (std::size_t cut : {4u, 20u}) {
		put("intro-h.mvl", qtools::mvl_archive({{"intro.mve", short_movie(1)}}).substr(0, cut));
		std::memset(con_buffer, 0, sizeof con_buffer);
		init_movies();
		EXPECT_EQ(first_log_line_starting("Can't open movielib <intro-h.mvl>: "),
		          "Can't open movielib <intro-h.mvl>: the file is damaged or short")
		    << cut;
		PHYSFSX_removeRelFromSearchPath("intro-h.mvl");
	}
}

TEST_F(GameMovie, AMissionsRobotLibraryReplacesTheLastOne)
{
	GameArg.GfxHiresMovies = 1;
	put("first-h.mvl", qtools::mvl_archive({{"rbx.mve", short_movie(1)}}));
	put("second-h.mvl", qtools::mvl_archive({{"rby.mve", short_movie(1)}}));
	init_extra_robot_movie("first");
	EXPECT_TRUE(PHYSFS_exists("rbx.mve"));
	init_extra_robot_movie("second");
	EXPECT_FALSE(PHYSFS_exists("rbx.mve"));
	EXPECT_TRUE(PHYSFS_exists("rby.mve"));
	// The slot keeps the bare name, without the resolution ending, and is an empty string once the
	// library is closed.
	EXPECT_STREQ(movielib_files[3], "second");
	close_extra_robot_movie();
	EXPECT_FALSE(PHYSFS_exists("rby.mve"));
	EXPECT_STREQ(movielib_files[3], "");
}

TEST_F(GameMovie, RobotMoviesLoopUntilEnded)
{
	put("rba.mve", short_movie(3));
	EXPECT_EQ(InitRobotMovie("gone.mve"), 0);
	EXPECT_EQ(first_log_line_starting("Can't open movie").rfind("Can't open movie <gone.mve>: ", 0), 0u);
	ASSERT_EQ(InitRobotMovie("rba.mve"), 1);
	MVE_videoSpec spec;
	MVE_getVideoSpec(&spec);
	EXPECT_EQ(spec.width, 32);
	// Ten steps on a movie of three frames run past its end, so a steady 1 means that it started
	// over.
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(RotateRobot(), 1) << i;
	DeInitRobotMovie();
	EXPECT_EQ(RotateRobot(), 0);
	MVE_getVideoSpec(&spec);
	EXPECT_EQ(spec.width, 0);
}

// Game sounds stop before a movie; with the plain back end ("-nosdlmixer") the movie takes the
// device, which opens again after it unless sound is off.
TEST_F(GameMovie, TheGameFallsSilentAndThePlainBackEndLendsItsDevice)
{
	put("intro.mve", short_movie(2));
	const struct {
		int no_mixer, no_sound;
		std::vector<std::string> ops;
	} cases[] = {
		{0, 0, {"stop_sound", "stop_all_channels"}},
		{1, 0, {"stop_sound", "stop_all_channels", "close", "stop_all_channels", "init"}},
		{1, 1, {"stop_sound", "stop_all_channels", "close"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "no mixer " << c.no_mixer << ", no sound " << c.no_sound);
		GameArg.SoundNoMixer = c.no_mixer;
		GameArg.SoundDisabled = c.no_sound;
		// A looping sound on channel 5 and two queued sounds give PlayMovie something to silence;
		// the recorded stop_sound must carry that 5.
		SoundObjects[7].flags = SNDOBJ_IN_USE | SNDOBJ_LOOPING;
		SoundObjects[7].channel = 5;
		N_active_sound_objects = 1;
		SoundQ_num = 2;
		// Drops what was recorded before, so that the list holds only the calls made by this
		// PlayMovie.
		rec.calls.clear();
		EXPECT_EQ(PlayMovie("intro", 1), MOVIE_PLAYED_FULL);
		EXPECT_EQ(rec.ops(), c.ops);
		EXPECT_EQ(rec.calls.at(0).args, std::vector<int>{5});
		EXPECT_EQ(SoundObjects[7].flags, 0);
		EXPECT_EQ(N_active_sound_objects, 0);
		EXPECT_EQ(SoundQ_num, 0);
	}
}

} // namespace
