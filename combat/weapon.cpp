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
