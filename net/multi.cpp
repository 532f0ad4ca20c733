#include "net/multi.h"

#include "util/console.h"

netgame_info Netgame{};

uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

int multi_powerup_is_4pack(int id)
{
	return id == 11 || id == 19 || id == 39 || id == 41 || id == 44;
}

int Network_rejoined = 0;
int killstreak = 0;
int highest_killstreak = 0;
int last_killed = 0;

bitmap_index multi_player_textures[MAX_PLAYERS][N_PLAYER_SHIP_TEXTURES];
int in_free = 0;
int piggy_num = 0;

void do_spectator_frame() {}

void multi_send_door_open(int segnum, int side, uint8_t flag)
{
	con_printf(CON_DEBUG, "multi_send_door_open %d %d %d\n", segnum, side, flag);
}

void multi_send_flags(char pnum)
{
	con_printf(CON_DEBUG, "multi_send_flags %d\n", pnum);
}

void multi_send_trigger(int trigger_num)
{
	con_printf(CON_DEBUG, "multi_send_trigger %d\n", trigger_num);
}

void multi_send_drop_blobs(char pnum)
{
	con_printf(CON_DEBUG, "multi_send_drop_blobs %d\n", pnum);
}

// Least forms until the multiplayer game is built.
void multi_do_frame() {}
void multi_check_for_killgoal_winner()
{
	con_printf(CON_DEBUG, "multi_check_for_killgoal_winner\n");
}
void multi_leave_game() {}
void multi_send_score() {}
void multi_send_reappear() {}
void multi_do_protocol_frame(int, int) {}
int multi_level_sync()
{
	return 0;
}
void multi_prep_level() {}
void multi_make_player_ghost(int playernum)
{
	con_printf(CON_DEBUG, "multi_make_player_ghost %d\n", playernum);
}
void reset_network_objects() {}
