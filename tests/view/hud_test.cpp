// Messages for the player: the filters, repeats, the queue's display times and ageing, the
// console-only class and the log line, as one table of posting scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "front/playsave.h"
#include "game/game.h"
#include "game/gametime.h"
#include "util/args.h"
#include "util/console.h"
#include "view/hud.h"

namespace {

// Reads the global queue from slot 0 up to HUD_nmessages, which is oldest first; slots past that
// count are not looked at, so stale text there cannot affect a case.
std::vector<std::string> queued()
{
	std::vector<std::string> out;
	for (int i = 0; i < HUD_nmessages; ++i)
		out.emplace_back(HUD_messages[i].message);
	return out;
}

std::vector<fix> times()
{
	std::vector<fix> out;
	for (int i = 0; i < HUD_nmessages; ++i)
		out.push_back(HUD_messages[i].time);
	return out;
}

// The HUD lines of the console, their time stamps taken off (each checked for its form).
std::vector<std::string> logged()
{
	// Group 4 is the text after the bracketed stamp: "[12:34:56] Door locked" gives "Door locked".
	// The first three groups only force two digits for each part of the time.
	static const std::regex stamp(R"(^\[(\d\d):(\d\d):(\d\d)\] (.*)$)");
	std::vector<std::string> out;
	for (const console_buffer &b : con_buffer) {
		std::smatch m;
		const std::string line = b.line;
		// SetUp zeroes con_buffer, so an empty line is a slot nothing was written to in this test.
		if (line.empty())
			continue;
		EXPECT_TRUE(std::regex_match(line, m, stamp)) << line;
		// A failed match leaves m empty; the line has already been reported above and is left out
		// of the result.
		if (!m.empty())
			out.push_back(m[4]);
	}
	return out;
}

// The queue, console buffer, player settings, game mode and frame time are all globals, so they
// are put into a known state before each test, and the queue, settings and mode again afterwards.
class Hud : public ::testing::Test {
protected:
	void SetUp() override
	{
		HUD_clear_messages();
		std::memset(con_buffer, 0, sizeof con_buffer);
		PlayerCfg.NoRedundancy = 0;
		PlayerCfg.MultiMessages = 0;
		Game_mode = GAME_MODE_OVER;
		FrameTime = F1_0 / 4;
	}
	void TearDown() override
	{
		HUD_clear_messages();
		PlayerCfg.NoRedundancy = PlayerCfg.MultiMessages = 0;
		Game_mode = GAME_MODE_OVER;
	}
};

// One second in fixed point, the unit of both the message times and FrameTime.
constexpr fix S = F1_0;

// One row of the table. The name becomes part of the test's name, so it has to be unique and made
// only of letters and digits.
struct hud_case {
	const char *name;
	std::function<void()> post;
	std::vector<std::string> queue;  // afterwards, oldest first
	std::vector<fix> times;          // afterwards; empty: not checked
	std::vector<std::string> log;    // the HUD lines logged, time stamps taken off
};

class HudCases : public Hud, public ::testing::WithParamInterface<hud_case> {};

TEST_P(HudCases, Post)
{
	const hud_case &c = GetParam();
	c.post();
	EXPECT_EQ(queued(), c.queue);
	// A row with an empty list skips this check even when messages are queued, as the row with 21
	// posts does.
	if (!c.times.empty()) {
		EXPECT_EQ(times(), c.times);
	}
	EXPECT_EQ(logged(), c.log);
}

// Each row starts from the state set in Hud::SetUp, so a script changes only the settings it is
// about. The log is compared separately from the queue because the two can differ: a console-only
// message is logged but not queued, and a message that has aged out stays in the log.
INSTANTIATE_TEST_SUITE_P(
	Table, HudCases,
	::testing::Values(
		hud_case{"ARepeatInOtherCaseShowsOnceAndRetimes",
		         [] {
			         HUD_init_message(HUD_MSG_GENERAL, "Door locked");
			         FrameTime = S;
			         HUD_render_message_frame();
			         // The message started with 3 s and lost one in the frame above. The refused
			         // repeat must leave 2 s, not a fresh 3 s, and adds no second log line.
			         EXPECT_EQ(HUD_init_message(HUD_MSG_GENERAL, "DOOR LOCKED"), 0);
		         },
		         {"Door locked"}, {2 * S}, {"Door locked"}},
		hud_case{"OnlyTheNewestIsComparedWithoutCheckAll",
		         [] {
			         HUD_init_message(HUD_MSG_GENERAL, "a");
			         HUD_init_message(HUD_MSG_GENERAL, "b");
			         EXPECT_EQ(HUD_init_message(HUD_MSG_GENERAL, "a"), 1);
		         },
		         {"a", "b", "a"}, {3 * S, 3 * S, 3 * S}, {"a", "b", "a"}},
		hud_case{"CheckAllMatchingAnOldEntryOnlyRetimesIt",
		         [] {
			         for (const char *t : {"old", "1", "2", "3", "4"})
				         HUD_init_message(HUD_MSG_GENERAL, "%s", t);
			         // The match is the oldest of five entries, four places behind the newest. The
			         // fifth post had already given the newest four 2, 4, 6 and 8 s, while "old"
			         // kept the 2 s it got at the fourth; the repeat must end with the same times.
			         EXPECT_EQ(HUD_init_message(0x09, "old"), 0);
		         },
		         {"old", "1", "2", "3", "4"}, {2 * S, 2 * S, 4 * S, 6 * S, 8 * S}, {"old", "1", "2", "3", "4"}},
		hud_case{"A21stMessageDropsTheOldest",
		         [] {
			         // The queue holds 20, so posting m20 pushes out m0, while the log still has
			         // all 21.
			         for (int i = 0; i < 21; ++i)
				         HUD_init_message(HUD_MSG_GENERAL, "m%d", i);
			         EXPECT_EQ(HUD_nmessages, 20);
		         },
		         {"m1",  "m2",  "m3",  "m4",  "m5",  "m6",  "m7",  "m8",  "m9",  "m10",
		          "m11", "m12", "m13", "m14", "m15", "m16", "m17", "m18", "m19", "m20"},
		         {},
		         {"m0",  "m1",  "m2",  "m3",  "m4",  "m5",  "m6",  "m7",  "m8",  "m9",  "m10",
		          "m11", "m12", "m13", "m14", "m15", "m16", "m17", "m18", "m19", "m20"}},
		hud_case{"APercentBecomesABlank", [] { HUD_init_message(HUD_MSG_GENERAL, "%s", "100% shields"); },
		         {"100  shields"}, {3 * S}, {"100  shields"}},
		hud_case{"TheConsoleClassOnlyLogs", [] { EXPECT_EQ(HUD_init_message(0x10, "note %d", 5), 1); }, {}, {}, {"note 5"}},
		hud_case{"ConsoleWithAnotherBitShows", [] { HUD_init_message(0x11, "note"); }, {"note"}, {3 * S}, {"note"}},
		hud_case{"NoRedundancyDropsPickupsUnlogged",
		         [] {
			         PlayerCfg.NoRedundancy = 1;
			         EXPECT_EQ(HUD_init_message(0x0D, "Energy!"), 0);
			         // Shows that the setting drops by class and does not silence everything.
			         HUD_init_message(HUD_MSG_GENERAL, "kept");
		         },
		         {"kept"}, {3 * S}, {"kept"}},
		hud_case{"ChatOnlyInMultiplayerDropsGeneralPassesMulti",
		         [] {
			         PlayerCfg.MultiMessages = 1;
			         Game_mode = GAME_MODE_NETWORK;
			         EXPECT_EQ(HUD_init_message(HUD_MSG_GENERAL, "general"), 0);
			         HUD_init_message(HUD_MSG_MULTI, "chat");
			         HUD_init_message(0x20, "passes");
		         },
		         {"chat", "passes"}, {}, {"chat", "passes"}},
		hud_case{"ChatOnlyOutsideMultiplayerFiltersNothing",
		         [] {
			         // Game_mode is still GAME_MODE_OVER from SetUp, so the setting alone must not
			         // filter.
			         PlayerCfg.MultiMessages = 1;
			         HUD_init_message(HUD_MSG_GENERAL, "general");
		         },
		         {"general"}, {}, {"general"}},
		hud_case{"ThreeLastThreeSecondsAFourthRetimes",
		         [] {
			         HUD_init_message(HUD_MSG_GENERAL, "a");
			         FrameTime = S;
			         HUD_render_message_frame();
			         HUD_init_message(HUD_MSG_GENERAL, "b");
			         HUD_init_message(HUD_MSG_GENERAL, "c");
			         // With up to three entries a new one gets 3 s and the others keep what they
			         // have left: "a" is at 2 s after its one-second frame.
			         EXPECT_EQ(times(), (std::vector<fix>{2 * S, 3 * S, 3 * S}));
			         // The fourth entry makes the times staggered, 2 s apart from the oldest on,
			         // so "b" goes from 3 s up to 4 s.
			         HUD_init_message(HUD_MSG_GENERAL, "d");
		         },
		         {"a", "b", "c", "d"}, {2 * S, 4 * S, 6 * S, 8 * S}, {"a", "b", "c", "d"}},
		hud_case{"AnEntryThatMovedDownIsAgedOnce",
		         [] {
			         HUD_init_message(HUD_MSG_GENERAL, "a");
			         FrameTime = S;
			         HUD_render_message_frame();
			         HUD_render_message_frame();
			         HUD_init_message(HUD_MSG_GENERAL, "b");  // a: 1 s left, b: 3 s
			         // Removing "a" shifts "b" into slot 0 during the ageing pass. Ageing it twice
			         // would leave 1 s and skipping it would leave 3 s.
			         HUD_render_message_frame();              // a goes, b moves down: 2 s
		         },
		         {"b"}, {2 * S}, {"a", "b"}},
		hud_case{"ALongTextIsCut", [] { HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(400, 'x').c_str()); },
		         {std::string(149, 'x')}, {3 * S}, {std::string(149, 'x')}}),
	[](const ::testing::TestParamInfo<hud_case> &i) { return std::string(i.param.name); });

TEST_F(Hud, TheTopLineShownDecidesTooLong)
{
	HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(39, 'y').c_str());
	// A zero frame time lets the frames below run without ageing any message.
	FrameTime = 0;
	HUD_render_message_frame();
	EXPECT_EQ(HUD_toolong, 1);
	for (const char *t : {"1", "2", "3", "4"})
		HUD_init_message(HUD_MSG_GENERAL, "%s", t);
	HUD_render_message_frame();
	EXPECT_EQ(HUD_toolong, 0) << "the long line is no longer among the four shown";
	HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(38, 'z').c_str());
	// Without clearing, "2" would be the top of the four lines shown and the 38-character line
	// would not be the one measured.
	HUD_clear_messages();
	HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(38, 'z').c_str());
	HUD_render_message_frame();
	EXPECT_EQ(HUD_toolong, 0) << "38 characters fit";
}

TEST_F(Hud, ClearingEmptiesTheQueueAndForgetsTheColour)
{
	HUD_init_message(HUD_MSG_GENERAL, "a");
	HUD_clear_messages();
	EXPECT_EQ(HUD_nmessages, 0);
	EXPECT_EQ(HUD_color, -1);
	// The first slot itself must be wiped, not just the count set to zero.
	EXPECT_EQ(HUD_messages[0].message[0], 0);
	EXPECT_EQ(HUD_messages[0].time, 0);
}

} // namespace

#include "data/gamefont.h"
#include "data/text.h"
#include "font_file.h"
#include "game/gameseq.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "util/vfs_fixture.h"

namespace {

// The death texts on a 320 by 200 canvas, with the writer's fonts as the small and big game fonts.
class DeathTexts : public vfs_test::vfs {
protected:
	grs_canvas *cv = nullptr;
	char over[10] = "GAME OVER", respawn[11] = "Press fire";

	void SetUp() override
	{
		// The base fixture goes first, since the font files are put into its file system and
		// loaded from there.
		vfs::SetUp();
		// Values stay within 0 to 63 and the three channels differ: entry 30 becomes 26, 56, 22.
		for (int i = 0; i < 256; ++i)
			for (int k = 0; k < 3; ++k)
				gr_palette[i * 3 + k] = static_cast<uint8_t>((i * (k + 3)) % 64);
		Num_computed_colors = 0;
		FNTScaleX = FNTScaleY = 1.0f;
		put("small.fnt", qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional)));
		put("big.fnt", qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional, 2)));
		Gamefonts[GFONT_SMALL] = gr_init_font("small.fnt");
		Gamefonts[GFONT_BIG_1] = gr_init_font("big.fnt");
		ASSERT_TRUE(Gamefonts[GFONT_SMALL] && Gamefonts[GFONT_BIG_1]);
		cv = gr_create_canvas(320, 200);
		gr_set_current_canvas(cv);
		Text_string[440] = over;
		Text_string[464] = respawn;
		HUD_clear_messages();
		Player_num = 0;
		Game_mode = GAME_MODE_OVER;
	}
	void TearDown() override
	{
		// These point into arrays of this fixture object, so they must be cleared before it is
		// destroyed.
		Text_string[440] = Text_string[464] = nullptr;
		Player_exploded = 0;
		Players[0].lives = 0;
		for (int f : {GFONT_SMALL, GFONT_BIG_1}) {
			gr_close_font(Gamefonts[f]);
			Gamefonts[f] = nullptr;
		}
		// The canvas is about to be freed and must not stay the current one.
		grd_curcanv = nullptr;
		gr_free_canvas(cv);
		vfs::TearDown();
	}
	// Rows from..to (not included) that hold a pixel other than the background 0.
	int inked_rows(int from, int to) const
	{
		int n = 0;
		for (int y = from; y < to; ++y) {
			bool ink = false;
			for (int x = 0; x < 320; ++x)
				ink |= cv->cv_bitmap.bm_data[y * cv->cv_bitmap.bm_rowsize + x] != 0;
			// Counts a row once however many pixels it has.
			n += ink;
		}
		return n;
	}
	void draw(int lives)
	{
		// Wipes the previous drawing so that each call is judged alone. Player_exploded is left to
		// the caller.
		std::memset(cv->cv_bitmap.bm_data, 0, 320 * 200);
		Players[0].lives = static_cast<int8_t>(lives);
		player_dead_message();
	}
};

TEST_F(DeathTexts, TheBottomLineWithLivesLeftTheGameOverBoxInItsPlaceOnTheLast)
{
	Player_exploded = 0;
	draw(1);
	EXPECT_EQ(inked_rows(0, 200), 0) << "nothing before the ship exploded";
	Player_exploded = 1;
	draw(3);
	// The strip at the bottom is one small-font line plus a fifth of its height: a height of 10
	// would give 12 rows, starting at row 188.
	const int h = Gamefonts[GFONT_SMALL]->ft_h, bottom = 200 - (h / 5 + h);
	EXPECT_GT(inked_rows(bottom, 200), 0);
	EXPECT_EQ(inked_rows(0, bottom), 0) << "no box with lives left";
	// The bottom line is in the HUD colour.
	bool hud_colour = false;
	// Clearing the messages in SetUp left HUD_color at -1, so a match needs the drawing to have
	// chosen a colour.
	for (int x = 0; x < 320; ++x)
		for (int y = bottom; y < 200; ++y)
			hud_colour |= cv->cv_bitmap.bm_data[y * 320 + x] == HUD_color;
	EXPECT_TRUE(hud_colour);
	draw(1);
	EXPECT_GT(inked_rows(80, 120), 0) << "the game-over box in the middle";
	EXPECT_EQ(inked_rows(bottom, 200), 0) << "the box replaces the prompt to fly again";
}

} // namespace
