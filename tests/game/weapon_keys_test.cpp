// The weapon and item keys: fire gates, the fusion cannon's charge, flares, bombs and their
// toggle, Instagib, the weapon keys and the skarnation control.
#include "combat/combat_fixture.h"
#include "game/sidescroll.h"
#include "world/palette_flash.h"

namespace {

using namespace combat_test;

// Drives the weapon code frame by frame: a test writes ammo, energy and key state into the
// globals, calls FireLaser or do_weapon_n_item_stuff, and reads the globals back. Time stands
// still unless a test moves GameTime64, so due times can be compared exactly. Press counters are
// used up by the pass that handles them, while held flags stay set until the test clears them.
// Next-fire times and charges carry over between calls, so tests reset them before reusing a gate.
class WeaponKeys : public combat {
protected:
	void SetUp() override
	{
		combat::SetUp();
		arm();
	}
};

TEST_F(WeaponKeys, FusionChargesWhileHeldAndFiresTheFrameAfterRelease)
{
	Primary_weapon = FUSION_INDEX;
	Controls.fire_primary_held = 1;
	const fix energy = Players[0].energy;
	EXPECT_EQ(FireLaser(), 1);
	EXPECT_EQ(Fusion_charge, FrameTime);
	// Starting a charge costs 2 units of energy; after that each frame costs as much energy as it
	// adds charge.
	EXPECT_EQ(energy - Players[0].energy, 2 * F1_0 + FrameTime);
	// Due just past half a frame from now: with a frame of 1000 ticks the shot is due at +501, so
	// the next frame at +1000 finds it overdue unless FireLaser pushes it on.
	EXPECT_EQ(Auto_fire_fusion_cannon_time, GameTime64 + FrameTime / 2 + 1);
	// Charge is 16.16 seconds, so the shift turns one full second into a tint of 32.
	EXPECT_EQ(PaletteBlueAdd, FrameTime >> 11) << "the tint grows with the charge";
	GameTime64 += FrameTime;
	FireLaser();
	EXPECT_EQ(Fusion_charge, 2 * FrameTime);
	EXPECT_EQ(energy - Players[0].energy, 2 * F1_0 + 2 * FrameTime) << "the start costs only once";
	// Released: no more charge; the shot is due half a frame after the last charging one.
	Controls.fire_primary_held = 0;
	GameTime64 += FrameTime;
	EXPECT_EQ(FireLaser(), 0);
	EXPECT_LT(Auto_fire_fusion_cannon_time, GameTime64);
}

TEST_F(WeaponKeys, FusionFiresAtOnceWhenEnergyRunsOutOrTheShipIsSkarned)
{
	Primary_weapon = FUSION_INDEX;
	Controls.fire_primary_held = 1;
	// The start takes 2 units and leaves 10 ticks, less than the frame wants, so the energy must
	// stop at 0 and not go below.
	Players[0].energy = 2 * F1_0 + 10;
	FireLaser();
	EXPECT_EQ(Players[0].energy, 0);
	EXPECT_EQ(Auto_fire_fusion_cannon_time, GameTime64 - 1);
	// Too little to start a charge: nothing.
	Auto_fire_fusion_cannon_time = 0;
	// A charge left over from the first call would count as already started and skip the test for
	// the starting cost.
	Fusion_charge = 0;
	Players[0].energy = F1_0;
	EXPECT_EQ(FireLaser(), 0);
	EXPECT_EQ(Fusion_charge, 0);
	// Plenty of energy, so only the skarned flag can make the shot due at once.
	Players[0].energy = 50 * F1_0;
	ConsoleObject->skarned = 1;
	FireLaser();
	EXPECT_EQ(Auto_fire_fusion_cannon_time, GameTime64 - 1);
}

TEST_F(WeaponKeys, AnOverchargedFusionHurtsItsShip)
{
	Primary_weapon = FUSION_INDEX;
	Controls.fire_primary_held = 1;
	// Past any next-sound time an earlier charge left in FireLaser.
	GameTime64 += 5 * F1_0;
	Fusion_charge = 3 * F1_0;
	Auto_fire_fusion_cannon_time = GameTime64;
	const fix shields = Players[0].shields;
	d_srand(1);  // the hurt is random: not the draw of 0
	start_log();
	FireLaser();
	EXPECT_LT(Players[0].shields, shields);
	EXPECT_EQ(logged("set_killer_weapon"), std::vector<std::string>{"set_killer_weapon 0 246"});
	// The charge alone would give a blue tint of at least 96 here (3 * 32); an overcharge tints
	// red instead.
	EXPECT_EQ(PaletteBlueAdd, 0);
	EXPECT_GT(PaletteRedAdd, 0);
}

TEST_F(WeaponKeys, FlaresFollowAQuarterSecondApartAndTwoSecondsWithoutEnergy)
{
	struct {
		fix energy;
		fix wait;
	} rows[] = {{50 * F1_0, F1_0 / 4}, {0, 2 * F1_0}};
	for (const auto &r : rows) {
		// Without this the second row would still be waiting out the first row's quarter second.
		Next_flare_fire_time = 0;
		Players[0].energy = r.energy;
		Controls.fire_flare_presses = 1;
		do_weapon_n_item_stuff();
		EXPECT_EQ(Next_flare_fire_time, GameTime64 + r.wait);
		EXPECT_EQ(Controls.fire_flare_presses, 0);
		EXPECT_EQ(allowed_to_fire_flare(), 0);
	}
	EXPECT_FALSE(weapons(FLARE_ID).empty());
}

TEST_F(WeaponKeys, InstagibNeverFiresOrDropsSecondaries)
{
	Players[0].secondary_weapons = HAS_SECONDARY_FLAG(CONCUSSION_INDEX) | HAS_SECONDARY_FLAG(PROXIMITY_INDEX);
	Players[0].secondary_ammo[CONCUSSION_INDEX] = 5;
	Players[0].secondary_ammo[PROXIMITY_INDEX] = 5;
	// Instagib goes first because it leaves both counts at 5; the normal pass then starts from 5
	// and spends one missile and two bombs.
	for (int instagib : {1, 0}) {
		Game_mode = GAME_MODE_NETWORK;
		Netgame.Instagib = instagib;
		Next_missile_fire_time = 0;
		Controls.fire_secondary_held = 1;
		Controls.drop_bomb_presses = 2;
		do_weapon_n_item_stuff();
		// Refused presses are dropped too, so they cannot release bombs in a later frame.
		EXPECT_EQ(Controls.drop_bomb_presses, 0);
		EXPECT_EQ(Players[0].secondary_ammo[CONCUSSION_INDEX], instagib ? 5 : 4);
		EXPECT_EQ(Players[0].secondary_ammo[PROXIMITY_INDEX], instagib ? 5 : 3);
	}
}

TEST_F(WeaponKeys, TogglingBombs)
{
	player &p = Players[0];
	struct {
		int prox, smart;
		// 0 selects proximity bombs, 1 smart mines; a toggle succeeds only when the other kind has
		// ammunition.
		uint8_t current_super;
		const char *message;
		uint8_t after;
	} rows[] = {
		{0, 0, 0, "No bombs available!", 0},
		{3, 0, 0, "No Smart mines available!", 0},
		{0, 3, 1, "No Proximity bombs available!", 1},
		{3, 3, 0, "", 1},
	};
	for (const auto &r : rows) {
		// The last row expects no message, so the one from the row before must be gone.
		HUD_nmessages = 0;
		p.secondary_ammo[PROXIMITY_INDEX] = static_cast<uint16_t>(r.prox);
		p.secondary_ammo[SMART_MINE_INDEX] = static_cast<uint16_t>(r.smart);
		Secondary_last_was_super[PROXIMITY_INDEX] = r.current_super;
		Controls.toggle_bomb_presses = 1;
		do_weapon_n_item_stuff();
		EXPECT_EQ(last_hud_message(), r.message);
		EXPECT_EQ(Secondary_last_was_super[PROXIMITY_INDEX], r.after) << r.message;
		EXPECT_EQ(Controls.toggle_bomb_presses, 0);
	}
}

TEST_F(WeaponKeys, TheBombKeyTakesTheOtherKindWhenTheCurrentIsOut)
{
	player &p = Players[0];
	p.secondary_ammo[PROXIMITY_INDEX] = 0;
	p.secondary_ammo[SMART_MINE_INDEX] = 2;
	EXPECT_EQ(which_bomb(), SMART_MINE_INDEX);
	// which_bomb does more than answer: it stores the switch to the other kind.
	EXPECT_EQ(Secondary_last_was_super[PROXIMITY_INDEX], 1);
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_HOARD;
	p.secondary_ammo[SMART_MINE_INDEX] = 0;
	p.secondary_ammo[PROXIMITY_INDEX] = 2;
	// In Hoard there is no switch back: the flag set above still names smart mines, though none
	// are left and two proximity bombs are.
	EXPECT_EQ(which_bomb(), SMART_MINE_INDEX);
}

TEST_F(WeaponKeys, WeaponKeysCyclesAndTheSkarnationControl)
{
	Players[0].secondary_weapons = HAS_SECONDARY_FLAG(HOMING_INDEX);
	Players[0].secondary_ammo[HOMING_INDEX] = 2;
	// 0 means no key, 1 to 5 are the primary keys 0 to 4, and the secondary keys follow from 6.
	Controls.select_weapon_key = 1 + 3;  // primary key 3
	do_weapon_n_item_stuff();
	EXPECT_EQ(Primary_weapon, PLASMA_INDEX);
	EXPECT_EQ(Controls.select_weapon_key, 0);
	Controls.select_weapon_key = 1 + 5 + 1;  // secondary key 1
	do_weapon_n_item_stuff();
	EXPECT_EQ(Secondary_weapon, HOMING_INDEX);
	Controls.cycle_primary_presses = 2;
	// One pass spends both presses, taking the selection from plasma to vulcan.
	do_weapon_n_item_stuff();
	EXPECT_EQ(Controls.cycle_primary_presses, 0);
	EXPECT_EQ(Primary_weapon, VULCAN_INDEX);
	Controls.skarnation_held = 1;
	last_key_state = 0;
	do_weapon_n_item_stuff();
	do_weapon_n_item_stuff();
	EXPECT_EQ(ctt, -2 * FrameTime) << "each pass holds the skarnation control one frame longer";
}

TEST_F(WeaponKeys, DeadOrSpectatingShipsMayNotFire)
{
	EXPECT_EQ(allowed_to_fire_laser(), 1);
	Next_laser_fire_time = GameTime64 + 1;
	EXPECT_EQ(allowed_to_fire_laser(), 0);
	// Opens the time gate again, so the refusal below can only come from the ship being dead.
	Next_laser_fire_time = 0;
	Global_missile_firing_count = 3;
	Player_is_dead = 1;
	EXPECT_EQ(allowed_to_fire_laser(), 0);
	// Asking on behalf of a dead ship also clears the count of missiles being fired.
	EXPECT_EQ(Global_missile_firing_count, 0);
	Player_is_dead = 0;
	Players[0].spectator_flags = PLAYER_FLAGS_SPECTATING;
	EXPECT_EQ(allowed_to_fire_missile(), 0);
	EXPECT_EQ(allowed_to_fire_flare(), 0);
	start_log();
	Controls.fire_primary_held = 1;
	do_weapon_n_item_stuff();
	// For a spectator the fire key changes the view once instead of shooting.
	EXPECT_EQ(logged("switch_between_piggy_and_free").size(), 1u);
	Players[0].spectator_flags = 0;
}

} // namespace
