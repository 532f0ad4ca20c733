/*
 * Gives the network game's shared settings and state their storage, zero at start, and recognises
 * the powerups that hold four.
 */
#include "world/netgame.h"

netgame_info Netgame{};

uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

int multi_powerup_is_4pack(int id)
{
	// The ids are a fixed list; an id outside it, negative ones included, gives 0.
	return id == 11 || id == 19 || id == 39 || id == 41 || id == 44;
}

int Network_rejoined = 0;
int WaitForRefuseAnswer = 0;
int RefuseThisPlayer = 0;
int RefuseTeam = 0;
int killstreak = 0;
int highest_killstreak = 0;
int last_killed = 0;

bitmap_index multi_player_textures[MAX_PLAYERS][N_PLAYER_SHIP_TEXTURES];
int in_free = 0;
int piggy_num = 0;

int console_kill = 0;

int Net_create_loc = 0;
int Net_create_objnums[MAX_NET_CREATE_OBJECTS];
int Network_status = 0;

uint8_t multibuf[MULTI_BUF_SIZE];

int multi_sending_message[MAX_PLAYERS];
int multi_defining_message = 0;
char Network_message[MAX_MESSAGE_LEN];
