// Choosing a mission: the list box starts on the last mission played, a mission that fails to
// load shows a message box and keeps the list open, a loaded one calls back.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "mission_writer.h"
#include "platform/key.h"
#include "front/mission_menu.h"
#include "world/mission.h"

namespace {

using namespace menu_test;

char ok_text[] = "OK";
char failed_text[] = "That mission could not be loaded.";

int callbacks = 0;
int callback_answer = 0;

int when_selected()
{
	++callbacks;
	return callback_answer;
}

class MissionMenu : public screen {
protected:
	void SetUp() override
	{
		screen::SetUp();
		Text_string[34] = ok_text;
		Text_string[554] = failed_text;
		set_warn_func([](const char *) {});
		callbacks = 0;
		callback_answer = 0;
		put("q2.mn2", mission("Built In", "q2.rl2"));
		put("q2.mnc", "");
	}
	void TearDown() override
	{
		free_mission();
		clear_warn_func();
		screen::TearDown();
	}

	static std::string mission(const std::string &title, const std::string &level)
	{
		qtools::mission_text m;
		m.title = title;
		m.levels = {level};
		return qtools::write_mission(m);
	}

	void add_on(const std::string &name, const std::string &title, bool companion = true)
	{
		put("missions/" + name + ".mn2", mission(title, name + ".rl2"));
		if (companion)
			put("missions/" + name + ".mnc", "");
	}
};

TEST_F(MissionMenu, StartsOnTheLastMissionKeepsOpenOnAFailureAndCallsBackOnALoad)
{
	add_on("a", "Alpha", false);
	add_on("b", "Bravo");
	add_on("b2", "BRAVO");
	add_on("c", "Charlie");
	std::snprintf(GameCfg.LastMission, sizeof GameCfg.LastMission, "bravo");
	// Listed: Built In, Alpha, Bravo, BRAVO, Charlie; the last of the two Bravos is highlighted.
	ASSERT_EQ(select_mission(0, "Choose a mission", when_selected), 1);
	window *lb = window_get_front();
	ASSERT_NE(lb, nullptr);

	// The callback's 0 keeps the list open.
	key(KEY_ENTER);
	ASSERT_NE(Current_mission, nullptr);
	EXPECT_STREQ(Current_mission->level_names[0], "b2.rl2");
	EXPECT_EQ(callbacks, 1);
	EXPECT_TRUE(window_exists(lb));

	// Alpha has no companion file: the box tells so, its OK closes it, the list stays.
	key(KEY_UP);
	key(KEY_UP);
	script.push_back({{SDLK_RETURN}});
	key(KEY_ENTER);
	EXPECT_TRUE(script.empty()) << "no message box took the key";
	EXPECT_EQ(Current_mission, nullptr);
	EXPECT_EQ(callbacks, 1);
	EXPECT_STREQ(GameCfg.LastMission, "Alpha");
	ASSERT_TRUE(window_exists(lb));
	EXPECT_EQ(window_get_front(), lb);

	callback_answer = 1;
	key(KEY_DOWN);
	key(KEY_ENTER);
	ASSERT_NE(Current_mission, nullptr);
	EXPECT_STREQ(Current_mission->level_names[0], "b.rl2");
	EXPECT_STREQ(GameCfg.LastMission, "Bravo");
	EXPECT_EQ(callbacks, 2);
	EXPECT_FALSE(window_exists(lb));
}

TEST_F(MissionMenu, WithoutAMatchTheFirstIsHighlightedAndEscapeClosesWithoutLoading)
{
	add_on("b", "Bravo");
	std::snprintf(GameCfg.LastMission, sizeof GameCfg.LastMission, "Nobody");
	ASSERT_EQ(select_mission(0, "Choose a mission", when_selected), 1);
	window *lb = window_get_front();
	key(KEY_ESC);
	EXPECT_FALSE(window_exists(lb));
	EXPECT_EQ(Current_mission, nullptr);
	EXPECT_EQ(callbacks, 0);

	ASSERT_EQ(select_mission(0, "Choose a mission", when_selected), 1);
	key(KEY_ENTER);
	ASSERT_NE(Current_mission, nullptr);
	EXPECT_STREQ(Current_mission->mission_name, "Built In");
}

TEST_F(MissionMenu, ASingleMissionLoadsAtOnce)
{
	EXPECT_EQ(select_mission(0, "Choose a mission", when_selected), 1);
	EXPECT_EQ(window_get_front(), nullptr);
	ASSERT_NE(Current_mission, nullptr);
	EXPECT_STREQ(Current_mission->mission_name, "Built In");
	EXPECT_EQ(callbacks, 1);

	// Only the built-in one without its companion file: the load fails, the callback still runs.
	std::filesystem::remove(root + "q2.mnc");
	EXPECT_EQ(select_mission(0, "Choose a mission", when_selected), 0);
	EXPECT_EQ(Current_mission, nullptr);
	EXPECT_EQ(callbacks, 2);
}

} // namespace
