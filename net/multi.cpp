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

// Least forms until the multiplayer work is built.
int multi_can_move_robot(int, int)
{
	return 1;
}

void multi_send_robot_position(int objnum, int force)
{
	con_printf(CON_DEBUG, "multi_send_robot_position %d %d\n", objnum, force);
}

void multi_send_robot_fire(int objnum, int gun, const vms_vector &)
{
	con_printf(CON_DEBUG, "multi_send_robot_fire %d %d\n", objnum, gun);
}
