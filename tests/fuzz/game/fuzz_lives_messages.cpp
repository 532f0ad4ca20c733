// Lives and skarnation messages from other machines. Layout: a byte of game kind (bit 0 a network
// game), the number of players, the local lives count, the local player's number, then messages
// back to back. Every message is consumed whole or refused, the count never wraps, and only
// players in the game change state.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/game.h"
#include "game/gameseq.h"
#include "game/lives.h"
#include "view/hud.h"
#include "world/object.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 4)
		return 0;
	init_objects();
	Game_mode = data[0] & 1 ? GAME_MODE_NETWORK : 0;
	N_players = data[1] % (MAX_PLAYER_SLOTS + 1);
	Player_num = data[3] % MAX_PLAYERS;
	for (int i = 0; i < MAX_PLAYER_SLOTS; ++i) {
		Players[i] = {};
		Players[i].ship_object = i < MAX_PLAYERS ? i : -1;
		Players[i].connection_state = (data[0] >> (1 + i % 7)) & 1;
		std::strcpy(Players[i].callsign, "pilot");
	}
	Players[Player_num].lives = data[2];
	HUD_nmessages = 0;
	const uint8_t *p = data + 4;
	std::size_t left = size - 4;
	while (left) {
		const int len = static_cast<int>(left > 64 ? 64 : left);
		const uint8_t before = Players[Player_num].lives;
		uint32_t bits[MAX_PLAYER_SLOTS];
		for (int i = 0; i < MAX_PLAYER_SLOTS; ++i)
			bits[i] = Players[i].skarned_bits;
		const int used = multi_process_lives_message(p, len);
		check(used >= 0 && used <= len);
		const uint8_t after = Players[Player_num].lives;
		if (used && p[0] == MULTI_ADD_LIFE)
			check(after == before + 1 || (before == 255 && after == 255));
		if (used && p[0] == MULTI_SUBTRACT_LIFE)
			check(after + 1 == before || (before == 0 && after == 0));
		for (int i = 0; i < MAX_PLAYER_SLOTS; ++i)
			if (bits[i] != Players[i].skarned_bits)
				check(used == 2 && p[0] == MULTI_SKARNATION && p[1] == i && i < N_players);
		const std::size_t step = used ? static_cast<std::size_t>(used) : 1;
		p += step;
		left -= step;
	}
	Game_mode = GAME_MODE_OVER;
	return 0;
}
