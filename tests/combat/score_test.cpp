// Points scored in play and the level's bonus: the pop-up's time and sum, who gets points in
// which game, the score's record in a demo and its message to the others, the extra life at
// every 50,000 (only upwards, never past 255 lives) and the score held to 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "combat/score.h"
#include "data/powerup_info.h"
#include "game/cheats.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gamepal.h"
#include "view/hud.h"
#include "world/demo_hooks.h"
#include "world/multi_hooks.h"
#include "fresh_state.h"
#include "sound_recording.h"

namespace {

// Points are added to player 0 by calling the scoring functions directly, and the tests look at
// the score, the pop-up, the lives and what leaves through the hooks. The fixture puts in a sound
// backend that logs its calls and hooks that note demo points and count sends, and restores the
// old hooks afterwards. Some tests carry one game through several calls, so their sums build on
// each other; the table tests start from a reset state for a row.
std::vector<int> recorded_points;
int scores_sent = 0;

class Score : public ::testing::Test {
protected:
	sound_test::recording_backend sound;
	void SetUp() override
	{
		reset();
		digi_select_backend(&sound);
		saved_demo = demo_hooks;
		saved_multi = multi_hooks;
		recorded_points.clear();
		scores_sent = 0;
		// The lambdas capture nothing and write to the file's own variables, so those are emptied
		// before the hooks go in.
		demo_hooks.newdemo_record_player_score = [](int points) { recorded_points.push_back(points); };
		multi_hooks.multi_send_score = [] { ++scores_sent; };
	}
	demo_hooks_t saved_demo;
	multi_hooks_t saved_multi;
	void TearDown() override
	{
		demo_hooks = saved_demo;
		multi_hooks = saved_multi;
		Newdemo_state = ND_STATE_NORMAL;
		// The backend is a member of the fixture and dies with it, so it must be deselected first.
		digi_select_backend(nullptr);
		reset();
		Game_mode = GAME_MODE_OVER;
	}
	// Counts from the start of the test; the log is not cleared between calls.
	int started() const
	{
		int n = 0;
		for (const sound_test::recorded_call &c : sound.calls)
			n += c.op == "start_sound";
		return n;
	}
	static void reset()
	{
		score_time = 0;
		score_display = 0;
		fresh_game_state();
		Players[0] = {};
		// The bonus test gives this entry a sound, which must not carry over into the next test.
		Powerup_info[0] = {};
	}
};

TEST_F(Score, ThePopUpGrowsByTwoSecondsUpToFourEvenForNoPoints)
{
	add_points_to_score(0);
	EXPECT_EQ(score_time, 2 * F1_0);
	add_points_to_score(300);
	add_points_to_score(200);
	// The three calls would make 6 seconds; the time is held at 4 while the points shown still add
	// up.
	EXPECT_EQ(score_time, 4 * F1_0);
	EXPECT_EQ(score_display, 500);
	EXPECT_EQ(Players[0].score, 500);
}

struct score_row {
	const char *name;
	int game_mode;
	bool cheated;
	int score_after;
};

class ScoreByGame : public Score, public ::testing::WithParamInterface<score_row> {};

TEST_P(ScoreByGame, OnlySinglePlayerAndCooperativeGamesWithoutCheatsScore)
{
	const score_row &r = GetParam();
	Game_mode = r.game_mode;
	cheats.enabled = r.cheated;
	add_points_to_score(1000);
	EXPECT_EQ(Players[0].score, r.score_after);
	// The pop-up shows the points even where the score does not receive them.
	EXPECT_EQ(score_display, 1000);
}

const score_row Score_rows[] = {
	{"single", 0, false, 1000},
	{"cheated", 0, true, 0},
	{"anarchy", GAME_MODE_NETWORK, false, 0},
	{"cooperative", GAME_MODE_NETWORK | GAME_MODE_COOP, false, 1000},
};
INSTANTIATE_TEST_SUITE_P(Cases, ScoreByGame, ::testing::ValuesIn(Score_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Score, EveryFiftyThousandPassedInSinglePlayerGivesALifeWithAWhiteFlash)
{
	// 49,500 is still short of 50,000 and 50,100 is past it. The later 100,000 points lead to
	// 150,100, passing both 100,000 and 150,000.
	Players[0].lives = 3;
	Players[0].score = 49000;
	add_points_to_score(500);
	EXPECT_EQ(Players[0].lives, 3);
	add_points_to_score(600);
	EXPECT_EQ(Players[0].lives, 4);
	EXPECT_EQ(PaletteRedAdd, 20);
	EXPECT_EQ(PaletteBlueAdd, 20);
	EXPECT_EQ(HUD_nmessages, 1);
	EXPECT_EQ(started(), 1);  // the extra life's pick-up sound
	// Two multiples at once give two lives.
	add_points_to_score(100000);
	EXPECT_EQ(Players[0].lives, 6);
	// Cooperative games score but give no lives.
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_COOP;
	// This reaches 200,100, past another multiple, so only the game mode can be holding the life
	// back.
	add_points_to_score(50000);
	EXPECT_EQ(Players[0].lives, 6);
}

TEST_F(Score, TheScoreIsRecordedInADemoAndSentToTheOthersInACooperativeGame)
{
	Newdemo_state = ND_STATE_RECORDING;
	add_points_to_score(300);
	EXPECT_EQ(recorded_points, std::vector<int>{300});
	EXPECT_EQ(scores_sent, 0);
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_COOP;
	add_points_to_score(200);
	EXPECT_EQ(recorded_points, (std::vector<int>{300, 200}));
	EXPECT_EQ(scores_sent, 1);
	// Points kept from the score (none, cheats, anarchy) are neither recorded nor sent.
	add_points_to_score(0);
	Game_mode = GAME_MODE_NETWORK;
	add_points_to_score(100);
	EXPECT_EQ(recorded_points.size(), 2u);
	EXPECT_EQ(scores_sent, 1);
}

struct life_row {
	const char *name;
	int32_t score_before;
	uint8_t lives_before;
	int points;
	int32_t score_after;
	uint8_t lives_after;
};

class ExtraLives : public Score, public ::testing::WithParamInterface<life_row> {};

TEST_P(ExtraLives, LivesComeOnlyUpwardsAndStopAt255)
{
	const life_row &r = GetParam();
	// Both ways of scoring must obey the same row, and the reset keeps the first pass out of the
	// second.
	for (const bool bonus : {false, true}) {
		SCOPED_TRACE(bonus ? "bonus" : "points");
		reset();
		Players[0].score = r.score_before;
		Players[0].lives = r.lives_before;
		(bonus ? add_bonus_points_to_score : add_points_to_score)(r.points);
		EXPECT_EQ(Players[0].score, r.score_after);
		EXPECT_EQ(Players[0].lives, r.lives_after);
	}
}

// Lives follow the multiples of 50,000 passed: 49,990 to 50,010 passes one, 0 to 100,010 passes
// two. At the cap, 254 lives and three multiples would make 257, held at 255. The last two rows
// would overflow 32 bits without the clamp.
const life_row Life_rows[] = {
	{"one_crossing", 49990, 3, 20, 50010, 4},
	{"two_crossings", 0, 3, 100010, 100010, 5},
	{"short_of_it", 49000, 3, 999, 49999, 3},
	{"falling_below_takes_none", 50010, 3, -20, 49990, 3},
	{"falling_through_zero", 10, 3, -60000, -59990, 3},
	{"capped_at_255", 0, 254, 150000, 150000, 255},
	{"held_at_the_top", INT_MAX - 10, 3, 1000, INT_MAX, 3},
	{"held_at_the_bottom", INT_MIN + 10, 3, -1000, INT_MIN, 3},
};
INSTANTIATE_TEST_SUITE_P(Cases, ExtraLives, ::testing::ValuesIn(Life_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Score, TheBonusScoresSilentlyInEveryGameButGivesLivesOnlyInSinglePlayer)
{
	Powerup_info[0].hit_sound = 5;
	Newdemo_state = ND_STATE_RECORDING;
	Players[0].score = 49000;
	Players[0].lives = 3;
	add_bonus_points_to_score(2000);
	EXPECT_EQ(Players[0].score, 51000);
	EXPECT_EQ(Players[0].lives, 4);
	EXPECT_EQ(started(), 1);         // the extra life's sound
	EXPECT_EQ(score_time, 0);        // but no pop-up,
	EXPECT_EQ(HUD_nmessages, 0);     // no message
	EXPECT_EQ(PaletteRedAdd, 0);     // and no flash
	EXPECT_EQ(recorded_points, std::vector<int>{2000});
	// Anarchy scores the bonus too, without a life; cheats and 0 points score nothing.
	Game_mode = GAME_MODE_NETWORK;
	// 51,000 becomes 101,000, so a multiple is passed here and the missing life is due to the
	// mode.
	add_bonus_points_to_score(50000);
	EXPECT_EQ(Players[0].score, 101000);
	EXPECT_EQ(Players[0].lives, 4);
	EXPECT_EQ(scores_sent, 0);
	Game_mode = 0;
	add_bonus_points_to_score(0);
	cheats.enabled = 1;
	add_bonus_points_to_score(1000);
	EXPECT_EQ(Players[0].score, 101000);
	// The 2,000 and the 50,000 were recorded; the call with 0 points and the one under cheats
	// added no entry.
	EXPECT_EQ(recorded_points.size(), 2u);
}

} // namespace
