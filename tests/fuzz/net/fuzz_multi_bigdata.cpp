// Payloads of game messages from another machine. Layout: a byte of state (bit 0 the level-exit
// sequence runs), the number of players, the player who sent the payload, the local player's
// number, then the payload. Whatever arrives, only what its sender may change changes: no
// player outside the game, no trigger outside the level, nothing but what the exit sequence
// lets through, and the host's own messages from the host alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "combat/ai.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "game/game.h"
#include "net/messages.h"
#include "view/hud.h"
#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/segment.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

constexpr int TRIGGERS = 3;
constexpr fix LEVEL_TIME = 0x12345;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 4 || size > 4096)
		return 0;
	init_objects();
	Game_mode = GAME_MODE_NETWORK;
	Endlevel_sequence = data[0] & 1;
	N_players = data[1] % (MAX_PLAYERS + 1);
	const int originator = data[2] % (MAX_PLAYERS + 2);
	Player_num = data[3] % MAX_PLAYERS;
	Highest_segment_index = 3;
	Num_walls = 2;
	Num_triggers = TRIGGERS;
	N_robot_types = 2;
	Num_robot_centers = 1;
	for (trigger &t : Triggers)
		t.flags = 0;
	for (int i = 0; i < MAX_PLAYER_SLOTS; ++i) {
		Players[i] = {};
		Players[i].ship_object = i < MAX_PLAYERS ? i : -1;
		Players[i].connection_state = CONNECT_PLAYING;
		std::strcpy(Players[i].callsign, "pilot");
	}
	for (int &typing : multi_sending_message)
		typing = 0;
	ThisLevelTime = LEVEL_TIME;
	HUD_nmessages = 0;

	multi_process_bigdata(data + 4, static_cast<int>(size - 4), originator);

	for (int i = TRIGGERS; i < MAX_TRIGGERS; ++i)
		check(Triggers[i].flags == 0);
	for (int i = 0; i < TRIGGERS; ++i)
		check(Triggers[i].flags == 0 || (originator == 0 && !Endlevel_sequence && originator < N_players));
	for (int i = 0; i < MAX_PLAYERS; ++i) {
		const player &p = Players[i];
		const bool may_change = i < N_players && originator < N_players && (originator == i || originator == 0);
		if (p.flags || p.spectator_flags)
			check(may_change && i != Player_num && !Endlevel_sequence);
		if (multi_sending_message[i])
			check(may_change);
		if (p.kill_goal_count)
			check(originator == 0 && originator < N_players && !Endlevel_sequence);
		check(i == Player_num || p.lives == 0);
		if (p.skarned_bits)
			check(may_change);
	}
	if (ThisLevelTime != LEVEL_TIME)
		check(!Endlevel_sequence && originator < N_players);
	Endlevel_sequence = 0;
	Game_mode = GAME_MODE_OVER;
	return 0;
}
