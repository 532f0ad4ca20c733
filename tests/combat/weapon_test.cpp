// Weapon selection: availability, keys, cycling and autoselection along the pilot's lists,
// pick-ups, drops, earthshaker tremors and smart mines.
#include "combat_fixture.h"
#include "world/palette_flash.h"

namespace {

using namespace combat_test;

class Selection : public combat {
protected:
	void SetUp() override
	{
		combat::SetUp();
		arm();
		Players[0].primary_weapons = HAS_PRIMARY_FLAG(LASER_INDEX);
	}
};

struct select_case {
	const char *name;
	uint16_t primaries;  // owned
	int current;
	int laser_level;
	fix energy;
	int expect_cycle;       // CyclePrimary from current
	int expect_autoselect;  // auto_select_weapon(0) after the current one became unusable
};

void PrintTo(const select_case &c, std::ostream *os)
{
	*os << c.name;
}

class Primaries : public Selection, public ::testing::WithParamInterface<select_case> {};

TEST_P(Primaries, CycleAndAutoselectFollowTheOrderUpToTheCutOff)
{
	const select_case &c = GetParam();
	Players[0].primary_weapons = c.primaries;
	Players[0].laser_level = static_cast<uint8_t>(c.laser_level);
	Players[0].energy = c.energy;
	Primary_weapon = c.current;
	CyclePrimary();
	EXPECT_EQ(Primary_weapon, c.expect_cycle);
	Primary_weapon = c.current;
	// The current weapon taken away: autoselect walks on from it.
	Players[0].primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(c.current));
	auto_select_weapon(0);
	EXPECT_EQ(Primary_weapon, c.expect_autoselect);
}

// The default order: omega, phoenix, helix, gauss, super laser, fusion, plasma, spreadfire,
// vulcan, laser, then the cut-off.
constexpr uint16_t ALL = 0x3ff;
INSTANTIATE_TEST_SUITE_P(
	Table, Primaries,
	::testing::Values(
		select_case{"cycle_wraps_to_the_best", ALL, LASER_INDEX, 0, 100 * F1_0, OMEGA_INDEX, OMEGA_INDEX},
		select_case{"next_down_the_list", ALL, HELIX_INDEX, 0, 100 * F1_0, GAUSS_INDEX, GAUSS_INDEX},
		select_case{"super_laser_stands_for_laser", ALL, FUSION_INDEX, 4, 100 * F1_0, PLASMA_INDEX, PLASMA_INDEX},
		select_case{"skips_the_unowned", HAS_PRIMARY_FLAG(0) | HAS_PRIMARY_FLAG(2) | HAS_PRIMARY_FLAG(8), PHOENIX_INDEX, 0,
		            100 * F1_0, SPREADFIRE_INDEX, SPREADFIRE_INDEX},
		select_case{"without_energy_only_rounds", HAS_PRIMARY_FLAG(0) | HAS_PRIMARY_FLAG(1) | HAS_PRIMARY_FLAG(3),
		            PLASMA_INDEX, 0, 0, VULCAN_INDEX, VULCAN_INDEX},
		select_case{"nothing_usable_falls_back_to_the_laser", HAS_PRIMARY_FLAG(0) | HAS_PRIMARY_FLAG(3), PLASMA_INDEX, 0,
		            0, PLASMA_INDEX, LASER_INDEX}),
	[](const ::testing::TestParamInfo<select_case> &i) { return std::string(i.param.name); });

TEST_F(Selection, WeaponsAfterTheCutOffAreNeverAutoselected)
{
	// Helix placed after the cut-off.
	const uint8_t order[] = {9, 8, 6, 5, 4, 3, 2, 1, 0, 255, 7};
	std::copy(std::begin(order), std::end(order), PlayerCfg.PrimaryOrder);
	Players[0].primary_weapons = HAS_PRIMARY_FLAG(LASER_INDEX) | HAS_PRIMARY_FLAG(HELIX_INDEX) |
	                             HAS_PRIMARY_FLAG(PLASMA_INDEX);
	Primary_weapon = PLASMA_INDEX;
	Players[0].primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(PLASMA_INDEX));
	auto_select_weapon(0);
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	// Picking the helix up does not select it either.
	EXPECT_EQ(pick_up_primary(HELIX_INDEX), 0);
	Players[0].primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(HELIX_INDEX));
	EXPECT_EQ(pick_up_primary(HELIX_INDEX), 1);
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	// Cycling still reaches it.
	Primary_weapon = LASER_INDEX;
	CyclePrimary();
	EXPECT_EQ(Primary_weapon, HELIX_INDEX);
}

TEST_F(Selection, SecondaryAutoselectReportsWhatIsMissing)
{
	player &p = Players[0];
	p.secondary_weapons = HAS_SECONDARY_FLAG(CONCUSSION_INDEX);
	p.secondary_ammo[CONCUSSION_INDEX] = 0;
	Secondary_weapon = CONCUSSION_INDEX;
	auto_select_weapon(1);
	EXPECT_EQ(last_hud_message(), "No secondary weapons available!");
	// From behind the cut-off the walk ends at the cut-off's second passing.
	p.secondary_weapons |= HAS_SECONDARY_FLAG(SMART_MINE_INDEX);
	Secondary_weapon = SMART_MINE_INDEX;
	auto_select_weapon(1);
	EXPECT_EQ(last_hud_message(), "No secondary weapons selected!");
	EXPECT_EQ(Secondary_weapon, SMART_MINE_INDEX);
	p.secondary_weapons |= HAS_SECONDARY_FLAG(HOMING_INDEX);
	p.secondary_ammo[HOMING_INDEX] = 3;
	auto_select_weapon(1);
	EXPECT_EQ(Secondary_weapon, HOMING_INDEX);
}

TEST_F(Selection, WeaponKeysChooseBetweenAKeysTwoSlots)
{
	Players[0].primary_weapons = ALL;
	do_weapon_select(1, 0);
	EXPECT_EQ(Primary_weapon, VULCAN_INDEX);
	EXPECT_EQ(Next_laser_fire_time, GameTime64 + F1_0) << "the rearm wait";
	do_weapon_select(1, 0);
	EXPECT_EQ(Primary_weapon, GAUSS_INDEX);
	EXPECT_EQ(Primary_last_was_super[1], 1);
	do_weapon_select(0, 0);
	do_weapon_select(1, 0);
	EXPECT_EQ(Primary_weapon, GAUSS_INDEX) << "the key's last choice";
	// Missing: a message and the bad-selection sound, and nothing selected.
	Players[0].primary_weapons = HAS_PRIMARY_FLAG(LASER_INDEX);
	Primary_weapon = LASER_INDEX;
	do_weapon_select(3, 0);
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	EXPECT_NE(last_hud_message(), "");
	// The super laser's key names it silently.
	HUD_nmessages = 0;
	do_weapon_select(0, 0);
	EXPECT_EQ(HUD_nmessages, 0);
	// Secondaries need rounds too.
	Players[0].secondary_weapons = HAS_SECONDARY_FLAG(SMART_INDEX);
	Players[0].secondary_ammo[SMART_INDEX] = 0;
	do_weapon_select(3, 1);
	EXPECT_EQ(Secondary_weapon, 0);
	Players[0].secondary_ammo[SMART_INDEX] = 1;
	do_weapon_select(3, 1);
	EXPECT_EQ(Secondary_weapon, SMART_INDEX);
}

TEST_F(Selection, InstagibTurnsSelectionAndPickUpsOff)
{
	Game_mode = GAME_MODE_NETWORK;
	Netgame.Instagib = 1;
	Players[0].primary_weapons = ALL;
	do_weapon_select(1, 0);
	CyclePrimary();
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	EXPECT_EQ(player_has_weapon(LASER_INDEX, 0), 0);
	EXPECT_EQ(pick_up_secondary(CONCUSSION_INDEX, 4), 0);
	EXPECT_EQ(pick_up_ammo(0, VULCAN_INDEX, 100), 0);
}

TEST_F(Selection, PickUps)
{
	player &p = Players[0];
	// An owned primary is refused, a new one taken and selected when it ranks higher.
	p.primary_weapons |= HAS_PRIMARY_FLAG(PLASMA_INDEX);
	EXPECT_EQ(pick_up_primary(PLASMA_INDEX), 0);
	EXPECT_EQ(PaletteBlueAdd, 0);
	EXPECT_EQ(pick_up_primary(FUSION_INDEX), 1);
	EXPECT_EQ(Primary_weapon, FUSION_INDEX);
	EXPECT_EQ(PaletteBlueAdd, 21);
	// While firing with the pilot's setting on, nothing is selected.
	PlayerCfg.NoFireAutoselect = 1;
	Controls.fire_primary_held = 1;
	EXPECT_EQ(pick_up_primary(OMEGA_INDEX), 1);
	EXPECT_EQ(Primary_weapon, FUSION_INDEX);
	// Skarned, no flash.
	ConsoleObject->skarned = 1;
	PaletteBlueAdd = 0;
	EXPECT_EQ(pick_up_primary(HELIX_INDEX), 1);
	EXPECT_EQ(PaletteBlueAdd, 0);

	// Secondaries up to the limit; the rack doubles it.
	EXPECT_EQ(pick_up_secondary(SMART_INDEX, 4), 1);
	EXPECT_EQ(pick_up_secondary(SMART_INDEX, 4), 1);
	EXPECT_EQ(p.secondary_ammo[SMART_INDEX], 5);
	EXPECT_EQ(pick_up_secondary(SMART_INDEX, 1), 0);
	p.flags |= PLAYER_FLAGS_AMMO_RACK;
	EXPECT_EQ(pick_up_secondary(SMART_INDEX, 1), 1);
	EXPECT_EQ(p.secondary_ammo[SMART_INDEX], 6);

	// Rounds: what fits is taken.
	p.primary_ammo[VULCAN_INDEX] = 3000;
	EXPECT_EQ(pick_up_ammo(0, VULCAN_INDEX, 500), 136);
	EXPECT_EQ(pick_up_ammo(0, VULCAN_INDEX, 500), 0);
}

TEST_F(Selection, AMineArrivesAsTheBombKeysChoiceWhenItRanksAboveTheOther)
{
	Secondary_weapon = CONCUSSION_INDEX;
	Players[0].secondary_weapons = HAS_SECONDARY_FLAG(CONCUSSION_INDEX);
	Players[0].secondary_ammo[CONCUSSION_INDEX] = 3;
	// Both mines rank after the cut-off: neither is selected; the smart mine ranks above.
	EXPECT_EQ(pick_up_secondary(SMART_MINE_INDEX, 1), 1);
	EXPECT_EQ(Secondary_weapon, CONCUSSION_INDEX);
	EXPECT_EQ(Secondary_last_was_super[PROXIMITY_INDEX], 1);
	EXPECT_EQ(pick_up_secondary(PROXIMITY_INDEX, 4), 1);
	EXPECT_EQ(Secondary_last_was_super[PROXIMITY_INDEX], 1);
}

TEST_F(Selection, VulcanDroppedBesideGaussLeavesHalfTheRounds)
{
	player &p = Players[0];
	p.primary_weapons |= HAS_PRIMARY_FLAG(VULCAN_INDEX) | HAS_PRIMARY_FLAG(GAUSS_INDEX);
	p.primary_ammo[VULCAN_INDEX] = 801;
	Primary_weapon = VULCAN_INDEX;
	DropCurrentWeapon();
	int powerups = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP) {
			++powerups;
			EXPECT_EQ(Objects[i].id, Primary_weapon_to_powerup[VULCAN_INDEX]);
			EXPECT_EQ(Objects[i].ctype.powerup_info.count, 400);
		}
	EXPECT_EQ(powerups, 1);
	EXPECT_EQ(p.primary_ammo[VULCAN_INDEX], 401);
	EXPECT_FALSE(p.primary_weapons & HAS_PRIMARY_FLAG(VULCAN_INDEX));
	// The walk goes on down the list from the vulcan: the laser, not the gauss above it.
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	// Alone, the gauss takes every round with it.
	Primary_weapon = GAUSS_INDEX;
	DropCurrentWeapon();
	EXPECT_EQ(p.primary_ammo[VULCAN_INDEX], 0);
	// The laser stays.
	DropCurrentWeapon();
	EXPECT_EQ(last_hud_message(), "You cannot drop your base weapon!");
}

TEST_F(Selection, FourProximityBombsDroppedEmptyTheSlotAndAutoselect)
{
	player &p = Players[0];
	p.secondary_weapons = HAS_SECONDARY_FLAG(PROXIMITY_INDEX) | HAS_SECONDARY_FLAG(CONCUSSION_INDEX);
	p.secondary_ammo[PROXIMITY_INDEX] = 3;
	p.secondary_ammo[CONCUSSION_INDEX] = 2;
	Secondary_weapon = PROXIMITY_INDEX;
	DropSecondaryWeapon();
	EXPECT_EQ(last_hud_message(), "You need at least 4 to drop!");
	p.secondary_ammo[PROXIMITY_INDEX] = 4;
	DropSecondaryWeapon();
	EXPECT_EQ(p.secondary_ammo[PROXIMITY_INDEX], 0);
	EXPECT_FALSE(p.secondary_weapons & HAS_SECONDARY_FLAG(PROXIMITY_INDEX));
	EXPECT_EQ(Secondary_weapon, CONCUSSION_INDEX);
	// Concussion missiles go singly below four, as a four-pack above.
	p.secondary_ammo[CONCUSSION_INDEX] = 5;
	DropSecondaryWeapon();
	EXPECT_EQ(p.secondary_ammo[CONCUSSION_INDEX], 1);
	DropSecondaryWeapon();
	EXPECT_EQ(p.secondary_ammo[CONCUSSION_INDEX], 0);
}

TEST_F(Selection, SpitPowerupsThrowForwardAndKeysStillInNetworkGames)
{
	vms_vector fwd = {0, 0, F1_0};
	vm_vector_2_matrix(ConsoleObject->orient, fwd, nullptr, nullptr);
	const int n = spit_powerup(ConsoleObject, 10, 1234);
	ASSERT_GE(n, 0);
	EXPECT_GT(Objects[n].mtype.phys_info.velocity.z, 9 * F1_0);
	EXPECT_GE(Objects[n].lifeleft, 192 * F1_0);
	EXPECT_LE(Objects[n].lifeleft, 224 * F1_0);
	EXPECT_EQ(Objects[n].ctype.powerup_info.flags & 1, 1);
	Game_mode = GAME_MODE_NETWORK;
	const int key = spit_powerup(ConsoleObject, 5, 1234);
	ASSERT_GE(key, 0);
	EXPECT_EQ(Objects[key].mtype.phys_info.velocity.z, 0);
	Net_create_loc = MAX_NET_CREATE_OBJECTS;
	EXPECT_EQ(spit_powerup(ConsoleObject, 10, 1), -1);
}

TEST_F(Selection, AFifthEarthshakerWithinTwoSecondsAddsNoTremor)
{
	for (int i = 0; i < 4; ++i)
		smega_rock_stuff();
	d_tick_step = 0;
	do_seismic_stuff();
	const int four = Seismic_tremor_volume;
	EXPECT_EQ(four, 4 * 16);
	smega_rock_stuff();
	do_seismic_stuff();
	EXPECT_EQ(Seismic_tremor_volume, four);
	// Two seconds on, the oldest free a slot again.
	GameTime64 += 2 * F1_0 + 1;
	do_seismic_stuff();
	EXPECT_EQ(Seismic_tremor_volume, 0);
	smega_rock_stuff();
	do_seismic_stuff();
	EXPECT_EQ(Seismic_tremor_volume, 16);
}

TEST_F(Selection, TremorsShakeTheCameraObjectOnTicks)
{
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	const int cam = obj_create(OBJ_CAMERA, 0, 0, c, nullptr, F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
	Players[0].sub_camera = static_cast<uint8_t>(cam);
	smega_rock_stuff();
	d_tick_step = 1;
	d_srand(5);
	do_seismic_stuff();
	EXPECT_NE(Objects[cam].mtype.phys_info.rotvel.x, 0);
	EXPECT_NE(Seismic_tremor_magnitude, 0);
	EXPECT_EQ(shaker_shake, 1);
	EXPECT_EQ(Seismic_sound_playing, 1);
}

TEST_F(Selection, ASmartMineArmsAtOnceInItsSegmentElsewhereOnlyAfterAClearRay)
{
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	const int mine = create_weapon_object(SUPERPROX_ID, 0, c);
	Objects[mine].ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(ConsoleObject));
	Objects[mine].lifeleft = Weapon_info[SUPERPROX_ID].lifetime - 3 * F1_0;
	// A robot in the next cell, 15 units away: armed only on its ticks.
	vms_vector p = c;
	p.x += 15 * F1_0;
	const int robot = obj_create(OBJ_ROBOT, 0, 0, p, nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE);
	ASSERT_NE(Objects[robot].segnum, Objects[mine].segnum);
	int armed_at = -1;
	for (int tick = 0; tick < 4 && armed_at < 0; ++tick) {
		d_tick_count = tick;
		process_super_mines_frame();
		if (Objects[mine].lifeleft == 1)
			armed_at = tick;
	}
	EXPECT_EQ(armed_at, ((mine + robot) & 3)) << "the tick whose low bits match";
	// Young mines wait; in the mine's own segment at once.
	Objects[mine].lifeleft = Weapon_info[SUPERPROX_ID].lifetime - F1_0;
	Objects[robot].pos = c;
	obj_relink(robot, 0);
	d_tick_count = 1 ^ ((mine + robot) & 3);
	process_super_mines_frame();
	EXPECT_NE(Objects[mine].lifeleft, 1);
	Objects[mine].lifeleft = Weapon_info[SUPERPROX_ID].lifetime - 3 * F1_0;
	process_super_mines_frame();
	EXPECT_EQ(Objects[mine].lifeleft, 1);
}

TEST_F(Selection, AnOrderListMustHoldEverySlotAndTheCutOffOnce)
{
	EXPECT_TRUE(weapon_order_is_valid(DefaultPrimaryOrder));
	EXPECT_TRUE(weapon_order_is_valid(DefaultSecondaryOrder));
	const uint8_t twice[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 255};
	const uint8_t no_cutoff[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10};
	const uint8_t two_cutoffs[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 255, 255};
	EXPECT_FALSE(weapon_order_is_valid(twice));
	EXPECT_FALSE(weapon_order_is_valid(no_cutoff));
	EXPECT_FALSE(weapon_order_is_valid(two_cutoffs));
	// A list without the slot is fatal where it is used.
	std::copy(std::begin(twice), std::end(twice), PlayerCfg.PrimaryOrder);
	EXPECT_EQ(fatal_message_of([] { POrderList(0); }), "Error: Primary Weapon is not in order list!!!");
}

} // namespace
