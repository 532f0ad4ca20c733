// The level's end: its bonuses by difficulty, ship, hostages, lives and cheats; the score
// screen's lines and title from data texts of any length; the mission's and the game's end, with
// the high scores offered only where they belong and the game window closed once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "combat/score.h"
#include "data/text.h"
#include "game/game.h"
#include "game/level_end.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/console.h"
#include "world/cheat_flags.h"
#include "world/game_mode.h"
#include "world/gamesave.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/reactor.h"

namespace {

// Checks what the end of a level, a mission and a game leaves behind: bonuses, score, screen
// texts, log lines and the window. The fixture builds a three-level mission and one player, a test
// changes what it needs and calls the game, and results are read from the globals. This counter is
// shared by the window handler and the tests and goes back to zero in SetUp.
int closes = 0;

// The game window's stand-in: closing it ends the game as the real one does.
int game_window_events(window *, const event_record *event, void *)
{
	if (event->type == EVENT_WINDOW_CLOSE) {
		++closes;
		// Clearing the pointer here tells the code under test and TearDown that the window is
		// gone. Left set, a second DoEndGame could close it again.
		Game_wind = nullptr;
	}
	return 0;
}

int logged(const std::string &text)
{
	int n = 0;
	// Scans every slot of the console buffer, whatever its order, and counts a line once however
	// often it holds the text. An empty text would match every slot.
	for (int i = 0; i < CON_LINES_MAX; ++i)
		if (std::string(con_buffer[i].line).find(text) != std::string::npos)
			++n;
	return n;
}

class LevelEnd : public ::testing::Test {
protected:
	// Current_mission points into this member, so TearDown must clear that pointer before the
	// fixture is destroyed.
	mission m{};
	char texts[N_TEXT_STRINGS][8]{};

	void SetUp() override
	{
		// The verbosity goes up to debug and the buffer is wiped, so logged() counts only what the
		// current test prints.
		GameArg.DbgVerbosity = CON_DEBUG;
		std::memset(con_buffer, 0, sizeof con_buffer);
		// Level 3 is the last one, which the cases marked last_level and the final-screen test
		// rely on.
		m.last_level = 3;
		m.n_secret_levels = 0;
		Current_mission = &m;
		Current_level_num = 1;
		Player_num = 0;
		Players[0] = {};
		Players[0].level = 1;
		Players[0].lives = 3;
		Game_mode = 0;
		Difficulty_level = 0;
		cheats = {};
		closes = 0;
		std::strcpy(Current_level_name, "Mine");
		Game_wind = window_create(nullptr, 0, 0, 10, 10, game_window_events, nullptr);
		ASSERT_NE(Game_wind, nullptr);
	}
	void TearDown() override
	{
		// Only tests that never closed the window still have one here; the handler has already
		// cleared the pointer for the others.
		if (Game_wind)
			window_close(Game_wind);
		Game_wind = nullptr;
		Current_mission = nullptr;
		// Tests point these entries at string literals. Cleared, they cannot reach the next test,
		// which may count on a missing text printing as nothing.
		for (char *&t : Text_string)
			t = nullptr;
	}
};

// One row of the table: the inputs first, then the expected bonuses and whether the two optional
// lines appear. Shields and energy are whole units, and score_in_level may be negative.
struct bonus_case {
	const char *what;
	int difficulty, level, shields, energy, score_in_level, on_board, level_hostages, lives;
	bool last_level, cheated;
	int shield, energy_points, hostage, skill, full_rescue, endgame;
	bool full_line, endgame_line;
};

class Bonuses : public LevelEnd, public ::testing::WithParamInterface<bonus_case> {};

TEST_P(Bonuses, FollowTheLevelTheShipAndTheDifficulty)
{
	const bonus_case &c = GetParam();
	Difficulty_level = c.difficulty;
	// A row marked last_level plays level 3 whatever its level column says, as the cheated row
	// does with its 2.
	Current_level_num = c.last_level ? 3 : c.level;
	Players[0].level = static_cast<int8_t>(Current_level_num);
	Players[0].shields = c.shields * F1_0 + F1_0 / 2;  // fractions never count
	Players[0].energy = c.energy * F1_0 + F1_0 / 3;
	// The skill bonus must come from the points made in this level, so the score starts from a
	// base of 1000. With -250 the score is 750 and the difference -250, which gives -200 at
	// difficulty 4.
	Players[0].last_score = 1000;
	Players[0].score = 1000 + c.score_in_level;
	Players[0].hostages_on_board = static_cast<uint8_t>(c.on_board);
	Players[0].level_hostages = static_cast<uint8_t>(c.level_hostages);
	Players[0].lives = static_cast<uint8_t>(c.lives);
	cheats.enabled = c.cheated;
	const level_bonus b = compute_level_bonus();
	EXPECT_EQ(b.shield, c.shield);
	EXPECT_EQ(b.energy, c.energy_points);
	EXPECT_EQ(b.hostage, c.hostage);
	EXPECT_EQ(b.skill, c.skill);
	EXPECT_EQ(b.full_rescue, c.full_rescue);
	EXPECT_EQ(b.endgame, c.endgame);
	// The line flags are separate from the amounts. With no hostages in the level, 0 aboard equals
	// 0 and the line shows with 0 points; cheating zeroes the amounts but keeps both lines.
	EXPECT_EQ(b.full_rescue_line, c.full_line);
	EXPECT_EQ(b.endgame_line, c.endgame_line);
}

// Shield and energy points grow with the level, hostage points with the difficulty: 2 aboard at
// difficulty 4 give 2 * 500 * 5 = 5000. The rookie row has 5000 points but no skill bonus, as its
// difficulty is below 2. Two lives left on the last level give 20000.
INSTANTIATE_TEST_SUITE_P(
    Table, Bonuses,
    ::testing::Values(
        // what, diff, level, shields, energy, points, aboard, hostages, lives, last, cheated,
        // shield, energy, hostage, skill, full rescue, end of game, full line, end line
        bonus_case{"trainee", 0, 1, 100, 100, 5000, 0, 0, 3, false, false, 500, 200, 0, 0, 0, 0, true, false},
        // 57 * 5 * 2 = 570 -> 550; 33 * 2 * 2 = 132 -> 100; skill needs difficulty 2.
        bonus_case{"rookie lowered", 1, 2, 57, 33, 5000, 1, 2, 3, false, false, 550, 100, 1000, 0, 0, 0, false, false},
        // (1999 * 2) / 4 = 999 -> 900.
        bonus_case{"hotshot skill", 2, 1, 0, 0, 1999, 0, 0, 3, false, false, 0, 0, 0, 900, 0, 0, true, false},
        // At the top difficulty the level's points times one; every hostage aboard.
        bonus_case{"insane", 4, 1, 10, 0, 2345, 2, 2, 3, false, false, 50, 0, 5000, 2300, 10000, 0, true, false},
        bonus_case{"last level", 0, 3, 0, 0, 0, 0, 0, 2, true, false, 0, 0, 0, 0, 0, 20000, true, true},
        bonus_case{"last level, no lives", 0, 3, 0, 0, 0, 0, 0, 0, true, false, 0, 0, 0, 0, 0, 0, true, false},
        bonus_case{"cheated", 4, 2, 100, 100, 9000, 2, 2, 3, true, true, 0, 0, 0, 0, 0, 0, true, true},
        bonus_case{"score fell", 4, 1, 0, 0, -250, 0, 1, 3, false, false, 0, 0, 0, -200, 0, 0, false, false}),
    [](const auto &info) {
	    // GoogleTest accepts only letters, digits and underscores in a case name, so "last level,
	    // no lives" becomes last_level__no_lives. The names must stay unique after this.
	    std::string n = info.param.what;
	    for (char &ch : n)
		    if (!std::isalnum(static_cast<unsigned char>(ch)))
			    ch = '_';
	    return n;
    });

TEST_F(LevelEnd, ASecretLevelsFactorIsItsNumberTimesTheLevelsPerSecretLevel)
{
	m.last_level = 7;
	m.n_secret_levels = 3;
	// Secret levels have negative numbers. The whole-number division 7 / 3 gives 2, so level -2
	// counts as 4 and ten shields give 10 * 5 * 4 = 200.
	Current_level_num = -2;
	Players[0].level = -2;
	Players[0].shields = 10 * F1_0;
	EXPECT_EQ(compute_level_bonus().shield, 200) << "10 * 5 * (2 * (7 / 3))";
}

TEST_F(LevelEnd, TheScreenAddsTheBonusAndCutsDataTextsToTheirSlots)
{
	Text_string[447] = const_cast<char *>("A shield bonus text far longer than its slot: ");
	Text_string[448] = const_cast<char *>("%s%n%s energy: ");
	Text_string[451] = const_cast<char *>("Bonus: ");
	Text_string[452] = const_cast<char *>("Score: ");
	Text_string[397] = const_cast<char *>("Level");
	Text_string[454] = const_cast<char *>("done:");
	Text_string[455] = const_cast<char *>("is cleared.");
	// Fills the name to its longest with the final NUL in place, so the title is tried at full
	// length.
	std::memset(Current_level_name, 'x', LEVEL_NAME_LEN - 1);
	Current_level_name[LEVEL_NAME_LEN - 1] = 0;
	Players[0].shields = 100 * F1_0;
	Players[0].score = 700;
	DoEndLevelScoreGlitz(0);
	const score_screen &s = Last_score_screen;
	EXPECT_EQ(Players[0].score, 700 + 500);
	// Shield, energy, hostages, skill, full rescue, total and score make seven lines; level 1 is
	// not the last, so no end-of-game line joins them.
	ASSERT_EQ(s.nlines, 7);
	// The text alone fills the 30 characters kept, so the 500 points after it are cut off as well.
	EXPECT_EQ(std::string(s.lines[0]), std::string("A shield bonus text far longer than its slot: ").substr(0, 30));
	EXPECT_EQ(std::string(s.lines[1]), "%s%n%s energy: 0") << "texts are never formats";
	EXPECT_EQ(std::string(s.lines[4]), "0\n") << "a level without hostages: the full-rescue line with 0";
	EXPECT_EQ(std::string(s.lines[5]), "Bonus: 500\n");
	EXPECT_EQ(std::string(s.lines[6]), "Score: 1200");
	EXPECT_EQ(std::string(s.title), "\nLevel 1 done:\n" + std::string(LEVEL_NAME_LEN - 1, 'x') + " is cleared.");
}

TEST_F(LevelEnd, CheatsLeaveTheScoreAsItWas)
{
	cheats.enabled = 1;
	// These shields would earn 500 points without the cheat, so an unchanged 700 shows that the
	// bonus was dropped.
	Players[0].shields = 100 * F1_0;
	Players[0].score = 700;
	DoEndLevelScoreGlitz(0);
	EXPECT_EQ(Players[0].score, 700);
	EXPECT_EQ(std::string(Last_score_screen.lines[6]), "700");
}

TEST_F(LevelEnd, TheLastLevelShowsOnlyTheFinalScreenWithItsEndOfGameLineAndClosesTheWindowOnce)
{
	Current_level_num = Players[0].level = 3;
	// Set beforehand so that the check below sees PlayerFinishedLevel clear it.
	Control_center_destroyed = 1;
	Players[0].hostages_on_board = 2;
	PlayerFinishedLevel(0);
	EXPECT_EQ(Game_wind, nullptr);
	EXPECT_EQ(closes, 1);
	EXPECT_EQ(Control_center_destroyed, 0);
	EXPECT_EQ(Players[0].hostages_rescued, 2);
	EXPECT_EQ(logged("score screen:"), 1) << "no per-level screen before the final one";
	EXPECT_EQ(Last_score_screen.nlines, 8);
	// The end-of-game line comes before the total, making eight lines: 3 lives * 10000 = 30000.
	EXPECT_EQ(std::string(Last_score_screen.lines[5]), "30000\n") << "10000 a life left";
	// The final screen's title opens with three line breaks, where an ordinary level's title has
	// one.
	EXPECT_EQ(std::string(Last_score_screen.title).substr(0, 3), "\n\n\n");
	EXPECT_EQ(logged("DoEndGame"), 1);
}

struct high_score_case {
	const char *what;
	int builtin_hogsize, game_mode;
	bool offered;
};

class HighScores : public LevelEnd, public ::testing::WithParamInterface<high_score_case> {};

TEST_P(HighScores, AfterTheMissionsEndOnlyForTheBuiltInCampaignAlone)
{
	const high_score_case &c = GetParam();
	// A size other than zero marks the built-in campaign; the fixture's mission has zero and
	// counts as an add-on.
	m.builtin_hogsize = c.builtin_hogsize;
	Game_mode = c.game_mode;
	DoEndGame();
	// Checked before the second DoEndGame, which could log the offer again.
	EXPECT_EQ(logged("scores_maybe_add_player"), c.offered ? 1 : 0);
	EXPECT_EQ(closes, 1);
	DoEndGame();
	EXPECT_EQ(closes, 1) << "a closed window is not closed again";
}

// A cooperative network game still gets the offer, while a network game without the cooperative
// flag does not, even in the built-in campaign.
INSTANTIATE_TEST_SUITE_P(Table, HighScores,
                         ::testing::Values(high_score_case{"builtin_single", 1234, 0, true},
                                           high_score_case{"builtin_coop", 1234, GAME_MODE_NETWORK | GAME_MODE_COOP, true},
                                           high_score_case{"builtin_anarchy", 1234, GAME_MODE_NETWORK, false},
                                           high_score_case{"addon_single", 0, 0, false}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(LevelEnd, GameOverOffersTheHighScoresOnlyForTheBuiltInCampaign)
{
	DoGameOver();
	EXPECT_EQ(logged("scores_maybe_add_player"), 0);
	EXPECT_EQ(closes, 1);
	m.builtin_hogsize = 1234;
	// The window is already gone from the first call, yet the scores are still offered and the
	// close count stays at 1.
	DoGameOver();
	EXPECT_EQ(logged("scores_maybe_add_player"), 1);
	EXPECT_EQ(closes, 1);
}

} // namespace
