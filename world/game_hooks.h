#pragma once
// What the world and combat ask of the game flow at fixed points: the side-scrolling camera's
// state changes and escape speed, the segment specials of the ship's path, the flight controls,
// the ship's death, the end of a level and the secret levels, the reactor's blast ending a death,
// the skarned omega cannon's sweep, and the cockpit after a level's pages are in. The game fills game_hooks at start-up (game_install_hooks); an entry it has not
// filled does nothing and gives the answer of a world without a game, so the world runs headless.
// The calls go by to_game:: so they never meet the game's own functions of the same names.
#include "math/fix.h"

struct object;

// X(result, name, parameters, arguments, the answer without a game)
#define GAME_HOOKS(X)                                                                           \
	/* the side-scrolling camera: a new state, and the escape speed once the reactor is dead */ \
	X(void, change_camera_state, (int state), (state), )                                       \
	X(void, reactor_escape_sequence_speed, (), (), )                                           \
	/* the ship's move: the lava, water and checkpoints of the segment it left */               \
	X(void, fuelcen_check_for_gradius_special, (int segnum), (segnum), )                       \
	X(void, read_flying_controls, (object * obj), (obj), )                                     \
	/* the end of the local ship, of the level, the secret levels */                           \
	X(void, start_player_death_sequence, (object * player), (player), )                        \
	X(void, start_endlevel_sequence, (), (), )                                                 \
	X(void, EnterSecretLevel, (), (), )                                                        \
	X(void, ExitSecretLevel, (), (), )                                                         \
	X(int, p_secret_level_destroyed, (), (), 0)                                                \
	/* the reactor's blast ending the player's death; the skarned omega cannon's sweep of the    \
	   side-scrolling view */                                                                  \
	X(void, DoPlayerDead, (), (), )                                                            \
	X(void, kill_onscreen_robots, (), (), )                                                    \
	/* the cockpit drawn anew once every page of the level is in */                            \
	X(void, reset_cockpit, (), (), )                                                           \
	/* how long the level has been played, for the network game's timer */                    \
	X(fix, this_level_time, (), (), 0)

struct game_hooks_t {
#define GAME_HOOK_FIELD(result, name, params, args, otherwise) result(*name) params;
	GAME_HOOKS(GAME_HOOK_FIELD)
#undef GAME_HOOK_FIELD
};
extern game_hooks_t game_hooks;

namespace to_game {
#define GAME_HOOK_CALL(result, name, params, args, otherwise)                                   \
	inline result name params                                                                  \
	{                                                                                          \
		if (game_hooks.name)                                                                   \
			return game_hooks.name args;                                                       \
		return result(otherwise);                                                              \
	}
GAME_HOOKS(GAME_HOOK_CALL)
#undef GAME_HOOK_CALL
} // namespace to_game
