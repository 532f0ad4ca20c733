#include "net/multi.h"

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

void do_spectator_frame() {}
