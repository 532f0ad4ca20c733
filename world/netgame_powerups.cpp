/*
 * Swaps powerups in place as a network level starts. Both entry points take an object number,
 * clear that id's counts, and rewrite the id and clip of the same slot; bash_to_shield tries
 * bash_to_first before it settles for a shield boost.
 */
#include "world/netgame_powerups.h"

#include "data/powerup_info.h"
#include "data/vclip.h"
#include "util/hudmsg.h"
#include "world/netgame.h"
#include "world/object.h"

namespace {

// A second-game powerup and its first-game equivalent (-1: none, the powerup goes).
struct first_game_powerup {
	int id;
	int becomes;
	const char *message;
};

// Searched by id from the top. Id 28 becomes 13; id 34 has -1 and is deleted.
constexpr first_game_powerup FIRST_GAME_POWERUPS[] = {
    {28, 13, "bashing gauss to vulcan"},
    {29, 14, "bashing helix to spread"},
    {30, 14, "bashing helix to spread"},
    {31, 16, "bashing omega to fusion"},
    {34, -1, "bashing energy converter to obj_none"},
    {36, -1, "bashing afterburner to obj_none"},
    {37, -1, "bashing headlight to obj_none"},
    {38, 10, "bashing flash to conc"},
    {39, 11, "bashing flash 4 pack to conc 4 pack"},
    {40, 18, "bashing guided to homer"},
    {41, 19, "bashing guided 4 pack to homer 4 pack"},
    {42, 17, "bashing smine to proxy "},
    {43, 20, "bashing merc and merc 4 pack to smart"},
    {44, 20, "bashing merc and merc 4 pack to smart"},
    {45, 21, "bashing earthshaker to mega"},
};

constexpr int POW_SHIELD_BOOST = 2;

void forget_in_mine(int id)
{
	// Ids beyond the count tables have no entry to clear.
	if (id >= 0 && id < MAX_POWERUP_TYPES_IN_MINE)
		MaxPowerupsAllowed[id] = PowerupsInMine[id] = 0;
}

void set_powerup_clip(object &obj)
{
	if (obj.id >= MAX_POWERUP_TYPES)
		return;
	const int clip = Powerup_info[obj.id].vclip_num;
	obj.rtype.vclip_info.vclip_num = clip;
	// A clip number outside the clip table gets frame time 0, so Vclip is not read out of bounds.
	obj.rtype.vclip_info.frametime = clip >= 0 && clip < VCLIP_MAXNUM ? Vclip[clip].frame_time : 0;
}

} // namespace

int bash_to_first(int objnum)
{
	if (!Netgame.first_game_weapons || objnum < 0 || objnum >= MAX_OBJECTS)
		return 0;
	object &obj = Objects[objnum];
	// Done before the search, while the object still has its old id.
	forget_in_mine(obj.id);
	for (const first_game_powerup &p : FIRST_GAME_POWERUPS) {
		if (p.id != obj.id)
			continue;
		HUD_init_message(HUD_MSG_CONSOLE, "%s", p.message);
		if (p.becomes < 0) {
			// Gone from the mine: a slot of no kind left linked into a segment would spoil the
			// table, so it is deleted.
			obj_delete(objnum);
			return 1;
		}
		obj.id = static_cast<uint8_t>(p.becomes);
		// The clip is looked up from the id, so the new id has to be stored first.
		set_powerup_clip(obj);
		return 1;
	}
	return 0;
}

void bash_to_shield(int objnum, const char *name)
{
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return;
	object &obj = Objects[objnum];
	forget_in_mine(obj.id);
	if (bash_to_first(objnum))
		return;
	// Reached when the first game's weapons are off or the id has no row.
	HUD_init_message(HUD_MSG_CONSOLE, "bashing %s to shield", name);
	obj.id = POW_SHIELD_BOOST;
	set_powerup_clip(obj);
}
