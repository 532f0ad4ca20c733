#include "game/checkpoint.h"

#include "util/console.h"

void fuelcen_check_for_gradius_special(int segnum)
{
	con_printf(CON_DEBUG, "fuelcen_check_for_gradius_special %d\n", segnum);
}
