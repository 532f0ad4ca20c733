#include "view/gauges.h"

#include "game/gameseq.h"
#include "util/console.h"

int Color_0_31_0 = -1;
int old_weapon[2] = {-1, -1};
int old_laser_level = 0;
int weapon_box_user[2] = {0, 0};

void init_gauges()
{
	old_weapon[0] = old_weapon[1] = -1;
	old_laser_level = 0;
	weapon_box_user[0] = weapon_box_user[1] = 0;
}

// stand-in until the screen modes are built
void reset_cockpit()
{
	init_gauges();
}

// Stand-in until the gauges are built.
void close_gauges() {}

// stand-in until the weapon gauges are built.
void update_laser_weapon_info()
{
	con_printf(CON_DEBUG, "update_laser_weapon_info\n");
}
