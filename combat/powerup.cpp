/*
 * Animates powerups, gives a ship what it gains by touching one, and drops powerups and robots
 * into the mine. do_powerup screens the touch, apply_powerup chooses the effect by id, and the
 * result says whether the powerup is used up; a cannon may also be taken in part. Drops pass
 * through the contents fields of the dropping object: call_object_create_egg fills them,
 * object_create_egg reads them and drop_powerup makes the objects. In multiplayer the new object
 * numbers gather in Net_create_objnums, and a full list stops further powerups until
 * Net_create_loc is reset.
 */
#include "combat/powerup.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/effects.h"
#include "combat/escort.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/score.h"
#include "combat/view_hooks.h"
#include "combat/weapon.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/text.h"
#include "data/vclip.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "util/error.h"
#include "util/hudmsg.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/scroll_camera.h"
#include "world/segment.h"
#include "world/wall.h"

namespace {

enum : int {
	TXT_EXTRA_LIFE = 10,
	TXT_BLUE_KEY = 12,
	TXT_RED_KEY = 13,
	TXT_YELLOW_KEY = 14,
	TXT_KEY = 16,
	TXT_BOOSTED_TO = 17,
	TXT_ENERGY = 18,
	TXT_SHIELD = 19,
	TXT_LASER = 20,
	TXT_MAXED_OUT = 21,
	TXT_QUAD_LASERS = 22,
	TXT_ALREADY_HAVE = 23,
	TXT_VULCAN_AMMO = 24,
	TXT_VULCAN_ROUNDS = 25,
	TXT_ALREADY_ARE = 26,
	TXT_CLOAKED = 27,
	TXT_CLOAKING_DEVICE = 28,
	TXT_INVULNERABLE = 29,
	TXT_INVULNERABILITY = 30,
};


const char *text(int n)
{
	// An index out of range or an empty entry gives an empty string, so the result can go straight
	// to a %s.
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

// A text-table entry that holds one "%s", filled with arg. Table texts are never used as
// formats: every other directive is shown as it stands.
std::string fill_text(int n, const char *arg)
{
	std::string out;
	bool filled = false;
	for (const char *p = text(n); *p; ++p) {
		// Filled with LASER, the entry "%s 100%% %d" becomes "LASER 100% %d": the first %s is
		// replaced, %% gives one percent sign and %d stays.
		if (p[0] == '%' && p[1] == 's' && !filled) {
			out += arg;
			filled = true;
			++p;
		} else if (p[0] == '%' && p[1] == '%') {
			out += '%';
			++p;
		} else
			out += *p;
	}
	return out;
}

// Rounded to whole units.
int f2ir(fix f)
{
	// Half a unit is added before the shift, so 99.5 shows as 100 and 99.25 as 99.
	return (f + F1_0 / 2) >> 16;
}

bool is_multiplayer()
{
	return Game_mode & GAME_MODE_MULTI_MASK;
}

player &local_player()
{
	return Players[Player_num];
}

void refused_message(const std::string &s)
{
	HUD_init_message(HUD_MSG_REFUSED, "%s", s.c_str());
}

// Owned equipment: refused in multiplayer, energy otherwise.
int already_have(const char *what)
{
	HUD_init_message(HUD_MSG_REFUSED, "%s %s!", text(TXT_ALREADY_HAVE), what);
	return is_multiplayer() ? 0 : pick_up_energy();
}

void play_pickup_sound(int sound)
{
	if (sound < 0)
		return;
	if (is_multiplayer())
		multi_send_play_sound(sound, F1_0);
	digi_play_sample(sound, F1_0);
}

int powerup_sound(int id)
{
	return id >= 0 && id < MAX_POWERUP_TYPES ? Powerup_info[id].hit_sound : -1;
}

// Secondary slot and count of each missile powerup.
struct secondary_pick {
	int id, slot, count;
};
constexpr secondary_pick Secondary_picks[] = {
	{POW_MISSILE_1, 0, 1},         {POW_MISSILE_4, 0, 4},         {POW_PROXIMITY_WEAPON, 2, 4},
	{POW_HOMING_AMMO_1, 1, 1},     {POW_HOMING_AMMO_4, 1, 4},     {POW_SMARTBOMB_WEAPON, 3, 1},
	{POW_MEGA_WEAPON, 4, 1},       {POW_SMISSILE1_1, 5, 1},       {POW_SMISSILE1_4, 5, 4},
	{POW_GUIDED_MISSILE_1, 6, 1},  {POW_GUIDED_MISSILE_4, 6, 4},  {POW_SMART_MINE, 7, 4},
	{POW_MERCURY_MISSILE_1, 8, 1}, {POW_MERCURY_MISSILE_4, 8, 4}, {POW_EARTHSHAKER_MISSILE, 9, 1},
};

// Vulcan or gauss: the weapon, then what its rounds give. used_out: the powerup goes.
int pick_up_cannon(object &obj, int slot, bool &partial)
{
	int used = pick_up_primary(slot);
	// In multiplayer a weapon already owned leaves a clip's worth behind for the others.
	int ammo = obj.ctype.powerup_info.count;
	// An owned cannon holding VULCAN_AMMO_AMOUNT + 100 offers 100 here; one holding no more than
	// VULCAN_AMMO_AMOUNT offers none.
	if (!used && is_multiplayer())
		ammo -= VULCAN_AMMO_AMOUNT;
	if (ammo >= 1) {
		const int taken = pick_up_ammo(0, VULCAN_INDEX, ammo);
		obj.ctype.powerup_info.count -= taken;
		// When the weapon itself was refused but rounds were taken, partial tells do_powerup to
		// play the ammo sound, and the powerup is used up once its count reaches 0.
		if (!used && taken) {
			powerup_basic(7, 14, 21, 0, "%s!", text(TXT_VULCAN_AMMO));
			partial = true;
			used = obj.ctype.powerup_info.count == 0;
		}
	}
	return used;
}

int pick_up_key(int id)
{
	static constexpr struct {
		int id;
		uint32_t flag;
		int name, r, g, b;
	} keys[] = {{POW_KEY_BLUE, PLAYER_FLAGS_BLUE_KEY, TXT_BLUE_KEY, 0, 0, 15},
	            {POW_KEY_RED, PLAYER_FLAGS_RED_KEY, TXT_RED_KEY, 15, 0, 0},
	            {POW_KEY_GOLD, PLAYER_FLAGS_GOLD_KEY, TXT_YELLOW_KEY, 15, 15, 7}};
	for (const auto &k : keys) {
		if (k.id != id)
			continue;
		if (local_player().flags & k.flag)
			return 0;
		// Played here because the 0 returned in multiplayer keeps do_powerup from playing it.
		play_pickup_sound(powerup_sound(id));
		local_player().flags |= k.flag;
		powerup_basic(k.r, k.g, k.b, 0, "%s %s", text(k.name), text(TXT_KEY));
		invalidate_escort_goal();
		// In multiplayer the key stays for the others.
		return !is_multiplayer();
	}
	return 0;
}

// Equipment that is a player flag: already owned, or taken with its flash and text.
int pick_up_flag_item(uint32_t flag, const char *name, int r, int g, int b, const char *got, bool sound, int id)
{
	if (local_player().flags & flag)
		return already_have(name);
	local_player().flags |= flag;
	if (sound)
		play_pickup_sound(powerup_sound(id));
	powerup_basic(r, g, b, 0, "%s", got);
	return 1;
}

int pick_up_laser()
{
	player &plr = local_player();
	if (plr.laser_level >= MAX_LASER_LEVEL_NORMAL) {
		refused_message(fill_text(TXT_MAXED_OUT, text(TXT_LASER)));
		return is_multiplayer() ? 0 : pick_up_energy();
	}
	++plr.laser_level;
	// laser_level counts from 0 while the message counts from 1: a rise from 0 to 1 shows as level
	// 2.
	powerup_basic(10, 0, 10, 0, "%s %s %d", text(TXT_LASER), text(TXT_BOOSTED_TO), plr.laser_level + 1);
	to_view::update_laser_weapon_info();
	pick_up_primary(LASER_INDEX);
	return 1;
}

int pick_up_super_laser()
{
	player &plr = local_player();
	const int limit = Netgame.first_game_weapons && is_multiplayer() ? MAX_LASER_LEVEL_NORMAL : MAX_LASER_LEVEL;
	if (plr.laser_level >= limit) {
		plr.laser_level = static_cast<uint8_t>(limit);
		HUD_init_message(HUD_MSG_REFUSED, "SUPER LASER MAXED OUT!");
		return is_multiplayer() ? 0 : pick_up_energy();
	}
	// The remaining normal levels are skipped: a ship at level 0 goes straight to
	// MAX_LASER_LEVEL_NORMAL + 1.
	if (plr.laser_level < MAX_LASER_LEVEL_NORMAL)
		plr.laser_level = MAX_LASER_LEVEL_NORMAL;
	++plr.laser_level;
	powerup_basic(10, 0, 10, 0, "Super Boost to Laser level %d", plr.laser_level + 1);
	to_view::update_laser_weapon_info();
	if (Primary_weapon != LASER_INDEX)
		check_to_use_primary(SUPER_LASER_INDEX);
	return 1;
}

// Another live ship of the game is nearer to the powerup than the local one.
bool nearer_player(const object &obj)
{
	const fix mine = vm_vec_dist(ConsoleObject->pos, obj.pos);
	for (int i = 0; i < N_players && i < MAX_PLAYERS; ++i) {
		if (i == Player_num || Players[i].connection_state != CONNECT_PLAYING)
			continue;
		const int s = Players[i].ship_object;
		if (s < 0 || s > Highest_object_index)
			continue;
		const object &ship = Objects[s];
		if (ship.type == OBJ_GHOST || Players[i].spectator_flags & PLAYER_FLAGS_SPECTATING || ship.shields < 0)
			continue;
		if (vm_vec_dist(ship.pos, obj.pos) < mine)
			return true;
	}
	return false;
}

// Returns nonzero when the powerup is used up and must go, 0 when it stays in the mine. partial is
// left alone except by the cannons, which may take rounds and leave the rest.
int apply_powerup(object &obj, bool &partial)
{
	player &plr = local_player();
	// With Instagib on in multiplayer three powerups stand for others: the laser gives one missile
	// of secondary slot 0, the quad lasers act as a gauss cannon and the super laser as an ammo
	// rack.
	const bool instagib = is_multiplayer() && Netgame.Instagib;
	switch (obj.id) {
	case POW_EXTRA_LIFE:
		++plr.lives;
		powerup_basic(15, 15, 15, 0, "%s", text(TXT_EXTRA_LIFE));
		return 1;
	case POW_ENERGY:
		return pick_up_energy();
	case POW_SHIELD_BOOST:
		if (plr.shields >= MAX_SHIELDS) {
			refused_message(fill_text(TXT_MAXED_OUT, text(TXT_SHIELD)));
			return 0;
		}
		// At difficulty 0 this is 18 * 3 / 2 = 27 units, at 1 it is 15 and at 4 it is 6, cut off
		// at MAX_SHIELDS.
		plr.shields = std::min(plr.shields + (18 * F1_0 - 3 * F1_0 * Difficulty_level) * (Difficulty_level ? 2 : 3) / 2,
		                       MAX_SHIELDS);
		ConsoleObject->shields = plr.shields;
		powerup_basic(0, 0, 15, 0, "%s %s %d", text(TXT_SHIELD), text(TXT_BOOSTED_TO), f2ir(plr.shields));
		return 1;
	case POW_LASER:
		if (instagib)
			return pick_up_secondary(0, 1);
		return pick_up_laser();
	case POW_KEY_BLUE:
	case POW_KEY_RED:
	case POW_KEY_GOLD:
		return pick_up_key(obj.id);
	case POW_HOARD_ORB:
		if (!(Game_mode & GAME_MODE_HOARD) || plr.secondary_ammo[PROXIMITY_INDEX] >= MAX_ORBS)
			return 0;
		++plr.secondary_ammo[PROXIMITY_INDEX];
		plr.flags |= PLAYER_FLAGS_FLAG;
		powerup_basic(15, 0, 15, 0, "Orb!!!");
		multi_send_got_orb(static_cast<char>(Player_num));
		return 1;
	case POW_QUAD_FIRE:
		if (instagib)
			return pick_up_cannon(obj, GAUSS_INDEX, partial);
		if (plr.flags & PLAYER_FLAGS_QUAD_LASERS)
			return already_have(text(TXT_QUAD_LASERS));
		plr.flags |= PLAYER_FLAGS_QUAD_LASERS;
		powerup_basic(15, 15, 7, 0, "%s!", text(TXT_QUAD_LASERS));
		to_view::update_laser_weapon_info();
		return 1;
	case POW_VULCAN_WEAPON:
		return pick_up_cannon(obj, VULCAN_INDEX, partial);
	case POW_GAUSS_WEAPON:
		return pick_up_cannon(obj, GAUSS_INDEX, partial);
	case POW_SPREADFIRE_WEAPON:
	case POW_PLASMA_WEAPON:
	case POW_FUSION_WEAPON:
	case POW_HELIX_WEAPON:
	case POW_PHOENIX_WEAPON:
	case POW_OMEGA_WEAPON: {
		static constexpr int slots[][2] = {{POW_SPREADFIRE_WEAPON, 2}, {POW_PLASMA_WEAPON, 3}, {POW_FUSION_WEAPON, 4},
		                                   {POW_HELIX_WEAPON, 7},      {POW_PHOENIX_WEAPON, 8}, {POW_OMEGA_WEAPON, 9}};
		// Each case label above needs a row in slots: without one find_if returns the end of the
		// table and [0][1] reads beyond it.
		const int slot = std::find_if(std::begin(slots), std::end(slots), [&](const int *s) { return s[0] == obj.id; })[0][1];
		if (pick_up_primary(slot)) {
			// Only a newly taken weapon sets the charge, from what the powerup held; the clamp
			// keeps it between 0 and MAX_OMEGA_CHARGE.
			if (obj.id == POW_OMEGA_WEAPON)
				Omega_charge = std::clamp<fix>(obj.ctype.powerup_info.count, 0, MAX_OMEGA_CHARGE);
			return 1;
		}
		return is_multiplayer() ? 0 : pick_up_energy();
	}
	case POW_VULCAN_AMMO:
		return pick_up_vulcan_ammo();
	case POW_CLOAK:
		// A second cloak is refused outright, not traded for energy as owned equipment is; the
		// invulnerability case does the same.
		if (plr.flags & PLAYER_FLAGS_CLOAKED) {
			HUD_init_message(HUD_MSG_REFUSED, "%s %s!", text(TXT_ALREADY_ARE), text(TXT_CLOAKED));
			return 0;
		}
		plr.cloak_start_time = GameTime64;
		plr.flags |= PLAYER_FLAGS_CLOAKED;
		ai_do_cloak_stuff();
		if (is_multiplayer())
			multi_send_cloak();
		powerup_basic(-10, -10, -10, 0, "%s!", text(TXT_CLOAKING_DEVICE));
		return 1;
	case POW_INVULNERABILITY:
		if (plr.flags & PLAYER_FLAGS_INVULNERABLE) {
			HUD_init_message(HUD_MSG_REFUSED, "%s %s!", text(TXT_ALREADY_ARE), text(TXT_INVULNERABLE));
			return 0;
		}
		plr.invulnerable_start_time = GameTime64;
		plr.flags |= PLAYER_FLAGS_INVULNERABLE;
		powerup_basic(7, 14, 21, 0, "%s!", text(TXT_INVULNERABILITY));
		return 1;
	case POW_SUPER_LASER:
		if (instagib)
			return pick_up_flag_item(PLAYER_FLAGS_AMMO_RACK, "the Ammo rack", 15, 0, 15, "AMMO RACK!", true, POW_AMMO_RACK);
		return pick_up_super_laser();
	case POW_FULL_MAP:
		return pick_up_flag_item(PLAYER_FLAGS_MAP_ALL, "the FULL MAP", 15, 0, 15, "FULL MAP!", false, obj.id);
	case POW_CONVERTER:
		return pick_up_flag_item(PLAYER_FLAGS_CONVERTER, "the Converter", 15, 0, 15, "Energy -> shield converter!", false,
		                         obj.id);
	case POW_AMMO_RACK:
		return pick_up_flag_item(PLAYER_FLAGS_AMMO_RACK, "the Ammo rack", 15, 0, 15, "AMMO RACK!", true, obj.id);
	case POW_AFTERBURNER:
		// Tested here as well as in pick_up_flag_item, because the charge below may be refilled
		// only by a first afterburner.
		if (plr.flags & PLAYER_FLAGS_AFTERBURNER)
			return already_have("the Afterburner");
		pick_up_flag_item(PLAYER_FLAGS_AFTERBURNER, "the Afterburner", 15, 15, 15, "AFTERBURNER!", true, obj.id);
		Afterburner_charge = F1_0;
		return 1;
	case POW_HEADLIGHT: {
		if (plr.flags & PLAYER_FLAGS_HEADLIGHT)
			return already_have("the Headlight boost");
		plr.flags |= PLAYER_FLAGS_HEADLIGHT;
		play_pickup_sound(powerup_sound(obj.id));
		const bool on = PlayerCfg.HeadlightOnPickup;
		HUD_init_message(HUD_MSG_GENERAL, "HEADLIGHT BOOST! (Headlight is %s)", on ? "ON" : "OFF");
		if (on)
			plr.flags |= PLAYER_FLAGS_HEADLIGHT_ON;
		if (is_multiplayer())
			multi_send_flags(static_cast<char>(Player_num));
		return 1;
	}
	default:
		for (const secondary_pick &s : Secondary_picks)
			if (s.id == obj.id)
				return pick_up_secondary(s.slot, s.count);
		return 0;
	}
}

} // namespace

void do_powerup_frame(object *obj)
{
	call_trace("do_powerup_frame %d\n", objnum_of(obj));
	vclip_info &vci = obj->rtype.vclip_info;
	// Adds 0 to 3 sixteenths to the clock by object number, so powerups of the same clip drift out
	// of step; object 6 runs 2/16 faster.
	const fix fudge = static_cast<fix>(static_cast<int64_t>(FrameTime) * (objnum_of(obj) & 3) / 16);
	vci.frametime -= FrameTime + fudge;
	if (vci.vclip_num >= 0 && vci.vclip_num < VCLIP_MAXNUM) {
		const vclip &vc = Vclip[vci.vclip_num];
		const int n = std::clamp(vc.num_frames, 0, VCLIP_MAX_FRAMES);
		// A clip without a frame time would keep the loop below from ending.
		if (n > 0 && vc.frame_time > 0) {
			int frame = vci.framenum < n ? vci.framenum : 0;
			const bool backwards = objnum_of(obj) & 1;
			// A long frame may pass several clip frames: from -0.25 with a frame time of 0.1 the
			// loop steps three times and ends at 0.05.
			while (vci.frametime < 0) {
				vci.frametime += vc.frame_time;
				frame = backwards ? (frame == 0 ? n - 1 : frame - 1) : (frame + 1 == n ? 0 : frame + 1);
			}
			vci.framenum = static_cast<uint8_t>(frame);
		} else if (vci.frametime < 0)
			vci.frametime = 0;
	}
	if (obj->lifeleft <= 0) {
		object_create_explosion(obj->segnum, obj->pos, F1_0 * 7 / 2, VCLIP_POWERUP_DISAPPEARANCE);
		if (Vclip[VCLIP_POWERUP_DISAPPEARANCE].sound_num > -1)
			digi_link_sound_to_object(Vclip[VCLIP_POWERUP_DISAPPEARANCE].sound_num, objnum_of(obj), 0, F1_0);
	}
}

// Ends a successful pick-up: the text is cut to HUD_MESSAGE_LENGTH, the screen flashes by the
// three amounts and the score is added. Bit 0 of skarned_bits turns the flash amounts to 0.
void powerup_basic(int redadd, int greenadd, int blueadd, int score, const char *format, ...)
{
	char buf[HUD_MESSAGE_LENGTH + 1];
	va_list args;
	va_start(args, format);
	std::vsnprintf(buf, sizeof buf, format, args);
	va_end(args);
	if (local_player().skarned_bits & 1)
		PALETTE_FLASH_ADD(0, 0, 0);
	else
		PALETTE_FLASH_ADD(redadd, greenadd, blueadd);
	HUD_init_message(HUD_MSG_GENERAL, "%s", buf);
	add_points_to_score(score);
}

int pick_up_energy()
{
	player &plr = local_player();
	if (plr.energy >= MAX_ENERGY) {
		refused_message(fill_text(TXT_MAXED_OUT, text(TXT_ENERGY)));
		return 0;
	}
	// The same amounts as a shield boost: 27 units at difficulty 0, then 15, 12, 9 and 6.
	// Difficulty 0 adds half of its 18 as a bonus.
	fix boost = 18 * F1_0 - 3 * F1_0 * Difficulty_level;
	if (Difficulty_level == 0)
		boost += boost / 2;
	plr.energy = std::min(plr.energy + boost, MAX_ENERGY);
	powerup_basic(15, 15, 7, 0, "%s %s %d", text(TXT_ENERGY), text(TXT_BOOSTED_TO), f2ir(plr.energy));
	return 1;
}

int pick_up_vulcan_ammo()
{
	// The selection is put back at the end, so ammo alone does not switch weapons, whatever
	// pick_up_ammo does.
	const int pwsave = Primary_weapon;
	int used = 0;
	if (pick_up_ammo(0, VULCAN_INDEX, VULCAN_AMMO_AMOUNT)) {
		powerup_basic(7, 14, 21, 0, "%s!", text(TXT_VULCAN_AMMO));
		used = 1;
	} else {
		// Rounds are shown at 835939 / 65536, about 12.76, for each unit of the count: 100 units
		// read as 1275. The product needs 64 bits from 2569 units on.
		const int max = Primary_ammo_max[VULCAN_INDEX] * (local_player().flags & PLAYER_FLAGS_AMMO_RACK ? 2 : 1);
		HUD_init_message(HUD_MSG_REFUSED, "%s %d %s!", text(TXT_ALREADY_HAVE),
		                 static_cast<int>(static_cast<int64_t>(max) * 835939 / 65536), text(TXT_VULCAN_ROUNDS));
	}
	Primary_weapon = pwsave;
	return used;
}

// Returns whether the powerup is used up. A partly emptied cannon gives 0, but its sound is still
// played and the escort code is still told of it.
int do_powerup(object *obj)
{
	if (objnum_of(obj) == master_cam_objnum || Player_is_dead || ConsoleObject->type == OBJ_GHOST ||
	    local_player().spectator_flags & PLAYER_FLAGS_SPECTATING)
		return 0;
	const powerup_info &pi = obj->ctype.powerup_info;
	// A powerup spat out by a player cannot be picked up for just under 2.0 of game time (0x1ffff
	// is one short of 2.0), or the ship could take it straight back.
	if (pi.flags & PF_SPAT_BY_PLAYER && pi.creation_time > 0 && GameTime64 <= pi.creation_time + 0x1ffff)
		return 0;
	// Left to the nearer ship, so that two ships touching it at once do not both take it; Instagib
	// games skip this test.
	if (is_multiplayer() && !Netgame.Instagib && nearer_player(*obj))
		return 0;
	bool partial = false;
	const int used = apply_powerup(*obj, partial);
	if (used || partial) {
		const int sound = powerup_sound(partial && !used ? int{POW_VULCAN_AMMO} : int{obj->id});
		play_pickup_sound(sound);
		detect_escort_goal_accomplished(objnum_of(obj));
	}
	return used;
}

// Drops.

int object_create_egg(object *objp)
{
	// In single player an energy or shield drop is withheld about half the time while the player
	// has 100 or more of the same.
	if (!is_multiplayer() && objp->type != OBJ_PLAYER && objp->contains_type == OBJ_POWERUP) {
		const bool energy = objp->contains_id == POW_ENERGY && local_player().energy >= 100 * F1_0;
		const bool shield = objp->contains_id == POW_SHIELD_BOOST && local_player().shields >= 100 * F1_0;
		if ((energy || shield) && d_rand() > 16384)
			return -1;
	}
	vms_vector vel = objp->movement_type == MT_PHYSICS ? objp->mtype.phys_info.velocity : vms_vector{0, 0, 0};
	const int rval = drop_powerup(objp->contains_type, objp->contains_id, objp->contains_count, vel, objp->pos, objp->segnum);
	if (rval >= 0 && objp->contains_type == OBJ_POWERUP) {
		object &egg = Objects[rval];
		if (objp == ConsoleObject)
			egg.flags |= OF_PLAYER_DROPPED;
		if (objp->type == OBJ_ROBOT) {
			if (egg.id == POW_VULCAN_WEAPON || egg.id == POW_GAUSS_WEAPON)
				egg.ctype.powerup_info.count = VULCAN_WEAPON_AMMO_AMOUNT;
			else if (egg.id == POW_OMEGA_WEAPON)
				egg.ctype.powerup_info.count = MAX_OMEGA_CHARGE;
		}
	}
	return rval;
}

// Fills the contents fields and drops them at once. A count below 1 empties the fields and drops
// nothing; a count of 200 becomes 127, the most an int8_t holds.
int call_object_create_egg(object *objp, int count, int type, int id)
{
	if (count < 1) {
		objp->contains_count = 0;
		objp->contains_type = -1;
		objp->contains_id = -1;
		return -1;
	}
	objp->contains_count = static_cast<int8_t>(std::min(count, 127));
	objp->contains_type = static_cast<int8_t>(type);
	objp->contains_id = static_cast<int8_t>(id);
	return object_create_egg(objp);
}

static int drop_one_powerup(int id, const vms_vector &init_vel, const vms_vector &pos, int segnum)
{
	const bool multi = is_multiplayer();
	const fix old_mag = vm_vec_mag(init_vel);
	const int spread = multi && !(Game_mode & GAME_MODE_ROBOTS) ? 4 : 2;
	if (multi && !(Game_mode & GAME_MODE_ROBOTS) && id == POW_EXTRA_LIFE)
		id = POW_INVULNERABILITY;
	vms_vector new_velocity = init_vel;
	// d_rand gives 0 to 32767, so the factor runs from -1/4 to nearly 1/4 of scale * spread. From
	// rest with spread 2 that is up to 16 units a second per axis, with spread 4 up to 32. The
	// products can pass 32 bits.
	const int64_t scale = static_cast<int64_t>(old_mag) + 32 * F1_0;
	new_velocity.x += static_cast<fix>(scale * spread * (d_rand() - 16384) / 65536);
	new_velocity.y += static_cast<fix>(scale * spread * (d_rand() - 16384) / 65536);
	new_velocity.z += static_cast<fix>(scale * spread * (d_rand() - 16384) / 65536);
	if (multi) {
		if (id >= POW_KEY_BLUE && id <= POW_KEY_GOLD)
			new_velocity = {0, 0, 0};
		// A full list refuses the powerup, since one that is not listed could not be announced
		// from it to the other players.
		if (Net_create_loc >= MAX_NET_CREATE_OBJECTS || ((Game_mode & GAME_MODE_NETWORK) && Network_status == NETSTAT_ENDLEVEL))
			return -1;
	}
	if (id < 0 || id >= MAX_POWERUP_TYPES)
		return -1;
	const int objnum = obj_create(OBJ_POWERUP, static_cast<uint8_t>(id), segnum, pos, nullptr, Powerup_info[id].size,
	                              CT_POWERUP, MT_PHYSICS, RT_POWERUP);
	if (objnum < 0)
		return -1;
	if (multi)
		Net_create_objnums[Net_create_loc++] = objnum;
	object &obj = Objects[objnum];
	physics_info &pi = obj.mtype.phys_info;
	pi.velocity = new_velocity;
	pi.drag = 512;
	pi.mass = F1_0;
	pi.flags = PF_BOUNCE;
	const int v = Powerup_info[id].vclip_num;
	obj.rtype.vclip_info.vclip_num = v;
	obj.rtype.vclip_info.frametime = v >= 0 && v < VCLIP_MAXNUM ? Vclip[v].frame_time : 0;
	obj.rtype.vclip_info.framenum = 0;
	// Clears the count too, so a caller that wants ammunition or charge in the powerup sets it
	// after the drop, as object_create_egg does for robots.
	obj.ctype.powerup_info = {};
	if (id == POW_ENERGY || id == POW_SHIELD_BOOST || id == POW_MISSILE_1 || id == POW_MISSILE_4) {
		// d_rand adds up to half a unit, so the life is 3.0 to 3.5 times 64, or 192 to 224
		// seconds, and half that in multiplayer.
		obj.lifeleft = static_cast<fix>((3 * F1_0 + static_cast<int64_t>(d_rand())) * 64);
		if (multi)
			obj.lifeleft /= 2;
	}
	return objnum;
}

static int drop_one_robot(int id, const vms_vector &init_vel, const vms_vector &pos, int segnum)
{
	vms_vector dir = init_vel;
	const fix old_mag = vm_vec_mag(init_vel);
	vm_vec_normalize(dir);
	// Each axis is pushed by up to half a unit and the result normalised again, so just the
	// direction is random; the speed is twice the dropper's plus 64: 84 for one moving at 10.
	dir.x += (d_rand() - 16384) * 2;
	dir.y += (d_rand() - 16384) * 2;
	dir.z += (d_rand() - 16384) * 2;
	vm_vec_normalize(dir);
	vm_vec_scale(dir, 2 * old_mag + 64 * F1_0);
	const robot_info &ri = Robot_info[id];
	const int model = ri.model_num;
	const fix size = model >= 0 && model < MAX_POLYGON_MODELS ? Polygon_models[model].rad : F1_0;
	const int objnum = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), segnum, pos, nullptr, size, CT_AI, MT_PHYSICS,
	                              RT_POLYOBJ);
	if (objnum < 0)
		return -1;
	if (is_multiplayer() && Net_create_loc < MAX_NET_CREATE_OBJECTS)
		Net_create_objnums[Net_create_loc++] = objnum;
	object &obj = Objects[objnum];
	obj.rtype.pobj_info.model_num = model;
	obj.rtype.pobj_info.subobj_flags = 0;
	physics_info &pi = obj.mtype.phys_info;
	pi.velocity = dir;
	pi.mass = ri.mass;
	pi.drag = ri.drag;
	pi.flags |= PF_LEVELLING;
	obj.shields = ri.strength;
	ai_static &ai = obj.ctype.ai_info;
	ai.behavior = 129;
	ai.current_state = ai.goal_state = 3;
	ai.remote_owner = -1;
	// The slot's local AI record starts clean, not as its last occupant left it.
	Ai_local_info[objnum] = {};
	Ai_local_info[objnum].player_awareness_type = AWARENESS_WEAPON_ROBOT;
	Ai_local_info[objnum].player_awareness_time = 3 * F1_0;
	return objnum;
}

// Returns the last object made, or -1. Failures are passed over, except that a full network list
// ends a powerup drop with -1 even if earlier ones were made.
int drop_powerup(int type, int id, int num, const vms_vector &init_vel, const vms_vector &pos, int segnum)
{
	int objnum = -1;
	switch (type) {
	case OBJ_POWERUP:
		for (int count = 0; count < num; ++count) {
			const int o = drop_one_powerup(id, init_vel, pos, segnum);
			if (o == -1 && is_multiplayer() && Net_create_loc >= MAX_NET_CREATE_OBJECTS)
				return -1;
			if (o >= 0)
				objnum = o;
		}
		break;
	case OBJ_ROBOT:
		if (id < 0 || id >= N_robot_types || id >= MAX_ROBOT_TYPES)
			return -1;
		for (int count = 0; count < num; ++count) {
			const int o = drop_one_robot(id, init_vel, pos, segnum);
			if (o >= 0)
				objnum = o;
		}
		if (d_rand() > 16384)
			drop_powerup(OBJ_POWERUP, POW_SHIELD_BOOST, 1, init_vel, pos, segnum);
		break;
	default:
		// The type is looked at before the count, so an object whose contents type is -1 must not
		// reach this, even with nothing to drop.
		Error("Error: Illegal type (%i) in object spawning.\n", type);
	}
	return objnum;
}

int segment_contains_object(int obj_type, int obj_id, int segnum)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return 0;
	// The step limit ends the walk should the list be linked into a loop.
	for (int o = Segments[segnum].objects, steps = 0; o != -1 && steps < MAX_OBJECTS; o = Objects[o].next, ++steps)
		if (Objects[o].type == obj_type && Objects[o].id == obj_id)
			return 1;
	return 0;
}

// Depth counts the starting segment: 3 covers it and what lies up to two sides away, at most 1 + 6
// + 36 = 43 visits. Segments may be visited twice, and walls between them are not looked at.
static int object_nearby_aux(int segnum, int object_type, int object_id, int depth)
{
	if (depth == 0 || segnum < 0 || segnum > Highest_segment_index)
		return 0;
	if (segment_contains_object(object_type, object_id, segnum))
		return 1;
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
		const int seg2 = Segments[segnum].children[i];
		if (seg2 >= 0 && object_nearby_aux(seg2, object_type, object_id, depth - 1))
			return 1;
	}
	return 0;
}

int weapon_nearby(const object *objp, int weapon_id)
{
	return object_nearby_aux(objp->segnum, OBJ_POWERUP, weapon_id, 3);
}

// Rewrites the contents of an object about to drop them, so that the player is less often given
// what is already owned or lying near. A count of 0 drops nothing; the steps run in order, the
// later ones acting on the replaced id.
void maybe_replace_powerup_with_energy(object *del_obj)
{
	if (del_obj->contains_type != OBJ_POWERUP)
		return;
	const player &plr = local_player();
	if (del_obj->contains_id == POW_CLOAK) {
		if (weapon_nearby(del_obj, del_obj->contains_id))
			del_obj->contains_count = 0;
		return;
	}
	int weapon_index = -1;
	switch (del_obj->contains_id) {
	case POW_VULCAN_WEAPON:
		weapon_index = 1;
		break;
	case POW_GAUSS_WEAPON:
		weapon_index = 6;
		break;
	case POW_SPREADFIRE_WEAPON:
		weapon_index = 2;
		break;
	case POW_PLASMA_WEAPON:
		weapon_index = 3;
		break;
	case POW_FUSION_WEAPON:
		weapon_index = 4;
		break;
	case POW_HELIX_WEAPON:
		weapon_index = 7;
		break;
	case POW_PHOENIX_WEAPON:
		weapon_index = 8;
		break;
	case POW_OMEGA_WEAPON:
		weapon_index = 9;
		break;
	}
	const int id = del_obj->contains_id;
	// With vulcan ammo full, neither the two cannons nor the ammo are dropped, and this comes
	// before the ownership test.
	if ((id == POW_VULCAN_WEAPON || id == POW_GAUSS_WEAPON || id == POW_VULCAN_AMMO) &&
	    plr.primary_ammo[1] >= Primary_ammo_max[1]) {
		del_obj->contains_count = 0;
	} else if (weapon_index != -1) {
		if (plr.primary_weapons & (1 << weapon_index) || weapon_nearby(del_obj, id)) {
			if (d_rand() > 16384) {
				del_obj->contains_type = OBJ_POWERUP;
				del_obj->contains_id = static_cast<int8_t>(weapon_index == 1 || weapon_index == 6 ? int{POW_VULCAN_AMMO} : int{POW_ENERGY});
			} else {
				del_obj->contains_type = OBJ_POWERUP;
				del_obj->contains_id = POW_SHIELD_BOOST;
			}
		}
	} else if (id == POW_QUAD_FIRE) {
		if (plr.flags & PLAYER_FLAGS_QUAD_LASERS || weapon_nearby(del_obj, id))
			del_obj->contains_id = static_cast<int8_t>(d_rand() > 16384 ? POW_ENERGY : POW_SHIELD_BOOST);
	}
	// Comes after the swaps, so energy that has just replaced a weapon is withheld too when
	// matcen_creator is -1.
	if (del_obj->matcen_creator == -1 && del_obj->contains_id == POW_ENERGY)
		del_obj->contains_count = 0;
	if (is_multiplayer() && del_obj->contains_id == POW_EXTRA_LIFE)
		del_obj->contains_id = POW_INVULNERABILITY;
}

// A side without a wall gives 0 here, so the caller tests for that itself. A door passes unless it
// is locked, and another wall passes unless it is WALL_CLOSED.
int door_is_openable_by_player(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return 0;
	const wall &w = Walls[wall_num];
	if (w.type == WALL_DOOR)
		return !(w.flags & WALL_DOOR_LOCKED);
	return w.type != WALL_CLOSED;
}

// Searches breadth first through passable sides and returns the first segment reached at
// max_depth, or -1 when the reachable mine is not that deep. Depth 0 gives the start itself.
int pick_connected_segment(const object *objp, int max_depth)
{
	const int start_seg = objp->segnum;
	if (start_seg < 0 || start_seg > Highest_segment_index)
		return -1;
	if (max_depth <= 0)
		return start_seg;
	// A queue that holds the whole mine: each segment is queued at most once.
	std::vector<int16_t> queue(static_cast<std::size_t>(Highest_segment_index) + 1);
	std::vector<uint8_t> visited(queue.size(), 0);
	std::vector<int> depth(queue.size(), 0);
	int side_rand[MAX_SIDES_PER_SEGMENT] = {0, 1, 2, 3, 4, 5};
	for (int i = 0; i < 4; ++i) {
		const int ind1 = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		const int ind2 = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		std::swap(side_rand[ind1], side_rand[ind2]);
	}
	std::size_t head = 0, tail = 0;
	queue[tail++] = static_cast<int16_t>(start_seg);
	visited[static_cast<std::size_t>(start_seg)] = 1;
	while (head < tail) {
		const int segnum = queue[head++];
		if (segnum < 0 || segnum > Highest_segment_index)
			return -1;
		const int ind1 = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		const int ind2 = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		// One more swap and a random first side per segment vary the order, so repeated calls can
		// end in different places.
		std::swap(side_rand[ind1], side_rand[ind2]);
		const int start = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			const int sidenum = side_rand[(start + k) % MAX_SIDES_PER_SEGMENT];
			const segment &seg = Segments[segnum];
			const int child = seg.children[sidenum];
			const bool passable = (seg.sides[sidenum].wall_num == -1 && child >= 0) || door_is_openable_by_player(segnum, sidenum);
			if (!passable || child < 0 || child > Highest_segment_index || visited[static_cast<std::size_t>(child)])
				continue;
			// Marked when queued, not when taken out, or a segment seen from two neighbours could
			// be queued twice and overrun the queue.
			visited[static_cast<std::size_t>(child)] = 1;
			depth[static_cast<std::size_t>(child)] = depth[static_cast<std::size_t>(segnum)] + 1;
			queue[tail++] = static_cast<int16_t>(child);
			if (depth[static_cast<std::size_t>(child)] >= max_depth)
				return child;
		}
	}
	return -1;
}

// A segment with an illusory wall on any side.
static bool has_illusory_wall(int segnum)
{
	for (int s = 0; s < MAX_SIDES_PER_SEGMENT; ++s) {
		const int w = Segments[segnum].sides[s].wall_num;
		if (w >= 0 && w < MAX_WALLS && Walls[w].type == WALL_ILLUSION)
			return true;
	}
	return false;
}

int choose_drop_segment()
{
	d_srand(static_cast<unsigned>(game_clock_now()));
	int cur_drop_depth = 7 + ((d_rand() * 16) >> 15);
	// Depth starts between 7 and 22 and the distance grows with it: 160 at 7, 220 at 10. Each
	// failed try takes one from the depth and 20 from the distance, down to depth 4 and 100.
	fix min_dist = 160 * F1_0 + 20 * F1_0 * (cur_drop_depth - 7);
	const object &me = *ConsoleObject;
	const bool teams = Game_mode & (GAME_MODE_TEAM | GAME_MODE_CAPTURE_FLAG);
	while (cur_drop_depth > 3) {
		int pnum = (d_rand() * std::max(N_players, 1)) >> 15;
		int found = -1;
		// Starts at a random player and goes round once, taking the first playing opponent;
		// without one the local ship is the start of the search.
		for (int count = 0; count < N_players; ++count, pnum = (pnum + 1) % N_players) {
			if (pnum == Player_num || Players[pnum].connection_state != CONNECT_PLAYING)
				continue;
			if (teams && get_team(pnum) == get_team(Player_num))
				continue;
			found = pnum;
			break;
		}
		if (found == -1)
			found = Player_num;
		const int s = Players[found].ship_object;
		const object &from = s >= 0 && s <= Highest_object_index ? Objects[s] : me;
		const int segnum = pick_connected_segment(&from, cur_drop_depth);
		if (segnum != -1 && Segment2s[segnum].special != SEGMENT_IS_CONTROLCEN && !has_illusory_wall(segnum)) {
			vms_vector centre;
			compute_segment_center(centre, &Segments[segnum]);
			const fix dist = find_connected_distance(me.pos, me.segnum, centre, segnum, -1, WID_FLY_FLAG);
			if (dist >= min_dist)
				return segnum;
		}
		--cur_drop_depth;
		min_dist -= 20 * F1_0;
	}
	// Nothing was far enough, so a segment near the local ship will do, without the distance and
	// illusory wall tests; should this fail too, the last line takes a random one unchecked.
	for (int depth = 7; depth > 0; --depth) {
		const int segnum = pick_connected_segment(&me, depth);
		if (segnum != -1 && Segment2s[segnum].special != SEGMENT_IS_CONTROLCEN)
			return segnum;
	}
	return (d_rand() * Highest_segment_index) >> 15;
}

void maybe_drop_net_powerup(int powerup_type)
{
	if (!is_multiplayer() || Game_mode & GAME_MODE_COOP)
		return;
	if (powerup_type < 0 || powerup_type >= MAX_POWERUP_TYPES)
		return;
	if (Game_mode & GAME_MODE_NETWORK && PowerupsInMine[powerup_type] >= MaxPowerupsAllowed[powerup_type])
		return;
	if (Control_center_destroyed || Endlevel_sequence)
		return;
	const int segnum = choose_drop_segment();
	// Emptied first, because drop_one_powerup refuses when the list is full.
	Net_create_loc = 0;
	// The powerup is made at the local ship, then moved: the position is set, its random velocity
	// cleared and the object relinked to its new segment before the others are told.
	const int objnum = call_object_create_egg(ConsoleObject, 1, OBJ_POWERUP, powerup_type);
	if (objnum < 0)
		return;
	vms_vector new_pos;
	pick_random_point_in_seg(new_pos, segnum);
	object &obj = Objects[objnum];
	obj.pos = new_pos;
	obj.mtype.phys_info.velocity = {0, 0, 0};
	obj_relink(objnum, segnum);
	multi_send_create_powerup(powerup_type, segnum, objnum, new_pos);
	object_create_explosion(segnum, new_pos, 5 * F1_0, VCLIP_POWERUP_DISAPPEARANCE);
}
