#include "combat/weapon.h"

#include <algorithm>
#include <cstring>

#include "front/playsave.h"
#include "game/gameseq.h"
#include "util/console.h"

const uint8_t DefaultPrimaryOrder[MAX_PRIMARY_WEAPONS + 1] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
const uint8_t DefaultSecondaryOrder[MAX_SECONDARY_WEAPONS + 1] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2};

fix Seismic_tremor_magnitude = 0;
int Player_fired_laser_this_frame = -1;
int Primary_weapon = 0;
int Secondary_weapon = 0;
uint8_t Primary_last_was_super[MAX_PRIMARY_WEAPONS];
uint8_t Secondary_last_was_super[MAX_SECONDARY_WEAPONS];

fix64 Last_laser_fired_time = 0;
fix64 Next_laser_fire_time = 0;
fix64 Next_missile_fire_time = 0;
fix64 Next_flare_fire_time = 0;

void InitWeaponOrdering()
{
	static_assert(sizeof PlayerCfg.PrimaryOrder == sizeof DefaultPrimaryOrder);
	static_assert(sizeof PlayerCfg.SecondaryOrder == sizeof DefaultSecondaryOrder);
	std::memcpy(PlayerCfg.PrimaryOrder, DefaultPrimaryOrder, sizeof DefaultPrimaryOrder);
	std::memcpy(PlayerCfg.SecondaryOrder, DefaultSecondaryOrder, sizeof DefaultSecondaryOrder);
}

// Least forms until the weapon work is built.
const int32_t Primary_ammo_max[MAX_PRIMARY_WEAPONS] = {0, 1568, 0, 0, 0, 0, 1568, 0, 0, 0};
const uint8_t Secondary_ammo_max[MAX_SECONDARY_WEAPONS] = {20, 10, 10, 5, 5, 20, 20, 15, 10, 10};
fix Omega_charge = MAX_OMEGA_CHARGE;

static int ammo_limit_factor()
{
	return Players[Player_num].flags & PLAYER_FLAGS_AMMO_RACK ? 2 : 1;
}

int pick_up_primary(int weapon_index)
{
	player &plr = Players[Player_num];
	const uint16_t bit = static_cast<uint16_t>(1 << weapon_index);
	if (weapon_index != 0 && plr.primary_weapons & bit)
		return 0;
	plr.primary_weapons |= bit;
	return 1;
}

int pick_up_secondary(int weapon_index, int count)
{
	player &plr = Players[Player_num];
	const int max = Secondary_ammo_max[weapon_index] * ammo_limit_factor();
	if (plr.secondary_ammo[weapon_index] >= max)
		return 0;
	plr.secondary_weapons |= static_cast<uint16_t>(1 << weapon_index);
	plr.secondary_ammo[weapon_index] = static_cast<uint16_t>(std::min(max, plr.secondary_ammo[weapon_index] + count));
	return 1;
}

int pick_up_ammo(int, int weapon_index, int ammo_count)
{
	player &plr = Players[Player_num];
	const int max = Primary_ammo_max[weapon_index] * ammo_limit_factor();
	const int have = plr.primary_ammo[weapon_index];
	if (have >= max)
		return 0;
	const int taken = std::min(ammo_count, max - have);
	plr.primary_ammo[weapon_index] = static_cast<uint16_t>(have + taken);
	return taken;
}

int check_to_use_primary(int weapon_index)
{
	con_printf(CON_DEBUG, "check_to_use_primary %d\n", weapon_index);
	return 1;
}

void smega_rock_stuff()
{
	con_printf(CON_DEBUG, "smega_rock_stuff\n");
}
