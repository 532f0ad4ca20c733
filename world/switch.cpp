/*
 * Reads triggers in three record layouts, turns the two older ones into the current form, and
 * fires triggers when a side is crossed. check_trigger decides whether a crossing counts and finds
 * the wall's trigger, check_trigger_sub carries out its action on the linked sides, and a result
 * of 0 lets check_trigger send the trigger on in multiplayer. The links come from files, so the
 * actions reach them through links_of and link_valid, which keep bad counts and sides away from
 * the mine's tables. State lives in Triggers, where a spent one-shot trigger is marked disabled.
 */
#include "world/switch.h"

#include <cstring>

#include "data/gamedata.h"
#include "data/robot.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "util/console.h"
#include "util/hudmsg.h"
#include "util/physfsx.h"
#include "world/demo_hooks.h"
#include "world/door.h"
#include "world/flickering_light.h"
#include "world/fuelcen.h"
#include "world/game_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/reactor.h"
#include "world/segment.h"
#include "world/wall.h"

trigger Triggers[MAX_TRIGGERS];
int Num_triggers = 0;

namespace {

// All segment numbers come first, then all sides. Unused slots are read too, which leaves the file
// at the start of the next record.
void read_links(int16_t (&seg)[MAX_WALLS_PER_LINK], int16_t (&side)[MAX_WALLS_PER_LINK], PHYSFS_File *fp)
{
	for (int16_t &s : seg)
		s = PHYSFSX_readShort(fp);
	for (int16_t &s : side)
		s = PHYSFSX_readShort(fp);
}

// Serves both old layouts, as they share these field names. The count is passed separately because
// its width differs between them.
template <class Old> void from_old(trigger *t, const Old &old, int num_links)
{
	t->type = trigger_type_from_flags(old.flags);
	// One-shot is the only old flag that stays a flag; the others serve to choose the type.
	t->flags = old.flags & TRIGGER_ONE_SHOT ? TF_ONE_SHOT : 0;
	t->num_links = static_cast<int8_t>(num_links);
	t->pad = 0;
	t->value = old.value;
	t->time = old.time;
	// Both old records hold link arrays of the same type and length as the new one, which
	// read_links requires, so a plain copy fits.
	std::memcpy(t->seg, old.seg, sizeof t->seg);
	std::memcpy(t->side, old.side, sizeof t->side);
}

} // namespace

void trigger_read(trigger *t, PHYSFS_File *fp)
{
	t->type = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->num_links = PHYSFSX_readByte(fp);
	t->pad = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	read_links(t->seg, t->side, fp);
}

void v30_trigger_read(v30_trigger *t, PHYSFS_File *fp)
{
	t->flags = PHYSFSX_readShort(fp);
	t->num_links = PHYSFSX_readByte(fp);
	t->pad = PHYSFSX_readByte(fp);
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	read_links(t->seg, t->side, fp);
}

// The fields stand in another order than in the later layouts, and the count is a short. type and
// link_num are read to get past their bytes; the conversion takes the type from the flags instead.
void v29_trigger_read(v29_trigger *t, PHYSFS_File *fp)
{
	t->type = PHYSFSX_readByte(fp);
	t->flags = PHYSFSX_readShort(fp);
	t->value = PHYSFSX_readFix(fp);
	t->time = PHYSFSX_readFix(fp);
	t->link_num = PHYSFSX_readByte(fp);
	t->num_links = PHYSFSX_readShort(fp);
	read_links(t->seg, t->side, fp);
}

uint8_t trigger_type_from_flags(int flags)
{
	static const struct {
		int bits;
		uint8_t type;
	} rule[] = {
		{TRIGGER_CONTROL_DOORS | TRIGGER_SHIELD_DAMAGE | TRIGGER_ENERGY_DRAIN, TT_OPEN_DOOR},
		{TRIGGER_EXIT, TT_EXIT},
		{TRIGGER_MATCEN, TT_MATCEN},
		{TRIGGER_ILLUSION_OFF, TT_ILLUSION_OFF},
		{TRIGGER_SECRET_EXIT, TT_SECRET_EXIT},
		{TRIGGER_ILLUSION_ON, TT_ILLUSION_ON},
		{TRIGGER_UNLOCK_DOORS, TT_UNLOCK_DOORS},
		{TRIGGER_OPEN_WALL, TT_OPEN_WALL},
		{TRIGGER_CLOSE_WALL, TT_CLOSE_WALL},
		{TRIGGER_ILLUSORY_WALL, TT_ILLUSORY_WALL},
	};
	// The first matching row wins, so the table's order matters: flags with both TRIGGER_EXIT and
	// TRIGGER_MATCEN give TT_EXIT.
	for (const auto &r : rule)
		if (flags & r.bits)
			return r.type;
	return TT_OPEN_DOOR;
}

void trigger_from_v30(trigger *t, const v30_trigger &old)
{
	from_old(t, old, old.num_links);
}

// A count of 0x0103 gives 3, and 0x00ff gives -1, which links_of takes as no links.
void trigger_from_v29(trigger *t, const v29_trigger &old)
{
	// The count's low byte.
	from_old(t, old, static_cast<int8_t>(old.num_links & 0xff));
}

// The fields left out are single bytes and have no order to change. A second swap would undo the
// first, so a record goes through once.
void trigger_swap(trigger *t, int swap)
{
	if (!swap)
		return;
	t->value = byte_swapped(t->value);
	t->time = byte_swapped(t->time);
	for (int i = 0; i < MAX_WALLS_PER_LINK; ++i) {
		t->seg[i] = byte_swapped(t->seg[i]);
		t->side[i] = byte_swapped(t->side[i]);
	}
}

int trigger_read_n_swap(trigger *t, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(t, n, swap, fp, trigger_swap);
}

namespace {

// do_change_walls stops a hum by this number, so it has to be the one the hum was started with.
constexpr int SOUND_FORCEFIELD_HUM = 42;
constexpr int SOUND_FORCEFIELD_OFF = 43;
constexpr int SOUND_BAD_SELECTION = 156;
constexpr int SOUND_WALL_REMOVED = 246;

// A sound at the centre of a side, once or looping.
void side_sound(int soundnum, int segnum, int sidenum, int forever, fix max_volume)
{
	vms_vector centre;
	compute_center_point_on_side(centre, &Segments[segnum], sidenum);
	digi_link_sound_to_pos(soundnum, segnum, sidenum, centre, forever, max_volume);
}

// A link names a side of the mine.
bool link_valid(const trigger &t, int i)
{
	return t.seg[i] >= 0 && t.seg[i] <= Highest_segment_index && t.side[i] >= 0 && t.side[i] < MAX_SIDES_PER_SEGMENT;
}

// Bounds the count for each loop without changing the record: -1 gives 0, and a count above
// MAX_WALLS_PER_LINK gives that limit.
int links_of(const trigger &t)
{
	return t.num_links < 0 ? 0 : t.num_links > MAX_WALLS_PER_LINK ? MAX_WALLS_PER_LINK : t.num_links;
}

// The link must have passed link_valid, since its numbers index Segments directly. The result is
// -1 when the side has no usable wall.
int wall_of_link(const trigger &t, int i)
{
	const int w = Segments[t.seg[i]].sides[t.side[i]].wall_num;
	return w >= 0 && w < MAX_WALLS ? w : -1;
}

// Runs in slot order and passes over bad links without stopping. A side listed twice is visited
// twice, so TT_OPEN_DOOR would call wall_toggle on it twice.
template <class F> void for_each_link(const trigger &t, F &&f)
{
	for (int i = 0; i < links_of(t); ++i)
		if (link_valid(t, i))
			f(t.seg[i], t.side[i]);
}

// Looks at the base texture alone; the overlay and the wall's type play no part.
bool base_is_force_field(int segnum, int sidenum)
{
	const int tmap = Segments[segnum].sides[sidenum].tmap_num;
	return tmap >= 0 && tmap < MAX_TEXTURES && (TmapInfo[tmap].flags & TMI_FORCE_FIELD);
}

bool any_force_field(const trigger &t)
{
	bool found = false;
	for_each_link(t, [&](int seg, int side) { found |= base_is_force_field(seg, side); });
	return found;
}

void print_trigger_message(int pnum, const trigger &t, int shot, const char *message)
{
	// Only the local player sees a message, and only when shot is nonzero and the trigger is not
	// silent.
	if (pnum != Player_num || !shot || (t.flags & TF_NO_MESSAGE))
		return;
	if ((Game_mode & GAME_MODE_MULTI_MASK) && PlayerCfg.MultiMessages)
		return;
	// The argument fills the %s: with three links "Door%s opened!" reads "Doors opened!". Messages
	// without a %s ignore it. Bad links still count towards the plural.
	HUD_init_message(HUD_MSG_GENERAL, message, links_of(t) > 1 ? "s" : "");
}

// Walls changed to open, closed or illusion; whether any link changed.
bool do_change_walls(const trigger &t, uint8_t new_wall_type)
{
	bool changed = false;
	for_each_link(t, [&](int segnum, int sidenum) {
		const int wall_num = Segments[segnum].sides[sidenum].wall_num;
		if (wall_num < 0 || wall_num >= MAX_WALLS)
			return;
		wall &w = Walls[wall_num];
		int csegnum = Segments[segnum].children[sidenum], cside = -1, back_num = -1;
		// Finds the wall on the far side of the same opening, so both can change together.
		// back_num stays negative when there is no neighbour or no wall there.
		if (csegnum >= 0 && csegnum <= Highest_segment_index) {
			cside = find_connect_side(&Segments[segnum], &Segments[csegnum]);
			if (cside >= 0) {
				back_num = Segments[csegnum].sides[cside].wall_num;
				if (back_num >= MAX_WALLS)
					back_num = -1;
			}
		}
		wall *back = back_num >= 0 ? &Walls[back_num] : nullptr;
		// The link is skipped only when both walls already have the type. If just the far one
		// differs, the change still goes ahead.
		if (w.type == new_wall_type && (!back || back->type == new_wall_type))
			return;
		const bool force_field = base_is_force_field(segnum, sidenum);
		switch (new_wall_type) {
		case WALL_OPEN:
			// A force field changes type at once. Other walls are handed to start_wall_cloak, and
			// their type is not set here.
			if (force_field) {
				side_sound(SOUND_FORCEFIELD_OFF, segnum, sidenum, 0, F1_0);
				// The hum loops until it is stopped. It is linked to whichever side the closing
				// trigger named, so it is stopped on both.
				digi_kill_sound_linked_to_segment(segnum, sidenum, SOUND_FORCEFIELD_HUM);
				w.type = new_wall_type;
				if (back) {
					back->type = new_wall_type;
					digi_kill_sound_linked_to_segment(csegnum, cside, SOUND_FORCEFIELD_HUM);
				}
			} else
				start_wall_cloak(segnum, sidenum);
			break;
		case WALL_CLOSED:
			if (force_field) {
				side_sound(SOUND_FORCEFIELD_HUM, segnum, sidenum, 1, F1_0 / 2);
				w.type = new_wall_type;
				if (back)
					back->type = new_wall_type;
			} else
				start_wall_decloak(segnum, sidenum);
			break;
		case WALL_ILLUSION:
			w.type = new_wall_type;
			if (back)
				back->type = new_wall_type;
			break;
		default:
			break;
		}
		// Comes after the change and covers both walls. back_num may still be negative here.
		kill_stuck_objects(wall_num);
		kill_stuck_objects(back_num);
		// Reached only past the early returns, so a trigger whose walls all have the type already
		// reports no change and shows no message.
		changed = true;
	});
	return changed;
}

// Lights of the linked sides whose overlay gives light; whether any changed.
bool do_lights(const trigger &t, bool on)
{
	bool changed = false;
	for_each_link(t, [&](int segnum, int sidenum) {
		const int overlay = Segments[segnum].sides[sidenum].tmap_num2 & 0x3fff;
		if (!TmapInfo[overlay].lighting)
			return;
		if (on) {
			// The operator |= does not short-circuit, so every lit link is switched even after one
			// has reported a change. The flicker follows whatever the result.
			changed |= add_light(segnum, sidenum) != 0;
			enable_flicker(segnum, sidenum);
		} else {
			changed |= subtract_light(segnum, sidenum) != 0;
			disable_flicker(segnum, sidenum);
		}
	});
	return changed;
}

// Player_is_dead is a single flag and not one per player, so the answer fits only the local
// player. Both callers pass Player_num.
bool playing(int pnum)
{
	return Players[pnum].shields >= 0 && !Player_is_dead && !(Players[pnum].spectator_flags & PLAYER_FLAGS_SPECTATING);
}

} // namespace

// Returns 1 when check_trigger should stop there: the trigger was not run, or an exit was taken.
// Returns 0 after the switch, also for an action that a case refused, and check_trigger then sends
// the trigger on in multiplayer.
int check_trigger_sub(int trigger_num, int pnum, int shot)
{
	if (pnum < 0 || pnum > MAX_PLAYERS)
		return 1;
	if ((Game_mode & GAME_MODE_MULTI_MASK) && Players[pnum].connection_state != CONNECT_PLAYING)
		return 1;
	if (trigger_num < 0 || trigger_num >= MAX_TRIGGERS)
		return 1;
	trigger &t = Triggers[trigger_num];
	if (t.flags & TF_DISABLED)
		return 1;
	// Marked before the action runs, and no case clears the mark, so the next call returns at the
	// test above.
	if (t.flags & TF_ONE_SHOT)
		t.flags |= TF_DISABLED;

	switch (t.type) {
	case TT_EXIT:
		if (pnum != Player_num)
			break;
		if (!Current_mission || Current_mission->game_version != 1)
			digi_stop_digi_sounds();
		if (Current_level_num == 0)
			return 1;
		// Secret levels have negative numbers. On level -1 a mission with game_version 2 leaves
		// through ExitSecretLevel, while one with game_version 1 goes on to the end-of-level
		// sequence below.
		if (Current_level_num < 0) {
			if (!playing(Player_num))
				break;
			if (!Current_mission || Current_mission->game_version != 1) {
				to_game::ExitSecretLevel();
				return 1;
			}
		}
		to_game::start_endlevel_sequence();
		return 1;
	case TT_SECRET_EXIT: {
		if (pnum != Player_num || !playing(Player_num))
			break;
		if (Game_mode & GAME_MODE_MULTI_MASK) {
			HUD_init_message(HUD_MSG_GENERAL, "Secret Level Teleporter disabled in multiplayer!");
			digi_play_sample(SOUND_BAD_SELECTION, F1_0);
			break;
		}
		const int truth = to_game::p_secret_level_destroyed();
		// Recorded before the refusal below, so the demo holds the answer whether or not the exit
		// works.
		if (Newdemo_state == ND_STATE_RECORDING)
			newdemo_record_secret_exit_blown(truth);
		// Playback goes past this test even when the level is destroyed.
		if (Newdemo_state != ND_STATE_PLAYBACK && truth) {
			HUD_init_message(HUD_MSG_GENERAL, "Secret Level destroyed.  Exit disabled.");
			digi_play_sample(SOUND_BAD_SELECTION, F1_0);
			break;
		}
		// Has to follow the recording above, which needs ND_STATE_RECORDING, and come before the
		// level changes.
		if (Newdemo_state == ND_STATE_RECORDING)
			Newdemo_state = ND_STATE_PAUSED;
		digi_stop_digi_sounds();
		to_game::EnterSecretLevel();
		// Cleared after the call, so EnterSecretLevel starts with the flag as the old level left
		// it.
		Control_center_destroyed = 0;
		return 1;
	}
	case TT_OPEN_DOOR:
		for_each_link(t, [](int seg, int side) { wall_toggle(seg, side); });
		print_trigger_message(pnum, t, shot, "Door%s opened!");
		break;
	case TT_CLOSE_DOOR:
		for_each_link(t, [](int seg, int side) { wall_close_door(seg, side); });
		print_trigger_message(pnum, t, shot, "Door%s closed!");
		break;
	case TT_UNLOCK_DOORS:
		// Loops by slot because wall_of_link needs the index. The wall on the far side is left as
		// it is.
		for (int i = 0; i < links_of(t); ++i)
			if (link_valid(t, i))
				if (const int w = wall_of_link(t, i); w >= 0) {
					// Lock and key go together here, but TT_LOCK_DOORS sets only the flag, so
					// locking again does not bring the key back.
					Walls[w].flags &= static_cast<uint8_t>(~WALL_DOOR_LOCKED);
					Walls[w].keys = KEY_NONE;
				}
		print_trigger_message(pnum, t, shot, "Door%s unlocked!");
		break;
	case TT_LOCK_DOORS:
		for (int i = 0; i < links_of(t); ++i)
			if (link_valid(t, i))
				if (const int w = wall_of_link(t, i); w >= 0)
					Walls[w].flags |= WALL_DOOR_LOCKED;
		print_trigger_message(pnum, t, shot, "Door%s locked!");
		break;
	case TT_OPEN_WALL:
		// The text is chosen after the walls have changed. That works because any_force_field
		// reads the texture and not the wall's type.
		if (do_change_walls(t, WALL_OPEN))
			print_trigger_message(pnum, t, shot, any_force_field(t) ? "Force field%s deactivated!" : "Wall%s opened!");
		break;
	case TT_CLOSE_WALL:
		if (do_change_walls(t, WALL_CLOSED))
			print_trigger_message(pnum, t, shot, any_force_field(t) ? "Force field%s activated!" : "Wall%s closed!");
		break;
	case TT_ILLUSORY_WALL:
		do_change_walls(t, WALL_ILLUSION);
		break;
	case TT_MATCEN:
		// In multiplayer robot makers start only in modes with robots.
		if (!(Game_mode & GAME_MODE_MULTI_MASK) || (Game_mode & GAME_MODE_ROBOTS))
			for_each_link(t, [](int seg, int) { trigger_matcen(seg); });
		break;
	case TT_ILLUSION_ON:
		for_each_link(t, [](int seg, int side) { wall_illusion_on(seg, side); });
		print_trigger_message(pnum, t, shot, "Illusion%s on!");
		break;
	case TT_ILLUSION_OFF:
		for_each_link(t, [](int seg, int side) {
			wall_illusion_off(seg, side);
			side_sound(SOUND_WALL_REMOVED, seg, side, 0, F1_0);
		});
		print_trigger_message(pnum, t, shot, "Illusion%s off!");
		break;
	case TT_LIGHT_OFF:
		if (do_lights(t, false))
			print_trigger_message(pnum, t, shot, "Lights off!");
		break;
	case TT_LIGHT_ON:
		if (do_lights(t, true))
			print_trigger_message(pnum, t, shot, "Lights on!");
		break;
	// A type with no case does nothing and still returns 0.
	default:
		break;
	}
	return 0;
}

// seg must point into Segments, since its index comes from the subtraction, and side must be a
// valid side number, as it is used unchecked.
void check_trigger(segment *seg, int side, int16_t objnum, int shot)
{
	// Logged, not traced: which side of which segment was crossed, once per crossing.
	con_printf(CON_DEBUG, "check_trigger %d %d %d %d\n", static_cast<int>(seg - Segments), side, objnum, shot);
	if ((Game_mode & GAME_MODE_MULTI_MASK) && Players[Player_num].connection_state != CONNECT_PLAYING)
		return;
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return;
	const object &obj = Objects[objnum];
	const bool guide_bot = obj.type == OBJ_ROBOT && obj.id < MAX_ROBOT_TYPES && Robot_info[obj.id].companion;
	// Only the local ship and a companion robot set off triggers. The companion's crossing is then
	// carried out as the local player's.
	if (objnum != Players[Player_num].ship_object && !guide_bot)
		return;
	const int segnum = static_cast<int>(seg - Segments);
	// Recorded before the wall is looked up, so crossings of sides without a trigger are in the
	// demo too.
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_trigger(segnum, side, objnum, shot);
	const int wall_num = seg->sides[side].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return;
	const int trigger_num = Walls[wall_num].trigger;
	if (trigger_num < 0)
		return;
	if (check_trigger_sub(trigger_num, Player_num, shot))
		return;
	if (Game_mode & GAME_MODE_MULTI_MASK)
		multi_send_trigger(trigger_num);
}

void triggers_frame_process()
{
	// A time falls until it first drops below zero and then stays: from 100 with a FrameTime of 40
	// it goes 60, 20, -20. One that starts negative is never touched.
	for (int i = 0; i < Num_triggers && i < MAX_TRIGGERS; ++i)
		if (Triggers[i].time >= 0)
			Triggers[i].time -= FrameTime;
}
