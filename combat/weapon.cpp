#include "combat/weapon.h"

#include <cstring>

#include "front/playsave.h"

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

// least form until the weapons are built.
const uint8_t Primary_weapon_to_powerup[MAX_PRIMARY_WEAPONS] = {3, 13, 14, 15, 16, 3, 28, 29, 30, 31};
const uint8_t Secondary_weapon_to_powerup[MAX_SECONDARY_WEAPONS] = {10, 18, 17, 20, 21, 38, 40, 42, 43, 45};
const uint8_t Weapon_is_energy[WEAPON_TYPES_KNOWN] = {
	1, 1, 1, 1, 1, 1, 1, 1, 0, 1,  // 0-9
	1, 0, 1, 1, 1, 0, 1, 0, 0, 1,  // 10-19
	1, 0, 0, 1, 1, 1, 1, 1, 0, 1,  // 20-29
	1, 1, 0, 1, 1, 1,              // 30-35; the rest matter
};
