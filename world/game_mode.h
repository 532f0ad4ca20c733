#pragma once
// What kind of game runs and what phase it is in, as every layer of the game reads it.

// The bits of Game_mode.
enum game_mode_flags : int {
	GAME_MODE_NETWORK = 0x4,
	GAME_MODE_ROBOTS = 0x8,        // robots in a network game
	GAME_MODE_COOP = 0x10,
	GAME_MODE_MULTI_MASK = 0x26,   // nonzero AND: any multiplayer game
	GAME_MODE_OVER = 0x80,         // the whole value while no game runs
	GAME_MODE_TEAM = 0x100,
	GAME_MODE_CAPTURE_FLAG = 0x200,
	GAME_MODE_HOARD = 0x400,
	GAME_MODE_BOUNTY = 0x800,
};

// What kind of game runs: game_mode_flags; 0 a single-player game, GAME_MODE_OVER none.
extern int Game_mode;
// Whether any multiplayer game runs.
inline bool multiplayer()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}
// What is frozen: SUSP_ROBOTS stops the robots' AI and movement.
constexpr int SUSP_ROBOTS = 1;
extern int Game_suspended;
// Nonzero while the exit sequence runs.
extern int Endlevel_sequence;
