#include "net/multi.h"

netgame_info Netgame{};

uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

int multi_powerup_is_4pack(int id)
{
	return id == 11 || id == 19 || id == 39 || id == 41 || id == 44;
}
