/*
 * Turns changes of the lives count and the skarned state into messages of one or two bytes and
 * applies them. Each send function fills the shared multibuf with a type byte and, where needed, a
 * value, sends it and then runs the matching receiver itself. Incoming messages enter at
 * multi_process_lives_message, which checks their length before it calls those same receivers.
 */
#include "game/lives.h"

#include "game/game.h"
#include "game/gameseq.h"
#include "game/skarnation.h"
#include "util/console.h"
#include "view/hud.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"

namespace {

void send(int len)
{
	multi_send_data(multibuf, len, LIVES_MESSAGE_PRIORITY);
}

uint8_t &local_lives()
{
	return Players[Player_num].lives;
}

// A player number from a message: in the table and in the game.
bool player_in_game(int pnum)
{
	if (pnum < 0 || pnum >= MAX_PLAYER_SLOTS || pnum >= N_players)
		return false;
	// Outside a network game a number below N_players is enough, as the connection state counts in
	// network mode only.
	return !(Game_mode & GAME_MODE_NETWORK) || Players[pnum].connection_state != 0;
}

} // namespace

int lives_message_length(uint8_t type)
{
	switch (type) {
	case MULTI_ADD_LIFE:
	case MULTI_SUBTRACT_LIFE:
		return 1;
	case MULTI_LIVES_COUNT:
	case MULTI_SKARNATION:
		return 2;
	default:
		return 0;
	}
}

void do_add_life()
{
	uint8_t &lives = local_lives();
	if (lives == UINT8_MAX)
		con_printf(CON_DEBUG, "lives stay at %d\n", lives);
	else
		++lives;
	// The text shows one less than the stored count: going from 3 to 4 reports 3.
	HUD_init_message(HUD_MSG_MULTI, "total lives increased to %d!", lives - 1);
}

void do_subtract_life()
{
	uint8_t &lives = local_lives();
	if (lives == 0)
		con_printf(CON_DEBUG, "lives stay at 0\n");
	else
		--lives;
	HUD_init_message(HUD_MSG_MULTI, "%d lives remaining!", lives - 1);
}

void do_lives_count(const uint8_t *buf)
{
	local_lives() = buf[1];
	HUD_init_message(HUD_MSG_MULTI, "%d lives remaining!", buf[1] - 1);
}

void do_no_lives_message()
{
	HUD_init_message(HUD_MSG_MULTI, "No lives remaining!");
}

void send_add_life()
{
	multibuf[0] = MULTI_ADD_LIFE;
	send(1);
	do_add_life();
}

void send_subtract_life()
{
	multibuf[0] = MULTI_SUBTRACT_LIFE;
	send(1);
	do_subtract_life();
}

void send_lives_count()
{
	multibuf[0] = MULTI_LIVES_COUNT;
	multibuf[1] = local_lives();
	send(2);
	// The receiver reads the count back from multibuf, so the message must still be intact here.
	do_lives_count(multibuf);
}

void send_skarnation()
{
	multibuf[0] = MULTI_SKARNATION;
	multibuf[1] = static_cast<uint8_t>(Player_num);
	send(2);
	do_skarnation(multibuf);
}

int multi_process_lives_message(const uint8_t *buf, int len)
{
	if (len < 1)
		return 0;
	const int need = lives_message_length(buf[0]);
	if (!need)
		return 0;
	// A short message uses up the rest of the buffer: MULTI_LIVES_COUNT with len 1 returns 1 and
	// its missing count byte is never read.
	if (len < need) {
		con_printf(CON_DEBUG, "message %d: %d bytes of %d, dropped\n", buf[0], len, need);
		return len;
	}
	switch (buf[0]) {
	case MULTI_ADD_LIFE:
		do_add_life();
		break;
	case MULTI_SUBTRACT_LIFE:
		do_subtract_life();
		break;
	case MULTI_LIVES_COUNT:
		do_lives_count(buf);
		break;
	case MULTI_SKARNATION:
		if (!player_in_game(buf[1])) {
			con_printf(CON_DEBUG, "skarnation of player %d, who is not in the game: dropped\n", buf[1]);
			break;
		}
		do_skarnation(buf);
		break;
	}
	return need;
}
