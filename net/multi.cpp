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
int Net_create_objnums[MAX_NET_CREATE_OBJECTS];
int Net_create_loc = 0;
int Network_status = 0;

void multi_send_play_sound(int sound_num, int volume)
{
	con_printf(CON_DEBUG, "multi_send_play_sound %d %d\n", sound_num, volume);
}

void multi_send_cloak()
{
	con_printf(CON_DEBUG, "multi_send_cloak\n");
}

void multi_send_got_orb(char pnum)
{
	con_printf(CON_DEBUG, "multi_send_got_orb %d\n", pnum);
}

void multi_send_create_powerup(int powerup_type, int segnum, int objnum, const vms_vector &)
{
	con_printf(CON_DEBUG, "multi_send_create_powerup %d %d %d\n", powerup_type, segnum, objnum);
}

int get_team(int)
{
	return 0;
}
