#include "game/checkpoint.h"

#include "util/console.h"

void fuelcen_check_for_gradius_special(int segnum)
{
	con_printf(CON_DEBUG, "fuelcen_check_for_gradius_special %d\n", segnum);
}

uint8_t last_checkpoint = 0;
int last_checkpoint_cam_state = 0;
int last_checkpoint_cam_speed = 0;
