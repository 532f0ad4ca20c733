/*
 * Turns the frame's control record into the local ship's thrust and into weapon and item actions.
 * read_flying_controls sums control times along the ship's axes and scales the sum to real thrust
 * at the end, running the afterburner's charge on the way. do_weapon_n_item_stuff uses up the
 * press counts, and FireLaser answers how many primary shots are wanted while it charges the
 * fusion cannon. The firing gates compare stored next-fire times with GameTime64, and
 * Global_missile_firing_count carries missile requests from one frame to the next.
 */
#include "game/controls.h"

#include <algorithm>

#include "combat/ai.h"
#include "combat/damage.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/weapon_info.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/sidescroll.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/lighting.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/object_update.h"
#include "world/palette_flash.h"

namespace {

// The charge steps at which the afterburner leaves a blob.
constexpr fix AFTERBURNER_BLOB_STEP = 1456;

// A frame so short that max / ft would not fit takes the smallest time that fits.
fix scaling_time(fix max)
{
	fix ft = FrameTime;
	// fixdiv(max, ft) is max * 65536 / ft, which fits a fix only while ft * 32768 is above max.
	// With a max_thrust of 10.0 (655360), a time of 20 gives 2147483648, one too many; 21 is used
	// instead and gives 2045222521.
	if (ft < F1_0 / 2 && static_cast<int64_t>(ft) * 32768 <= max)
		ft = (Player_ship->max_thrust >> 15) + 1;
	return ft;
}

} // namespace

void read_flying_controls(object *obj)
{
	player &plr = Players[Player_num];
	const bool spectating = (plr.spectator_flags & PLAYER_FLAGS_SPECTATING) != 0;
	if (obj != ConsoleObject && !spectating)
		return;
	physics_info &pi = obj->mtype.phys_info;

	// The guided missile flies straight on at its speed; it keeps its own orientation.
	if (object *missile = Guided_missile[Player_num];
	    missile && missile->signature == Guided_missile_sig[Player_num] && missile->id < MAX_WEAPON_TYPES) {
		// The signature test above rejects a missile whose object slot has been reused. The clamp
		// keeps the difficulty a valid index for the speeds.
		const int level = std::clamp(Difficulty_level, 0, NDL - 1);
		vm_vec_copy_scale(missile->mtype.phys_info.velocity, missile->orient.fvec, Weapon_info[missile->id].speed[level]);
		if (Game_mode & GAME_MODE_NETWORK)
			multi_send_guided_info(missile, 0);
	}

	fix forward_thrust_time = Controls.horizontal_amount;
	if ((plr.flags & PLAYER_FLAGS_AFTERBURNER) || spectating) {
		if (Controls.afterburner_held) {
			const fix old_count = Afterburner_charge / AFTERBURNER_BLOB_STEP;
			// The held burner replaces the horizontal input instead of adding to it. While charge
			// is left the factor runs from 1.0 to 2.0: a charge of 0.25 gives 1.5, and anything
			// from 0.5 up gives 2.0. A full charge drains in three seconds; a spectator's does not
			// drain.
			const fix factor = Afterburner_charge == 0 ? 0 : F1_0 + 2 * std::min(Afterburner_charge, F1_0 / 2);
			forward_thrust_time = fixmul(FrameTime, factor);
			if (spectating)
				forward_thrust_time = static_cast<fix>(int64_t{forward_thrust_time} * 13 / 10);
			else
				Afterburner_charge = std::max(Afterburner_charge - FrameTime / 3, 0);
			// Comparing whole quotients catches a step being crossed: a charge falling from 2912
			// to 2900 goes from step 2 to step 1 and asks for a blob.
			if (Afterburner_charge / AFTERBURNER_BLOB_STEP != old_count)
				Drop_afterburner_blob_flag = 1;
		} else {
			// Recharging from empty takes at least eight seconds and costs ten times the charge
			// gained in energy, so a full charge costs 10.0. The second limit keeps that cost from
			// taking energy below 10.0: at 10.5 the step is at most 0.05, which costs the spare
			// 0.5.
			fix step = std::min(F1_0 - Afterburner_charge, FrameTime / 8);
			step = plr.energy > 10 * F1_0 ? std::min(step, (plr.energy - 10 * F1_0) / 10) : 0;
			Afterburner_charge += step;
			if (!spectating)
				plr.energy -= 10 * step;
		}
	}

	// The ship does not turn under control: it moves along its up vector and, facing the way
	// the frame driver set, along its forward vector.
	vm_vec_copy_scale(pi.thrust, obj->orient.uvec, Controls.vertical_amount);
	// With the direction locked, a negative scroll speed reverses the forward input, the
	// afterburner's included. At speed 0 the sign of the last speed decides, so the controls keep
	// their sense when the scroll stops.
	if (lock_player_to_direction && (camera_speed < 0 || (camera_speed == 0 && last_camera_speed < 0)))
		forward_thrust_time = -forward_thrust_time;
	vm_vec_scale_add2(pi.thrust, obj->orient.fvec, forward_thrust_time);

	if (pi.flags & PF_WIGGLE) {
		fix swiggle;
		// The cast keeps the low 16 bits of the time, a full circle of angle, so the ship bobs
		// once per second of game time.
		fix_fastsincos(static_cast<fixang>(GameTime64), &swiggle, nullptr);
		if (FrameTime < F1_0)
			swiggle = fixmul(swiggle * 20, FrameTime);
		// This goes straight into the velocity, so the thrust scaling below does not touch it.
		vm_vec_scale_add2(pi.velocity, obj->orient.uvec, fixmul(swiggle, Player_ship->wiggle));
	}

	// Up to here the thrust is a direction times a control time. Dividing by the frame time makes
	// it a share of the maximum: a control time equal to the frame gives max_thrust, half of it
	// gives half.
	vm_vec_scale(pi.thrust, fixdiv(Player_ship->max_thrust, scaling_time(Player_ship->max_thrust)));
	vm_vec_scale(pi.rotthrust, fixdiv(Player_ship->max_rotthrust, scaling_time(Player_ship->max_rotthrust)));

	if (Player_is_dead)
		pi.thrust = vmd_zero_vector;
}


namespace {

constexpr int SOUND_GOOD_SELECTION_SECONDARY = 154;
constexpr int SOUND_BAD_SELECTION = 156;
constexpr int SOUND_FUSION_WARMUP = 34;
constexpr int SOUND_EXPLODING_FUSION = 11;

bool spectating()
{
	return Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING;
}

bool instagib()
{
	return (Game_mode & GAME_MODE_NETWORK) && Netgame.Instagib;
}

// How many shots one request of the slot's weapon makes.
int fire_count(int weapon_info_index)
{
	return weapon_info_index >= 0 && weapon_info_index < MAX_WEAPON_TYPES ? Weapon_info[weapon_info_index].shots_per_firing
	                                                                      : 0;
}

int selected_primary_type()
{
	return Primary_weapon >= 0 && Primary_weapon < MAX_PRIMARY_WEAPONS ? Primary_weapon_to_weapon_info[Primary_weapon] : 0;
}

int selected_secondary_type()
{
	return Secondary_weapon >= 0 && Secondary_weapon < MAX_SECONDARY_WEAPONS
	           ? Secondary_weapon_to_weapon_info[Secondary_weapon]
	           : 0;
}

} // namespace

int allowed_to_fire_laser()
{
	if (Player_is_dead || spectating()) {
		// Missiles still queued from an earlier burst are dropped here, so they do not go off
		// later.
		Global_missile_firing_count = 0;
		return 0;
	}
	return Next_laser_fire_time <= GameTime64;
}

int allowed_to_fire_missile()
{
	if (spectating())
		return 0;
	return Next_missile_fire_time <= GameTime64;
}

int allowed_to_fire_flare()
{
	if (spectating() || Next_flare_fire_time > GameTime64)
		return 0;
	// A yes uses up the turn: a second call in the same frame returns 0, so ask only when a flare
	// will really be fired. The wait is a quarter second with enough energy and two seconds
	// without.
	Next_flare_fire_time = GameTime64 + (Players[Player_num].energy >= Weapon_info[FLARE_ID].energy_cost ? F1_0 / 4
	                                                                                                   : 2 * F1_0);
	return 1;
}

int FireLaser()
{
	static fix64 Fusion_next_sound_time = 0;
	const int firing_count = Controls.fire_primary_held ? fire_count(selected_primary_type()) : 0;
	if (Primary_weapon != FUSION_INDEX || !firing_count)
		return firing_count;
	player &p = Players[Player_num];
	// Starting a charge needs 2.0 energy, but one already under way, shown by a nonzero auto-fire
	// time, may go on below that. The first frame takes 2.0 and every second after it 1.0, so a
	// ship with 3.0 can charge for about one second.
	if (p.energy < 2 * F1_0 && Auto_fire_fusion_cannon_time == 0)
		return 0;
	if (Fusion_charge == 0)
		p.energy -= 2 * F1_0;
	Fusion_charge += FrameTime;
	p.energy -= FrameTime;
	// With the energy gone, or the ship skarned, the shot is already due. Otherwise its time is
	// moved to half a frame ahead on every charging frame, so it comes due about a frame after the
	// charging stops.
	if (p.energy <= 0) {
		p.energy = 0;
		Auto_fire_fusion_cannon_time = GameTime64 - 1;
	} else if (ConsoleObject->skarned)
		Auto_fire_fusion_cannon_time = GameTime64 - 1;
	else
		Auto_fire_fusion_cannon_time = GameTime64 + FrameTime / 2 + 1;

	// A charge of 1.0 gives a flash of 32. The colour turns from red and blue to red and green
	// once the charge passes 2.0.
	const fix t = Fusion_charge >> 11;
	if (Fusion_charge > 2 * F1_0)
		PALETTE_FLASH_ADD(t, t, 0);
	else
		PALETTE_FLASH_ADD(t, 0, t);

	// The next sound is set at most 0x3fff ahead, so a time further off was left from before game
	// time started again; without this the warm-up would stay silent until the clock caught up.
	if (Fusion_next_sound_time > GameTime64 + 0x3fff)
		Fusion_next_sound_time = GameTime64 - 1;
	if (Fusion_next_sound_time < GameTime64) {
		// Past 2.0 the ship hurts itself, but only on the sound's beat, every eighth to quarter of
		// a second, not on every frame.
		if (Fusion_charge > 2 * F1_0) {
			digi_play_sample(SOUND_EXPLODING_FUSION, F1_0);
			apply_damage_to_player(ConsoleObject, ConsoleObject, d_rand() * 4, 0);
			set_killer_weapon(0, 246);
		} else {
			create_awareness_event(ConsoleObject, AWARENESS_WEAPON_ROBOT);
			digi_play_sample(SOUND_FUSION_WARMUP, F1_0);
			if (Game_mode & GAME_MODE_MULTI_MASK)
				multi_send_play_sound(SOUND_FUSION_WARMUP, F1_0);
		}
		Fusion_next_sound_time = GameTime64 + 0x2000 + d_rand() / 4;
	}
	return firing_count;
}

void do_weapon_n_item_stuff()
{
	// Cleared before the gate is asked, so several presses in a frame make one flare and a refused
	// press is not kept for later.
	if (Controls.fire_flare_presses > 0) {
		Controls.fire_flare_presses = 0;
		if (allowed_to_fire_flare())
			Flare_create(ConsoleObject);
	}
	if (allowed_to_fire_missile() && Controls.fire_secondary_held && !instagib())
		Global_missile_firing_count += fire_count(selected_secondary_type());
	if (spectating()) {
		if (Controls.fire_primary_held && fire_count(selected_primary_type()))
			switch_between_piggy_and_free();
		if (Controls.fire_secondary_held)
			switch_between_piggies();
	}
	// One launch a frame: a request for several shots is spread over the frames that follow.
	if (Global_missile_firing_count) {
		do_missile_firing(0);
		--Global_missile_firing_count;
	}
	for (; Controls.cycle_primary_presses; --Controls.cycle_primary_presses)
		CyclePrimary();
	for (; Controls.cycle_secondary_presses; --Controls.cycle_secondary_presses)
		CycleSecondary();
	if (Controls.select_weapon_key > 0) {
		// Keys 1 to 5 pick primary slots 0 to 4 and keys 6 to 10 secondary slots 0 to 4: key 7
		// gives v = 6 and so secondary slot 1.
		const int v = Controls.select_weapon_key - 1;
		if (v < 5)
			do_weapon_select(v, 0);
		else if (v < 10)
			do_weapon_select(v - 5, 1);
		Controls.select_weapon_key = 0;
	}
	for (; Controls.headlight_presses; --Controls.headlight_presses)
		toggle_headlight_active();
	if (Global_missile_firing_count < 0)
		Global_missile_firing_count = 0;
	for (; Controls.drop_bomb_presses; --Controls.drop_bomb_presses)
		if (!instagib())
			do_missile_firing(1);
	if (Controls.toggle_bomb_presses) {
		const player &p = Players[Player_num];
		// The flag tells which bomb is current, and it flips only when the other kind is in stock.
		// Several presses in a frame count as one.
		const int current = Secondary_last_was_super[PROXIMITY_INDEX] ? SMART_MINE_INDEX : PROXIMITY_INDEX;
		const int other = current == SMART_MINE_INDEX ? PROXIMITY_INDEX : SMART_MINE_INDEX;
		if (!p.secondary_ammo[PROXIMITY_INDEX] && !p.secondary_ammo[SMART_MINE_INDEX]) {
			digi_play_sample_once(SOUND_BAD_SELECTION, F1_0);
			HUD_init_message(HUD_MSG_GENERAL, "No bombs available!");
		} else if (!p.secondary_ammo[other]) {
			digi_play_sample_once(SOUND_BAD_SELECTION, F1_0);
			HUD_init_message(HUD_MSG_GENERAL, "No %s available!",
			                 other == SMART_MINE_INDEX ? "Smart mines" : "Proximity bombs");
		} else {
			Secondary_last_was_super[PROXIMITY_INDEX] = !Secondary_last_was_super[PROXIMITY_INDEX];
			digi_play_sample_once(SOUND_GOOD_SELECTION_SECONDARY, F1_0);
		}
		Controls.toggle_bomb_presses = 0;
	}
	if (Controls.skarnation_held)
		do_skarnation_transition();
}
