#include "net/multi.h"

#include "util/console.h"

netgame_info Netgame{};

uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

int multi_powerup_is_4pack(int id)
{
	return id == 11 || id == 19 || id == 39 || id == 41 || id == 44;
}

void multi_send_drop_blobs(char pnum)
{
	con_printf(CON_DEBUG, "multi_send_drop_blobs %d\n", pnum);
}
