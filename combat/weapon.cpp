/*
 * Turns weapon keys, cycling, pick-ups, drops and empty weapons into changes of the local player's
 * selected slots. These paths end in select_weapon, once player_has_weapon or the rank in the
 * PlayerCfg order lists has decided; a lower position there means a better weapon. The lists must
 * be valid first, since a missing slot is fatal. Drops create their object through spit_powerup
 * before the ship loses anything. Two per-frame parts stand apart: do_seismic_stuff shakes objects
 * and runs the rumble for up to four detonations, and process_super_mines_frame sets off mines
 * close to ships or robots.
 */
#include "combat/weapon.h"

#include <cstring>

#include "combat/ai.h"
#include "combat/laser.h"
#include "combat/powerup.h"
#include "data/powerup_info.h"
#include "data/text.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "ui/newmenu.h"
#include "util/error.h"
#include "util/hudmsg.h"
#include "world/demo_hooks.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"

const uint8_t DefaultPrimaryOrder[MAX_PRIMARY_WEAPONS + 1] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
// Slots 7, 6 and 2 stand behind the cut-off here, yet CycleSecondary still reaches them because it
// skips just the 255 entry itself.
const uint8_t DefaultSecondaryOrder[MAX_SECONDARY_WEAPONS + 1] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2};

const uint8_t Primary_weapon_to_weapon_info[MAX_PRIMARY_WEAPONS] = {0, 11, 12, 13, 14, 30, 32, 33, 34, 35};
const uint8_t Primary_weapon_to_powerup[MAX_PRIMARY_WEAPONS] = {3, 13, 14, 15, 16, 3, 28, 29, 30, 31};
// A maximum of 0 makes pick_up_ammo refuse the slot. Entries 1 and 6 are the two that hold rounds,
// though player_has_weapon reads the gauss's rounds from the vulcan's counter.
const int32_t Primary_ammo_max[MAX_PRIMARY_WEAPONS] = {0, 1568, 0, 0, 0, 0, 1568, 0, 0, 0};
const uint8_t Secondary_weapon_to_weapon_info[MAX_SECONDARY_WEAPONS] = {8, 15, 16, 17, 18, 36, 37, 38, 39, 40};
const uint8_t Secondary_weapon_to_gun_num[MAX_SECONDARY_WEAPONS] = {4, 4, 7, 7, 7, 4, 4, 7, 4, 7};
const uint8_t Secondary_ammo_max[MAX_SECONDARY_WEAPONS] = {20, 10, 10, 5, 5, 20, 20, 15, 10, 10};
const uint8_t Secondary_weapon_to_powerup[MAX_SECONDARY_WEAPONS] = {10, 18, 17, 20, 21, 38, 40, 42, 43, 45};
// The list gives 36 values; types 36 to 69 are zero-initialised and so read as using no energy.
const uint8_t Weapon_is_energy[WEAPON_TYPES_KNOWN] = {
	1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1,
};

int Primary_weapon = 0;
int Secondary_weapon = 0;
// select_weapon writes these at slot % SUPER_WEAPON, so a pair shares the entry of its lower slot:
// choosing 7 sets entry 2, choosing 2 clears it.
uint8_t Primary_last_was_super[MAX_PRIMARY_WEAPONS];
uint8_t Secondary_last_was_super[MAX_SECONDARY_WEAPONS];

fix64 Last_laser_fired_time = 0;
fix64 Next_laser_fire_time = 0;
fix64 Next_missile_fire_time = 0;
fix64 Next_flare_fire_time = 0;

// Start times of the running tremors; 0 marks a free place.
fix64 Smega_detonate_times[4];
int Seismic_sound_playing = 0;
fix64 Next_seismic_sound_time = 0;
int Seismic_tremor_volume = 0;
fix Seismic_tremor_magnitude = 0;
int shaker_shake = 0;
fix64 Seismic_disturbance_start_time = 0, Seismic_disturbance_end_time = 0;
int Seismic_level = 0;
int Level_shake_frequency = 0, Level_shake_duration = 0;
int Super_mines_yes = 1;

namespace {

constexpr int SOUND_GOOD_SELECTION_PRIMARY = 153;
constexpr int SOUND_GOOD_SELECTION_SECONDARY = 154;
constexpr int SOUND_ALREADY_SELECTED = 155;
constexpr int SOUND_BAD_SELECTION = 156;
constexpr int SOUND_DROP_WEAPON = 39;
constexpr fix SMEGA_SHAKE_TIME = 2 * F1_0;
// Drops are refused above this many objects in use.
constexpr int MAX_OBJECTS_FOR_DROPS = 1329;
constexpr int TXT_ALREADY_HAVE = 23, TXT_PRIMARY_NAMES = 104, TXT_SECONDARY_NAMES = 114, TXT_SELECTED = 144,
              TXT_DONT_HAVE = 145, TXT_HAVE_NO = 147, TXT_SX = 149, TXT_NO_PRIMARY = 150, TXT_ALREADY_HAVE_THE = 151;

// Gives an empty string for a number out of range or an unloaded entry, so the %s of the messages
// does not receive a null pointer.
const char *text(int n)
{
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

const char *primary_name(int slot)
{
	return text(TXT_PRIMARY_NAMES + slot);
}

const char *secondary_name(int slot)
{
	return text(TXT_SECONDARY_NAMES + slot);
}

// The setting counts only in network games; whatever Netgame holds outside them is ignored.
bool instagib()
{
	return (Game_mode & GAME_MODE_NETWORK) && Netgame.Instagib;
}

player &plr()
{
	return Players[Player_num];
}

bool skarned()
{
	return ConsoleObject && ConsoleObject->skarned;
}

int order_of(const uint8_t *list, int n, int slot)
{
	for (int i = 0; i < n; ++i)
		if (list[i] == slot)
			return i;
	return -1;
}

// The slot the laser stands for: the super laser at laser levels 4 and above.
int assumed_primary()
{
	// The ranking of the order lists needs this, because the super laser has its own list entry
	// while the ship may have LASER_INDEX selected. Laser level 4 is above 3 and so ranks as
	// SUPER_LASER_INDEX.
	return Primary_weapon == LASER_INDEX && plr().laser_level > MAX_LASER_LEVEL_NORMAL ? SUPER_LASER_INDEX
	                                                                                   : Primary_weapon;
}

} // namespace

void InitWeaponOrdering()
{
	// The copies below take the whole array, cut-off included, so a size that differs from the
	// settings must stop the build.
	static_assert(sizeof PlayerCfg.PrimaryOrder == sizeof DefaultPrimaryOrder);
	static_assert(sizeof PlayerCfg.SecondaryOrder == sizeof DefaultSecondaryOrder);
	std::memcpy(PlayerCfg.PrimaryOrder, DefaultPrimaryOrder, sizeof DefaultPrimaryOrder);
	std::memcpy(PlayerCfg.SecondaryOrder, DefaultSecondaryOrder, sizeof DefaultSecondaryOrder);
}

int weapon_order_is_valid(const uint8_t list[MAX_PRIMARY_WEAPONS + 1])
{
	// There are 256 counters so that any byte in the list is a valid index, even one that names no
	// slot.
	int seen[256] = {};
	for (int i = 0; i <= MAX_PRIMARY_WEAPONS; ++i)
		++seen[list[i]];
	// Ten slots and the cut-off, once each, fill all eleven entries and leave no room for a stray
	// value. A list with 3 twice and no 7 fails at seen[3] == 2.
	for (int slot = 0; slot < MAX_PRIMARY_WEAPONS; ++slot)
		if (seen[slot] != 1)
			return 0;
	return seen[ORDER_CUTOFF] == 1;
}

// Also accepts ORDER_CUTOFF, which callers use to get the limit for autoselection. In the default
// order slot 9 is at 0, slot 0 at 9 and the cut-off at 10.
int POrderList(int num)
{
	const int i = order_of(PlayerCfg.PrimaryOrder, MAX_PRIMARY_WEAPONS + 1, num);
	if (i < 0)
		Error("Primary Weapon is not in order list!!!");
	return i;
}

int SOrderList(int num)
{
	const int i = order_of(PlayerCfg.SecondaryOrder, MAX_SECONDARY_WEAPONS + 1, num);
	if (i < 0)
		Error("Secondary Weapon is not in order list!!!");
	return i;
}

int player_has_weapon(int weapon_num, int secondary_flag)
{
	// The 0 returned here can't equal HAS_ALL, so callers treat a bad slot like a weapon that
	// isn't there.
	if (instagib() || weapon_num < 0 || weapon_num >= MAX_PRIMARY_WEAPONS)
		return 0;
	player &p = plr();
	// Negative energy would fail the test even for a weapon that costs nothing, so it is raised to
	// 0 in the player's own data; this query can therefore change state.
	if (p.energy < 0)
		p.energy = 0;
	int result = 0;
	if (!secondary_flag) {
		const weapon_info &wi = Weapon_info[Primary_weapon_to_weapon_info[weapon_num]];
		if (p.primary_weapons & HAS_PRIMARY_FLAG(weapon_num))
			result |= HAS_WEAPON_FLAG;
		// The gauss and the vulcan share one store of rounds, kept under the vulcan's slot.
		// DropCurrentWeapon relies on the same arrangement.
		const int ammo = weapon_num == GAUSS_INDEX ? p.primary_ammo[VULCAN_INDEX] : p.primary_ammo[weapon_num];
		if (ammo >= wi.ammo_cost)
			result |= HAS_AMMO_FLAG;
		// The omega fires from its own charge, so either some energy or some remaining charge is
		// enough and energy_cost is not consulted.
		if (weapon_num == OMEGA_INDEX) {
			if (p.energy > 0 || Omega_charge > 0)
				result |= HAS_ENERGY_FLAG;
		} else if (p.energy >= wi.energy_cost)
			result |= HAS_ENERGY_FLAG;
	} else {
		const weapon_info &wi = Weapon_info[Secondary_weapon_to_weapon_info[weapon_num]];
		if (p.secondary_weapons & HAS_SECONDARY_FLAG(weapon_num))
			result |= HAS_WEAPON_FLAG;
		if (p.secondary_ammo[weapon_num] >= wi.ammo_cost)
			result |= HAS_AMMO_FLAG;
		if (p.energy >= wi.energy_cost)
			result |= HAS_ENERGY_FLAG;
	}
	return result;
}

// Makes the change without asking whether the weapon is owned or loaded; callers check that
// beforehand. With wait_for_rearm the new weapon may fire one second from now and a sound is
// played, without it the next fire time becomes 0.
void select_weapon(int weapon_num, int secondary_flag, int print_message, int wait_for_rearm)
{
	if (instagib() || weapon_num < 0 || weapon_num >= MAX_PRIMARY_WEAPONS)
		return;
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_player_weapon(secondary_flag, weapon_num);
	if (secondary_flag) {
		if (Secondary_weapon != weapon_num) {
			if (wait_for_rearm)
				digi_play_sample_once(SOUND_GOOD_SELECTION_SECONDARY, F1_0);
			if (multiplayer())
				multi_send_play_sound(SOUND_GOOD_SELECTION_PRIMARY, F1_0);
			Next_missile_fire_time = wait_for_rearm ? GameTime64 + F1_0 : 0;
			Global_missile_firing_count = 0;
		} else if (wait_for_rearm)
			digi_play_sample_once(SOUND_ALREADY_SELECTED, F1_0);
		Secondary_weapon = weapon_num;
		Secondary_last_was_super[weapon_num % SUPER_WEAPON] = weapon_num >= SUPER_WEAPON;
	} else {
		if (Primary_weapon != weapon_num) {
			// A charge built up for the fusion weapon must not carry over into the newly selected
			// one.
			Fusion_charge = 0;
			if (wait_for_rearm)
				digi_play_sample_once(SOUND_GOOD_SELECTION_PRIMARY, F1_0);
			if (wait_for_rearm && multiplayer())
				multi_send_play_sound(SOUND_GOOD_SELECTION_PRIMARY, F1_0);
			Next_laser_fire_time = wait_for_rearm ? GameTime64 + F1_0 : 0;
		} else if (wait_for_rearm)
			digi_play_sample_once(SOUND_ALREADY_SELECTED, F1_0);
		Primary_weapon = weapon_num;
		Primary_last_was_super[weapon_num % SUPER_WEAPON] = weapon_num >= SUPER_WEAPON;
	}
	// laser_level counts from 0, so the laser's message adds 1: level 0 is shown as Level 1.
	if (print_message) {
		if (secondary_flag)
			HUD_init_message(HUD_MSG_GENERAL, "%s %s", secondary_name(weapon_num), text(TXT_SELECTED));
		else if (weapon_num == LASER_INDEX)
			HUD_init_message(HUD_MSG_GENERAL, "%s Level %d %s", primary_name(weapon_num), plr().laser_level + 1,
			                 text(TXT_SELECTED));
		else
			HUD_init_message(HUD_MSG_GENERAL, "%s %s", primary_name(weapon_num), text(TXT_SELECTED));
	}
}

// Resolves a key to one slot of its pair. Key slot 1 while 1 is selected tries 6, and pressed
// again tries 1. Coming from a different weapon it tries whichever of the two was used last, then
// the other.
void do_weapon_select(int weapon_num, int secondary_flag)
{
	if (instagib() || weapon_num < 0 || weapon_num >= SUPER_WEAPON)
		return;
	const int current = secondary_flag ? Secondary_weapon : Primary_weapon;
	const uint8_t *last_was_super = secondary_flag ? Secondary_last_was_super : Primary_last_was_super;
	// A primary only has to be owned, so a key can select one that lacks energy; a secondary needs
	// ammunition too. Cycling and autoselection are stricter and ask for HAS_ALL.
	const auto usable = [&](int slot) {
		const int has = player_has_weapon(slot, secondary_flag);
		return secondary_flag ? (has & (HAS_WEAPON_FLAG | HAS_AMMO_FLAG)) == (HAS_WEAPON_FLAG | HAS_AMMO_FLAG)
		                      : (has & HAS_WEAPON_FLAG) != 0;
	};
	int tried;
	// When one of the pair is already selected there is no fallback: if the partner is unusable,
	// the selection stays and the player is told.
	if (current == weapon_num)
		tried = weapon_num + SUPER_WEAPON;
	else if (current == weapon_num + SUPER_WEAPON)
		tried = weapon_num;
	else {
		tried = last_was_super[weapon_num] ? weapon_num + SUPER_WEAPON : weapon_num;
		if (!usable(tried))
			tried = tried >= SUPER_WEAPON ? weapon_num : weapon_num + SUPER_WEAPON;
	}
	if (!usable(tried)) {
		if (secondary_flag)
			HUD_init_message(HUD_MSG_GENERAL, "%s %s%s", text(TXT_HAVE_NO), secondary_name(tried), text(TXT_SX));
		else {
			// The super laser is a state of the laser slot rather than a separate choice, so
			// pressing the laser key again ends without message or sound.
			if (tried == SUPER_LASER_INDEX)
				return;
			HUD_init_message(HUD_MSG_GENERAL, "%s %s!", text(TXT_DONT_HAVE), primary_name(tried));
		}
		digi_play_sample(SOUND_BAD_SELECTION, F1_0);
		return;
	}
	select_weapon(tried, secondary_flag, 1, 1);
}

void CyclePrimary()
{
	if (instagib())
		return;
	const int laser_high = plr().laser_level > MAX_LASER_LEVEL_NORMAL;
	// Starting from the super laser's entry when it applies keeps the cycle from jumping to the
	// place of the ordinary laser.
	int cur = POrderList(assumed_primary());
	// Eleven steps go once round the list and end on the starting entry, so with nothing else
	// ready the current weapon may be selected again. From position 10 the next is (10 + 1) % 11 =
	// 0.
	for (int i = 0; i < MAX_PRIMARY_WEAPONS + 1; ++i) {
		cur = (cur + 1) % (MAX_PRIMARY_WEAPONS + 1);
		int slot = PlayerCfg.PrimaryOrder[cur];
		if (slot == ORDER_CUTOFF)
			continue;
		// Of the two laser entries just the one matching the laser level counts; otherwise the
		// laser would come up twice in one round.
		if (slot == LASER_INDEX && laser_high)
			continue;
		if (slot == SUPER_LASER_INDEX) {
			if (!laser_high)
				continue;
			// Ownership and selection are held under LASER_INDEX, so the super laser's entry only
			// supplies the position.
			slot = LASER_INDEX;
		}
		if (player_has_weapon(slot, 0) == HAS_ALL) {
			select_weapon(slot, 0, 1, 1);
			return;
		}
	}
}

void CycleSecondary()
{
	if (instagib())
		return;
	int cur = SOrderList(Secondary_weapon);
	for (int i = 0; i < MAX_SECONDARY_WEAPONS + 1; ++i) {
		cur = (cur + 1) % (MAX_SECONDARY_WEAPONS + 1);
		const int slot = PlayerCfg.SecondaryOrder[cur];
		if (slot == ORDER_CUTOFF)
			continue;
		if (player_has_weapon(slot, 1) == HAS_ALL) {
			select_weapon(slot, 1, 1, 1);
			return;
		}
	}
}

int which_bomb()
{
	// Hoard games use this one bomb slot whatever is loaded or was chosen last.
	if (Game_mode & GAME_MODE_HOARD)
		return SMART_MINE_INDEX;
	const player &p = Players[Player_num];
	const int current = Secondary_last_was_super[PROXIMITY_INDEX] ? SMART_MINE_INDEX : PROXIMITY_INDEX;
	const int other = current == SMART_MINE_INDEX ? PROXIMITY_INDEX : SMART_MINE_INDEX;
	// Switches kind only if that helps: with 0 proximity bombs and 3 smart mines the flag flips
	// and the mines' slot is returned. With both empty the current kind is returned, so the caller
	// still has to check the count.
	if (p.secondary_ammo[current] == 0 && p.secondary_ammo[other] != 0) {
		Secondary_last_was_super[PROXIMITY_INDEX] = !Secondary_last_was_super[PROXIMITY_INDEX];
		return other;
	}
	return current;
}

// Replaces a weapon that can no longer fire. It walks down the order from the current entry,
// restarts once at the top on meeting the cut-off, and stops at the first usable slot.
void auto_select_weapon(int weapon_type)
{
	if (instagib())
		return;
	const int secondary = weapon_type != 0;
	const int current = secondary ? Secondary_weapon : Primary_weapon;
	if (player_has_weapon(current, secondary) == HAS_ALL)
		return;
	const uint8_t *list = secondary ? PlayerCfg.SecondaryOrder : PlayerCfg.PrimaryOrder;
	// One length serves both lists, which have ten slots and a cut-off each.
	const int cutoff = order_of(list, MAX_PRIMARY_WEAPONS + 1, ORDER_CUTOFF);
	int cur = secondary ? SOrderList(current) : POrderList(current);
	bool looped = false;
	for (;;) {
		++cur;
		if (cur > MAX_PRIMARY_WEAPONS)
			cur = 0;
		if (cur == cutoff) {
			// Meeting the cut-off a second time means the part in front of it was searched in
			// full. This ends the walk when the current weapon stands behind the cut-off and would
			// not be met again.
			if (looped) {
				if (secondary)
					HUD_init_message(HUD_MSG_GENERAL, "No secondary weapons selected!");
				else {
					HUD_init_message(HUD_MSG_GENERAL, "%s", text(TXT_NO_PRIMARY));
					// The laser is taken without a check, so a primary remains selected even when
					// none can fire; secondaries keep the old selection.
					select_weapon(LASER_INDEX, 0, 0, 1);
				}
				return;
			}
			cur = 0;
			looped = true;
		}
		// If the cut-off stands first, the restart lands on it again, and 255 must not be taken
		// for a slot.
		if (cur == cutoff)
			continue;
		const int slot = list[cur];
		// Back at the start, so nothing else was usable. In the default order with slot 7 current,
		// the walk tries 6 down to 0, then 9 and 8, and ends here at 7.
		if (slot == current) {
			if (secondary)
				HUD_init_message(HUD_MSG_GENERAL, "No secondary weapons available!");
			else {
				HUD_init_message(HUD_MSG_GENERAL, "%s", text(TXT_NO_PRIMARY));
				select_weapon(LASER_INDEX, 0, 0, 1);
			}
			return;
		}
		if (player_has_weapon(slot, secondary) == HAS_ALL) {
			select_weapon(slot, secondary, 1, 1);
			return;
		}
	}
}

static void reorder(const char *title, uint8_t *list)
{
	newmenu_item items[MAX_PRIMARY_WEAPONS + 1]{};
	// The list's address decides which names are shown, so callers must pass the PlayerCfg array
	// itself and not a copy.
	const bool secondary = list == PlayerCfg.SecondaryOrder;
	for (int i = 0; i <= MAX_PRIMARY_WEAPONS; ++i) {
		items[i].type = NM_TYPE_MENU;
		items[i].text = const_cast<char *>(list[i] == ORDER_CUTOFF ? "\x88\x88\x88\x88\x88\x88\x88 Never autoselect \x88\x88\x88\x88\x88\x88\x88"
		                                   : secondary ? secondary_name(list[i])
		                                               : primary_name(list[i]));
		// The slot travels with its item as the menu moves it, which lets the new order be read
		// back from the values rather than the texts.
		items[i].value = list[i];
	}
	newmenu_doreorder(title, "Shift+Up/Down arrow to move item", MAX_PRIMARY_WEAPONS + 1, items, nullptr, nullptr);
	for (int i = 0; i <= MAX_PRIMARY_WEAPONS; ++i)
		list[i] = static_cast<uint8_t>(items[i].value);
}

void ReorderPrimary()
{
	reorder("Reorder Primary", PlayerCfg.PrimaryOrder);
}

void ReorderSecondary()
{
	reorder("Reorder Secondary", PlayerCfg.SecondaryOrder);
}

int pick_up_primary(int weapon_index)
{
	if (instagib() || weapon_index < 0 || weapon_index >= MAX_PRIMARY_WEAPONS)
		return 0;
	player &p = plr();
	const uint16_t flag = HAS_PRIMARY_FLAG(weapon_index);
	// Picking up the laser is not refused as a duplicate, since the ship may own it already.
	if (weapon_index != LASER_INDEX && (p.primary_weapons & flag)) {
		HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_REDUNDANT | HUD_MSG_CHECK_ALL, "%s %s!", text(TXT_ALREADY_HAVE_THE),
		                 primary_name(weapon_index));
		return 0;
	}
	p.primary_weapons |= flag;
	const int cutoff = POrderList(ORDER_CUTOFF);
	// Switches only to a better-ranked weapon in front of the cut-off, and not under a held
	// trigger if the pilot asked for that. In the default order slot 4 at position 5 replaces slot
	// 2 at position 7, while slot 1 at position 8 would not.
	if ((!Controls.fire_primary_held || !PlayerCfg.NoFireAutoselect) && POrderList(weapon_index) < cutoff &&
	    POrderList(weapon_index) < POrderList(assumed_primary()))
		select_weapon(weapon_index, 0, 0, 1);
	if (!skarned())
		PALETTE_FLASH_ADD(7, 14, 21);
	if (weapon_index != LASER_INDEX)
		HUD_init_message(HUD_MSG_GENERAL, "%s!", primary_name(weapon_index));
	return 1;
}

// Makes the autoselect decision for a primary the ship does not own yet, but leaves the ownership
// flag to the caller. It must run before that flag is set, or no switch happens. The super laser
// is selected through LASER_INDEX.
int check_to_use_primary(int weapon_index)
{
	if (instagib() || weapon_index < 0 || weapon_index >= MAX_PRIMARY_WEAPONS)
		return 0;
	player &p = plr();
	const int cutoff = POrderList(ORDER_CUTOFF);
	if (!(p.primary_weapons & HAS_PRIMARY_FLAG(weapon_index)) && POrderList(weapon_index) < cutoff &&
	    POrderList(weapon_index) < POrderList(Primary_weapon))
		select_weapon(weapon_index == SUPER_LASER_INDEX ? LASER_INDEX : weapon_index, 0, 0, 1);
	if (!skarned())
		PALETTE_FLASH_ADD(7, 14, 21);
	return 1;
}

static int max_secondary(int slot)
{
	const int m = Secondary_ammo_max[slot];
	return plr().flags & PLAYER_FLAGS_AMMO_RACK ? m * 2 : m;
}

int pick_up_secondary(int weapon_index, int count)
{
	if (instagib() || weapon_index < 0 || weapon_index >= MAX_SECONDARY_WEAPONS || count <= 0)
		return 0;
	player &p = plr();
	const int max = max_secondary(weapon_index);
	if (p.secondary_ammo[weapon_index] >= max) {
		HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_REDUNDANT | HUD_MSG_CHECK_ALL, "%s %i %ss!", text(TXT_ALREADY_HAVE),
		                 p.secondary_ammo[weapon_index], secondary_name(weapon_index));
		return 0;
	}
	const int was = p.secondary_ammo[weapon_index];
	p.secondary_weapons |= HAS_SECONDARY_FLAG(weapon_index);
	int num_picked_up = count;
	// Takes what fits: with 18 aboard, a maximum of 20 and 4 offered, 2 are taken. The message
	// below reports this number.
	if (was + count > max)
		num_picked_up = max - was;
	p.secondary_ammo[weapon_index] = static_cast<uint16_t>(was + num_picked_up);

	// Only the first of a kind may change the selection; topping up a stock does not. An empty
	// selected secondary gives way even to a worse-ranked weapon, provided that one is in front of
	// the cut-off.
	if (was == 0) {
		const int cutoff = SOrderList(ORDER_CUTOFF);
		const int rank = SOrderList(weapon_index);
		if ((!Controls.fire_secondary_held || !PlayerCfg.NoFireAutoselect) && rank < cutoff &&
		    (rank < SOrderList(Secondary_weapon) || p.secondary_ammo[Secondary_weapon] == 0))
			select_weapon(weapon_index, 1, 0, 1);
		else if ((weapon_index == PROXIMITY_INDEX || weapon_index == SMART_MINE_INDEX) &&
		         Secondary_weapon != PROXIMITY_INDEX && Secondary_weapon != SMART_MINE_INDEX) {
			// A bomb that was not selected can still become the kind which_bomb offers, if it
			// ranks above the present kind and neither bomb is the selected secondary.
			const int current_mine = Secondary_last_was_super[PROXIMITY_INDEX] ? SMART_MINE_INDEX : PROXIMITY_INDEX;
			if (rank < SOrderList(current_mine))
				Secondary_last_was_super[PROXIMITY_INDEX] = weapon_index == SMART_MINE_INDEX;
		}
	}
	if (num_picked_up > 1) {
		if (!skarned())
			PALETTE_FLASH_ADD(15, 15, 15);
		HUD_init_message(HUD_MSG_GENERAL, "%d %s%s", num_picked_up, secondary_name(weapon_index), text(TXT_SX));
	} else {
		if (!skarned())
			PALETTE_FLASH_ADD(10, 10, 10);
		HUD_init_message(HUD_MSG_GENERAL, "%s!", secondary_name(weapon_index));
	}
	return 1;
}

int pick_up_ammo(int, int weapon_index, int ammo_count)
{
	if (instagib() || weapon_index < 0 || weapon_index >= MAX_PRIMARY_WEAPONS || ammo_count <= 0)
		return 0;
	player &p = plr();
	int max = Primary_ammo_max[weapon_index];
	if (p.flags & PLAYER_FLAGS_AMMO_RACK)
		max *= 2;
	const int was = p.primary_ammo[weapon_index];
	if (was >= max)
		return 0;
	// With 1500 rounds, a maximum of 1568 and 196 offered, 68 are taken. The return value lets the
	// caller work out what remains.
	const int taken = was + ammo_count > max ? max - was : ammo_count;
	p.primary_ammo[weapon_index] = static_cast<uint16_t>(was + taken);
	const int cutoff = POrderList(ORDER_CUTOFF);
	// Fresh rounds bring up an owned weapon only if it had none before, has a higher slot number
	// than the selected one and ranks better.
	if (was == 0 && (p.primary_weapons & HAS_PRIMARY_FLAG(weapon_index)) && weapon_index > Primary_weapon &&
	    (!Controls.fire_primary_held || !PlayerCfg.NoFireAutoselect) && POrderList(weapon_index) < cutoff &&
	    POrderList(weapon_index) < POrderList(assumed_primary()))
		select_weapon(weapon_index, 0, 0, 1);
	return taken;
}

int spit_powerup(object *spitter, int id, int seed)
{
	if (id < 0 || id >= N_powerup_types || id >= MAX_POWERUP_TYPES)
		return -1;
	// The same seed yields the same three random values, so a peer that is sent the seed can
	// reproduce the throw. The order of the d_rand calls is part of that agreement.
	d_srand(static_cast<unsigned>(seed));
	vms_vector new_velocity;
	vm_vec_scale_add(new_velocity, spitter->mtype.phys_info.velocity, spitter->orient.fvec, i2f(20));
	new_velocity.x += d_rand() * 40 - i2f(10);
	new_velocity.y += d_rand() * 40 - i2f(10);
	new_velocity.z += d_rand() * 40 - i2f(10);
	const bool multi = multiplayer();
	// Keys stay where they are dropped in multiplayer games. The random values are drawn
	// beforehand all the same.
	if (multi && id >= POW_KEY_BLUE && id <= POW_KEY_GOLD)
		new_velocity = {0, 0, 0};
	vms_vector new_pos;
	vm_vec_scale_add(new_pos, spitter->pos, spitter->orient.fvec, spitter->size);
	// Checked before creation, so no object comes into being that the list of network objects has
	// no room for.
	if (multi && Net_create_loc >= MAX_NET_CREATE_OBJECTS)
		return -1;
	const int objnum = obj_create(OBJ_POWERUP, static_cast<uint8_t>(id), spitter->segnum, new_pos, &vmd_identity_matrix,
	                              Powerup_info[id].size, CT_POWERUP, MT_PHYSICS, RT_POWERUP);
	if (objnum < 0)
		return objnum;
	if (multi)
		++Net_create_loc;
	object &obj = Objects[objnum];
	obj.mtype.phys_info.velocity = new_velocity;
	obj.mtype.phys_info.drag = 512;
	obj.mtype.phys_info.mass = F1_0;
	obj.mtype.phys_info.flags = PF_BOUNCE;
	const int clip = Powerup_info[id].vclip_num;
	obj.rtype.vclip_info.vclip_num = clip;
	// A clip number out of range gives a frame time of 0 instead of a read outside Vclip.
	obj.rtype.vclip_info.frametime = clip >= 0 && clip < VCLIP_MAXNUM ? Vclip[clip].frame_time : 0;
	obj.rtype.vclip_info.framenum = 0;
	if (spitter == ConsoleObject)
		obj.ctype.powerup_info.flags |= PF_SPAT_BY_PLAYER;
	switch (id) {
	case 1:
	case 2:
	case 10:
	case 11:
		// At least 3 * 64 = 192 seconds plus a random part, half of that in multiplayer. Other
		// powerups keep the lifetime obj_create gave them.
		obj.lifeleft = (i2f(3) + d_rand()) * 64;
		if (multi)
			obj.lifeleft /= 2;
		break;
	default:
		break;
	}
	return objnum;
}

void DropCurrentWeapon()
{
	if (num_objects > MAX_OBJECTS_FOR_DROPS)
		return;
	if (Primary_weapon == LASER_INDEX) {
		HUD_init_message(HUD_MSG_GENERAL, "You cannot drop your base weapon!");
		return;
	}
	HUD_init_message(HUD_MSG_GENERAL, "%s dropped!", primary_name(Primary_weapon));
	digi_play_sample(SOUND_DROP_WEAPON, F1_0);
	const int seed = d_rand();
	const int objnum = spit_powerup(ConsoleObject, Primary_weapon_to_powerup[Primary_weapon], seed);
	// Without an object the ship keeps its weapon and rounds, as nothing has been deducted yet.
	if (objnum < 0)
		return;
	player &p = plr();
	if (Primary_weapon == VULCAN_INDEX || Primary_weapon == GAUSS_INDEX) {
		// Owning both guns splits the shared rounds: of 1001, 500 leave with the powerup and 501
		// stay. Owning one sends them all. The flags are read here before the dropped weapon's is
		// cleared.
		int ammo = p.primary_ammo[VULCAN_INDEX];
		if ((p.primary_weapons & HAS_PRIMARY_FLAG(VULCAN_INDEX)) && (p.primary_weapons & HAS_PRIMARY_FLAG(GAUSS_INDEX)))
			ammo /= 2;
		p.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(p.primary_ammo[VULCAN_INDEX] - ammo);
		Objects[objnum].ctype.powerup_info.count = ammo;
	}
	if (Primary_weapon == OMEGA_INDEX)
		Objects[objnum].ctype.powerup_info.count = Omega_charge;
	if (multiplayer())
		multi_send_drop_weapon(objnum, seed);
	// Has to precede auto_select_weapon, which returns at once while the current weapon still
	// counts as usable.
	p.primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(Primary_weapon));
	auto_select_weapon(0);
}

void DropSecondaryWeapon()
{
	if (num_objects > MAX_OBJECTS_FOR_DROPS)
		return;
	player &p = plr();
	if (p.secondary_ammo[Secondary_weapon] == 0) {
		HUD_init_message(HUD_MSG_GENERAL, "No secondary weapon to drop!");
		return;
	}
	int drop_id = Secondary_weapon_to_powerup[Secondary_weapon];
	int sub = 0;
	switch (drop_id) {
	case 10:
	case 18:
	case 38:
	case 40:
	case 43:
		// The next powerup id is the pack of four. With 6 aboard the pack goes and 2 remain; with
		// 2 aboard a single goes and 1 remains.
		if (p.secondary_ammo[Secondary_weapon] > 3) {
			++drop_id;
			sub = 4;
		} else
			sub = 1;
		break;
	case 20:
	case 21:
	case 45:
		sub = 1;
		break;
	case 17:
	case 42:
		// These two come only as packs of four, so a smaller stock is refused before any sound or
		// object.
		if (p.secondary_ammo[Secondary_weapon] < 4) {
			HUD_init_message(HUD_MSG_GENERAL, "You need at least 4 to drop!");
			return;
		}
		sub = 4;
		break;
	default:
		break;
	}
	HUD_init_message(HUD_MSG_GENERAL, "%s dropped!", secondary_name(Secondary_weapon));
	digi_play_sample(SOUND_DROP_WEAPON, F1_0);
	const int seed = d_rand();
	const int objnum = spit_powerup(ConsoleObject, drop_id, seed);
	if (objnum < 0)
		return;
	if (multiplayer())
		multi_send_drop_weapon(objnum, seed);
	// Deducted only after the object exists. When the last one leaves, the ownership flag goes too
	// and a replacement is sought.
	p.secondary_ammo[Secondary_weapon] = static_cast<uint16_t>(p.secondary_ammo[Secondary_weapon] - sub);
	if (p.secondary_ammo[Secondary_weapon] == 0) {
		p.secondary_weapons &= static_cast<uint16_t>(~HAS_SECONDARY_FLAG(Secondary_weapon));
		auto_select_weapon(1);
	}
}

void init_smega_detonates()
{
	for (fix64 &t : Smega_detonate_times)
		t = 0;
}

void init_seismic_disturbances()
{
	Seismic_disturbance_start_time = 0;
	Seismic_disturbance_end_time = 0;
}

int on_seismic_level()
{
	return Seismic_level;
}

// Registers a detonation: places older than two seconds are freed, then the first free one takes
// the current time. With all four still running, a further detonation adds no shaking.
void smega_rock_stuff()
{
	for (fix64 &t : Smega_detonate_times)
		if (t + SMEGA_SHAKE_TIME < GameTime64)
			t = 0;
	for (fix64 &t : Smega_detonate_times)
		if (t == 0) {
			t = GameTime64;
			return;
		}
}

static void shake(object &o, fix rx, fix rz, int scale_num, int scale_den)
{
	o.mtype.phys_info.rotvel.x += rx * scale_num / scale_den;
	o.mtype.phys_info.rotvel.z += rz * scale_num / scale_den;
}

static void rock_the_mine_frame()
{
	for (fix64 &t : Smega_detonate_times) {
		if (t == 0)
			continue;
		// The loop is started once for all running tremors; do_seismic_stuff stops it and clears
		// the flag when the last has ended.
		if (!Seismic_sound_playing) {
			digi_play_sample_looping(SEISMIC_SOUND, F1_0, -1, -1);
			Seismic_sound_playing = 1;
			Next_seismic_sound_time = GameTime64 + d_rand() / 2;
		}
		const fix64 delta = GameTime64 - t;
		if (delta >= SMEGA_SHAKE_TIME) {
			t = 0;
			shaker_shake = 0;
			continue;
		}
		const fix64 left = t + SMEGA_SHAKE_TIME - GameTime64;
		// Eighths of a second left, from 16 at the start down to 1: with 1.5 seconds left it is
		// 12. The sound fades with it, while the turning grows, since its factor 22 - fc rises
		// from 6 to 21.
		int fc = static_cast<int>(left * 8 / F1_0);
		if (fc < 1)
			fc = 1;
		Seismic_tremor_volume += fc;
		if (d_tick_step) {
			const fix rx = (d_rand() - 16384) * (22 - fc) / 32;
			const fix rz = (d_rand() - 16384) * (22 - fc) / 32;
			const int cam = Players[Player_num].sub_camera;
			if (cam < MAX_OBJECTS && Objects[cam].type != OBJ_NONE)
				shake(Objects[cam], rx, rz, 1, 2);
			if (Buddy_objnum >= 0 && Buddy_objnum < MAX_OBJECTS && Objects[Buddy_objnum].type == OBJ_ROBOT)
				shake(Objects[Buddy_objnum], rx, rz, 4, 1);
			Seismic_tremor_magnitude += rx;
		}
		shaker_shake = 1;
	}
}

// The level quake: nothing sets its frequency, so it never starts.
static void seismic_disturbance_frame()
{
	if (Level_shake_frequency == 0)
		return;
}

void do_seismic_stuff()
{
	// The previous frame's volume is kept to notice the change to silence. Both totals must be
	// zeroed first, because rock_the_mine_frame adds to them for each detonation.
	const int stv_save = Seismic_tremor_volume;
	Seismic_tremor_magnitude = 0;
	Seismic_tremor_volume = 0;
	rock_the_mine_frame();
	seismic_disturbance_frame();
	if (stv_save != 0 && Seismic_tremor_volume == 0) {
		digi_stop_looping_sound();
		Seismic_sound_playing = 0;
	}
	if (GameTime64 > Next_seismic_sound_time && Seismic_tremor_volume) {
		// One fresh tremor gives 16 * 2048 = 32768, half volume; two reach full volume and more is
		// capped. The next change waits at least 8192, an eighth of a second.
		fix volume = Seismic_tremor_volume * 2048;
		if (volume > F1_0)
			volume = F1_0;
		digi_change_looping_volume(volume);
		Next_seismic_sound_time = GameTime64 + d_rand() / 4 + 8192;
	}
}

void process_super_mines_frame()
{
	// After a pass that found no mine, only every eighth object is looked at, the start moving
	// with the tick: at tick 13 it is 5, then 13, 21 and so on. One mine found brings back the
	// full scan.
	const int start = Super_mines_yes ? 0 : d_tick_count % 8;
	const int step = Super_mines_yes ? 1 : 8;
	Super_mines_yes = 0;
	for (int i = start; i <= Highest_object_index; i += step) {
		object &mine = Objects[i];
		if (mine.type != OBJ_WEAPON || mine.id != SUPERPROX_ID)
			continue;
		Super_mines_yes = 1;
		// A mine stays unarmed for the first two seconds of its life, which gives its owner time
		// to get away.
		if (mine.lifeleft + 2 * F1_0 >= Weapon_info[SUPERPROX_ID].lifetime)
			continue;
		const int parent_num = mine.ctype.laser_info.parent_num;
		for (int j = 0; j <= Highest_object_index; ++j) {
			const object &o = Objects[j];
			if ((o.type != OBJ_PLAYER && o.type != OBJ_ROBOT) || j == parent_num)
				continue;
			// Measured to the object's surface: centres 23 units apart with a size of 4 give 19,
			// which is within the 20 allowed.
			const fix dist = vm_vec_dist_quick(o.pos, mine.pos) - o.size;
			if (dist > 20 * F1_0)
				continue;
			if (o.segnum == mine.segnum) {
				// The smallest remaining life lets the normal expiry of the object set the mine
				// off, so nothing is detonated inside this loop.
				mine.lifeleft = 1;
				continue;
			}
			// The ray test is costly, so a pair in different segments gets it on one tick in four,
			// with i + j spreading the pairs over the ticks.
			if (((i + j) ^ d_tick_count) & 3)
				continue;
			fvi_query fq{&mine.pos, &o.pos, mine.segnum, 0, static_cast<int16_t>(i), nullptr, 0};
			fvi_info hit{};
			// A wall between the two keeps the mine quiet; any other result counts as a clear
			// path.
			if (find_vector_intersection(&fq, &hit) != HIT_WALL)
				mine.lifeleft = 1;
		}
	}
}
