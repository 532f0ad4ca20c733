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
	static const std::regex stamp(R"(^\[(\d\d):(\d\d):(\d\d)\] (.*)$)");
	std::vector<std::string> out;
	for (const console_buffer &b : con_buffer) {
		std::smatch m;
		const std::string line = b.line;
		if (line.empty())
			continue;
		EXPECT_TRUE(std::regex_match(line, m, stamp)) << line;
		if (!m.empty())
			out.push_back(m[4]);
	}
	return out;
}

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

constexpr fix S = F1_0;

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
	if (!c.times.empty())
		EXPECT_EQ(times(), c.times);
	EXPECT_EQ(logged(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
	Table, HudCases,
	::testing::Values(
		hud_case{"ARepeatInOtherCaseShowsOnceAndRetimes",
		         [] {
			         HUD_init_message(HUD_MSG_GENERAL, "Door locked");
			         FrameTime = S;
			         HUD_render_message_frame();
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
			         EXPECT_EQ(HUD_init_message(0x09, "old"), 0);
		         },
		         {"old", "1", "2", "3", "4"}, {2 * S, 2 * S, 4 * S, 6 * S, 8 * S}, {"old", "1", "2", "3", "4"}},
		hud_case{"A21stMessageDropsTheOldest",
		         [] {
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
			         EXPECT_EQ(times(), (std::vector<fix>{2 * S, 3 * S, 3 * S}));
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
			         HUD_render_message_frame();              // a goes, b moves down: 2 s
		         },
		         {"b"}, {2 * S}, {"a", "b"}},
		hud_case{"ALongTextIsCut", [] { HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(400, 'x').c_str()); },
		         {std::string(149, 'x')}, {3 * S}, {std::string(149, 'x')}}),
	[](const ::testing::TestParamInfo<hud_case> &i) { return std::string(i.param.name); });

TEST_F(Hud, TheTopLineShownDecidesTooLong)
{
	HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(39, 'y').c_str());
	FrameTime = 0;
	HUD_render_message_frame();
	EXPECT_EQ(HUD_toolong, 1);
	for (const char *t : {"1", "2", "3", "4"})
		HUD_init_message(HUD_MSG_GENERAL, "%s", t);
	HUD_render_message_frame();
	EXPECT_EQ(HUD_toolong, 0) << "the long line is no longer among the four shown";
	HUD_init_message(HUD_MSG_GENERAL, "%s", std::string(38, 'z').c_str());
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
	EXPECT_EQ(HUD_messages[0].message[0], 0);
	EXPECT_EQ(HUD_messages[0].time, 0);
}

} // namespace
