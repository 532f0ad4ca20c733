// Points scored in play: the pop-up's time and sum, who gets points in which game, and the
// extra life at every 50,000.
#include <gtest/gtest.h>

#include "combat/score.h"
#include "data/powerup_info.h"
#include "game/cheats.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gamepal.h"
#include "view/hud.h"
#include "fresh_state.h"
#include "sound_recording.h"

namespace {

class Score : public ::testing::Test {
protected:
	sound_test::recording_backend sound;
	void SetUp() override
	{
		reset();
		digi_select_backend(&sound);
	}
	void TearDown() override
	{
		digi_select_backend(nullptr);
		reset();
		Game_mode = GAME_MODE_OVER;
	}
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
		Powerup_info[0] = {};
	}
};

TEST_F(Score, ThePopUpGrowsByTwoSecondsUpToFourEvenForNoPoints)
{
	add_points_to_score(0);
	EXPECT_EQ(score_time, 2 * F1_0);
	add_points_to_score(300);
	add_points_to_score(200);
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
	add_points_to_score(50000);
	EXPECT_EQ(Players[0].lives, 6);
}

} // namespace
