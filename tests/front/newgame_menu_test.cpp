// The new-game menus: the difficulty menu on the pilot's last choice, kept in the pilot file only
// when it changes; the level menu only past level 1, bounded by the mission, refusing bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/text.h"
#include "front/menu.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "menu_fixture.h"
#include "pilot_fixture.h"
#include "ui/newmenu.h"
#include "util/physfsx.h"
#include "world/mission.h"

namespace {

using namespace menu_test;
using namespace pilot_test;

class NewGameMenus : public screen {
protected:
	// Current_mission points at this member while a test runs, so it has to live as long as the
	// fixture does.
	mission m{};
	std::vector<std::string> words_;
	char filename[16] = "five";
	// The subtitles of the menus shown, in order, with the current item of each.
	std::vector<std::pair<std::string, int>> shown;
	void SetUp() override
	{
		screen::SetUp();
		for (int t : {34, 332, 333, 334, 335, 336, 351, 362, 363, 365}) {
			words_.push_back("text " + std::to_string(t));
		}
		// The pointers are taken in a second loop, once words_ has stopped growing. A push_back
		// may move the strings and leave earlier pointers dangling.
		int k = 0;
		for (int t : {34, 332, 333, 334, 335, 336, 351, 362, 363, 365})
			Text_string[t] = words_[k++].data();
		m.filename = filename;
		// The mission ends at level 5, below the 7 that one test gives the pilot, so the two
		// limits can be told apart.
		m.last_level = 5;
		Current_mission = &m;
		set_callsign("ace");
		make_pilot("ace", 2);
		read_player_file();
		// Adds an entry only when the subtitle changes, so the item stored is the one current when
		// that menu was first drawn, before later keys move it. The window's data is read as a
		// newmenu, so the front window must be a menu whenever this runs.
		on_flip = [this] {
			if (window *w = window_get_front()) {
				const newmenu *menu = static_cast<newmenu *>(w->data);
				const std::string sub = menu->subtitle ? menu->subtitle : "";
				if (shown.empty() || shown.back().first != sub)
					shown.emplace_back(sub, menu->citem);
			}
		};
	}
	// The hook captures this fixture and the mission is one of its members, so both globals are
	// cleared before the fixture is destroyed.
	void TearDown() override
	{
		Current_mission = nullptr;
		on_flip = nullptr;
		screen::TearDown();
		Players[Player_num].callsign[0] = 0;
	}
	std::vector<std::string> subtitles() const
	{
		std::vector<std::string> out;
		for (const auto &[s, c] : shown)
			out.push_back(s);
		return out;
	}
};

struct difficulty_case {
	const char *name;
	std::deque<std::vector<key_press>> keys;
	int result;
	int difficulty;  // Difficulty_level afterwards
	bool written;
};

void PrintTo(const difficulty_case &c, std::ostream *os)
{
	*os << c.name;
}

class Difficulty : public NewGameMenus, public ::testing::WithParamInterface<difficulty_case> {};

TEST_P(Difficulty, StartsOnTheLastChoiceAndKeepsANewOne)
{
	const difficulty_case &c = GetParam();
	Difficulty_level = 2;
	// With the file removed beforehand, its existence afterwards proves that the menu wrote it.
	PHYSFS_delete("ace.plr");
	script = c.keys;
	EXPECT_EQ(do_difficulty_menu(), c.result);
	ASSERT_FALSE(shown.empty());
	EXPECT_EQ(shown[0], (std::pair<std::string, int>{"text 351", 2}));
	EXPECT_EQ(Difficulty_level, c.difficulty);
	EXPECT_EQ(PHYSFS_exists("ace.plr") != 0, c.written) << "the pilot file is written only for a new choice";
	if (c.written) {
		// Reads the file back, so the check covers what was stored and not just what is in memory.
		read_player_file();
		EXPECT_EQ(PlayerCfg.DifficultyLevel, c.difficulty);
	}
}

// From item 2, Down and Enter give 3 and a written file. Down and Esc return 0 and leave both the
// level of 2 and the file alone.
INSTANTIATE_TEST_SUITE_P(Cases, Difficulty,
                         ::testing::Values(difficulty_case{"the_same", {{{SDLK_RETURN}}}, 1, 2, false},
                                           difficulty_case{"a_new_one", {{{SDLK_DOWN}}, {{SDLK_RETURN}}}, 1, 3, true},
                                           difficulty_case{"escape", {{{SDLK_DOWN}}, {{SDLK_ESCAPE}}}, 0, 2, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Only the difficulty menu may appear, so a single Esc is enough to leave.
TEST_F(NewGameMenus, APilotAtLevelOneIsNotAskedForALevel)
{
	script = {{{SDLK_ESCAPE}}};
	EXPECT_EQ(do_new_game_menu(), 0);
	EXPECT_EQ(subtitles(), std::vector<std::string>{"text 351"});
}

TEST_F(NewGameMenus, TheLevelIsBoundedByTheMissionAndBadInputIsRefused)
{
	set_highest_level(7);
	std::vector<std::string> infos;
	// The fixture's hook is copied into outer before on_flip is replaced, so the subtitles are
	// still recorded while this one collects the level menu's first line.
	on_flip = [&, outer = on_flip] {
		outer();
		if (window *w = window_get_front()) {
			const newmenu *menu = static_cast<newmenu *>(w->data);
			// The level menu is told from the others by its two items.
			if (menu->nitems == 2 && menu->items[0].text)
				infos.push_back(menu->items[0].text);
		}
	};
	// 6 is past the mission's five, "x" reads as 0; then 5 and Esc in the difficulty menu.
	script = {{{SDLK_6, '6'}}, {{SDLK_RETURN}}, {{SDLK_RETURN}}, {{SDLK_x, 'x'}}, {{SDLK_RETURN}}, {{SDLK_RETURN}},
	          {{SDLK_5, '5'}}, {{SDLK_RETURN}}, {{SDLK_ESCAPE}}};
	EXPECT_EQ(do_new_game_menu(), 0) << "Esc in the difficulty menu starts nothing";
	// The 6 brings up the refusal, text 365, and Enter returns to the level menu; the x does the
	// same. The 5 is accepted and leads on to the difficulty menu.
	EXPECT_EQ(subtitles(), (std::vector<std::string>{"text 363", "text 365", "text 363", "text 365", "text 363", "text 351"}));
	ASSERT_FALSE(infos.empty());
	EXPECT_EQ(infos[0], "text 362 5") << "the mission's last level, not the pilot's 7";
}

TEST_F(NewGameMenus, EscOrAnEmptyLevelBacksOut)
{
	set_highest_level(3);
	// Backspace empties the level field, and Enter on an empty field backs out with no refusal
	// shown.
	script = {{{SDLK_BACKSPACE}}, {{SDLK_RETURN}}};
	EXPECT_EQ(do_new_game_menu(), 0);
	script = {{{SDLK_ESCAPE}}};
	// Drops what the first run recorded, so the list below belongs to the Esc run alone. The
	// difficulty menu must not be in it.
	shown.clear();
	EXPECT_EQ(do_new_game_menu(), 0);
	EXPECT_EQ(subtitles(), std::vector<std::string>{"text 363"});
}

} // namespace
