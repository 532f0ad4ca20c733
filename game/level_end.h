#pragma once
// The ends of levels and of the game: the level's bonus and its score screen, the next level,
// the mission's end and the game's end without lives. The exit sequence and the secret levels'
// ways in and out are logged stand-ins until they are built; the exit goes straight to the
// level's end.

// The level AdvanceLevel starts next.
extern int Next_level_num;
// The base level a secret level was entered from.
extern int Entered_from_level;

void start_endlevel_sequence();
void EnterSecretLevel();
void ExitSecretLevel();
// 1 when this game's secret level was visited and its saved state is gone.
int p_secret_level_destroyed();

// The level's bonuses as the score screen shows them; all 0 once cheats were used.
struct level_bonus {
	int shield, energy, hostage, skill, full_rescue, endgame;
	bool full_rescue_line, endgame_line;
	int total() const { return shield + energy + hostage + skill + full_rescue + endgame; }
};
// The local player's bonus for the current level, from the game's state as it stands.
level_bonus compute_level_bonus();

// The score screen's lines (30 characters at most each) and title, as last built.
constexpr int SCORE_SCREEN_LINE_LEN = 30;
struct score_screen {
	char title[128];
	char lines[8][SCORE_SCREEN_LINE_LEN + 1];
	int nlines;
};
extern score_screen Last_score_screen;

// The exit sequence ended: the level's end, then the next level or the game's end.
void PlayerFinishedLevel(int secret_flag);
// The score screen unless this was the last level, then the next level or the mission's end.
void AdvanceLevel(int secret_flag);
// Adds the level's bonus to the score and shows it.
void DoEndLevelScoreGlitz(int network);
// The mission's end: its ending, the final score screen, the high scores; the game window closes.
void DoEndGame();
// The single-player game's end without lives: the high scores; the game window closes.
void DoGameOver();
