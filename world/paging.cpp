/*
 * Pages in the bitmaps a level is going to draw, ahead of play. paging_touch_all walks the
 * segments, whose sides and objects lead on to textures, effects, models, robots and weapons, then
 * adds wall animations, powerups, all weapon types and gauges. Every path narrows down to
 * touch_bitmap, which hands one bitmap to the piggy code. The clip, texture, model, weapon and
 * robot helpers skip numbers outside their tables, so callers can pass on what the game data
 * holds. Nothing here records what was already requested, so shared art is asked for repeatedly.
 */
#include "world/paging.h"

#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "world/fuelcen.h"
#include "world/game_hooks.h"
#include "world/object.h"
#include "world/segment.h"
#include "world/wall.h"

// Robot types that paging_touch_robot pages along with any robot whose boss_flag is 2.
const int super_boss_gate_type_list[N_SUPER_BOSS_GATE_TYPES] = {0, 1, 8, 9, 10, 11, 12, 15, 16, 18, 19, 20, 22};

namespace {

constexpr int VCLIP_PLAYER_APPEARANCE = 61;
constexpr int VCLIP_POWERUP_DISAPPEARANCE = 62;
constexpr int REACTOR_WEAPON = 6;
// Weapon render kinds.
constexpr int WEAPON_RENDER_BLOB = 1, WEAPON_RENDER_POLYMODEL = 2, WEAPON_RENDER_VCLIP = 3;

void touch_bitmap(bitmap_index bmp)
{
	piggy_bitmap_page_in(bmp);
}

void touch_texture(int tmap_num)
{
	if (tmap_num >= 0 && tmap_num < MAX_TEXTURES)
		touch_bitmap(Textures[tmap_num]);
}

void touch_clip(int vclip_num)
{
	if (vclip_num >= 0 && vclip_num < VCLIP_MAXNUM)
		paging_touch_vclip(Vclip[vclip_num]);
}

void touch_effect_clip(int eclip_num)
{
	if (eclip_num >= 0 && eclip_num < Num_effects && eclip_num < MAX_EFFECTS)
		paging_touch_vclip(Effects[eclip_num].vc);
}

void touch_powerup_clips()
{
	for (int i = 0; i < N_powerup_types && i < MAX_POWERUP_TYPES; ++i)
		if (Powerup_info[i].vclip_num >= 0)
			touch_clip(Powerup_info[i].vclip_num);
}

bool valid_segment(int segnum)
{
	return segnum >= 0 && segnum <= Highest_segment_index && segnum < MAX_SEGMENTS;
}

} // namespace

void paging_touch_vclip(const vclip &vc)
{
	// The count comes from the data and is capped at the size of the frames array; zero or less
	// touches nothing.
	const int n = vc.num_frames < VCLIP_MAX_FRAMES ? vc.num_frames : VCLIP_MAX_FRAMES;
	for (int i = 0; i < n; ++i)
		touch_bitmap(vc.frames[i]);
}

// Finds every effect that animates this wall texture and pages its frames together with what
// replaces it when destroyed or critical. Follow-up effects go through touch_effect_clip, which
// pages frames only and does not follow their own links, so effects that refer to each other
// cannot loop.
void paging_touch_wall_effects(int tmap_num)
{
	for (int i = 0; i < Num_effects && i < MAX_EFFECTS; ++i) {
		const eclip &e = Effects[i];
		if (e.wall_texture != tmap_num)
			continue;
		paging_touch_vclip(e.vc);
		if (e.destroyed_bitmap >= 0)
			touch_texture(e.destroyed_bitmap);
		if (e.destroyed_vclip >= 0)
			touch_clip(e.destroyed_vclip);
		if (e.destroyed_eclip >= 0)
			touch_effect_clip(e.destroyed_eclip);
		if (e.critical_clip >= 0)
			touch_effect_clip(e.critical_clip);
	}
}

void paging_touch_object_effects(int obj_bitmap)
{
	for (int i = 0; i < Num_effects && i < MAX_EFFECTS; ++i)
		if (Effects[i].object_texture == obj_bitmap)
			paging_touch_vclip(Effects[i].vc);
}

void paging_touch_model(int modelnum)
{
	if (modelnum < 0 || modelnum >= N_polygon_models || modelnum >= MAX_POLYGON_MODELS)
		return;
	const polymodel &pm = Polygon_models[modelnum];
	for (int i = 0; i < pm.n_textures; ++i) {
		// Textures are reached in two steps: the slot gives an entry in ObjBitmapPtrs, and that
		// entry indexes ObjBitmaps. With first_texture 10 and n_textures 3, slots 10, 11 and 12
		// are read.
		const int slot = pm.first_texture + i;
		if (slot >= MAX_OBJ_BITMAPS)
			break;
		const int obj_bitmap = ObjBitmapPtrs[slot];
		if (obj_bitmap < MAX_OBJ_BITMAPS)
			touch_bitmap(ObjBitmaps[obj_bitmap]);
		// Effects on objects are matched by the ObjBitmaps index, not by the slot.
		paging_touch_object_effects(obj_bitmap);
	}
}

void paging_touch_weapon(int weapon_type)
{
	if (weapon_type < 0 || weapon_type >= N_weapon_types || weapon_type >= MAX_WEAPON_TYPES)
		return;
	const weapon_info &w = Weapon_info[weapon_type];
	// Bitmap index 0 stands for no picture, unlike the clip numbers below, where 0 is a valid clip
	// and negative means none.
	if (w.picture.index)
		touch_bitmap(w.picture);
	if (w.muzzle_vclip >= 0)
		touch_clip(w.muzzle_vclip);
	if (w.wall_hit_vclip >= 0)
		touch_clip(w.wall_hit_vclip);
	// The robot hit clip is paged only for weapons with a blast radius.
	if (w.blast_radius && w.robot_hit_vclip >= 0)
		touch_clip(w.robot_hit_vclip);
	switch (w.render_type) {
	case WEAPON_RENDER_POLYMODEL:
		paging_touch_model(w.model_num);
		break;
	case WEAPON_RENDER_VCLIP:
		if (w.flight_vclip >= 0)
			touch_clip(w.flight_vclip);
		break;
	case WEAPON_RENDER_BLOB:
		touch_bitmap(w.blob_bitmap);
		break;
	default:
		break;
	}
}

void paging_touch_robot(int robot_index)
{
	if (robot_index < 0 || robot_index >= N_robot_types || robot_index >= MAX_ROBOT_TYPES)
		return;
	const robot_info &r = Robot_info[robot_index];
	paging_touch_model(r.model_num);
	if (r.exp1_vclip_num >= 0)
		touch_clip(r.exp1_vclip_num);
	if (r.exp2_vclip_num >= 0)
		touch_clip(r.exp2_vclip_num);
	paging_touch_weapon(r.weapon_type);
	// Recursion stays one level deep, because the types followed from here do not have boss_flag 2
	// themselves. A type at or past N_robot_types is let through without reading Robot_info, and
	// the range check at the top of the call then drops it.
	if (r.boss_flag == 2) {
		// A gate type that is itself a gate boss is not followed again.
		for (int t : super_boss_gate_type_list)
			if (t != robot_index && (t >= N_robot_types || Robot_info[t].boss_flag != 2))
				paging_touch_robot(t);
		touch_clip(VCLIP_MORPHING_ROBOT);
	}
}

void paging_touch_robot_maker(int segnum)
{
	if (!valid_segment(segnum))
		return;
	// Touched even when the segment has no valid matcen number, as this comes before that check.
	touch_clip(VCLIP_MORPHING_ROBOT);
	const int m = Segment2s[segnum].matcen_num;
	if (m < 0 || m >= MAX_ROBOT_CENTERS)
		return;
	// The robots a centre can make are a 64-bit set in two words: bit 3 of word 1 is robot 32 + 3
	// = 35.
	for (int word = 0; word < 2; ++word)
		for (int bit = 0; bit < 32; ++bit)
			if (RobotCenters[m].robot_flags[word] & (1u << bit))
				paging_touch_robot(32 * word + bit);
}

void paging_touch_object(const object &obj)
{
	switch (obj.render_type) {
	case RT_HOSTAGE:
		touch_clip(obj.rtype.vclip_info.vclip_num);
		break;
	case RT_POWERUP:
		if (obj.rtype.vclip_info.vclip_num >= 0)
			touch_clip(obj.rtype.vclip_info.vclip_num);
		break;
	case RT_POLYOBJ:
		// An override texture is paged in place of the model's own textures; -1 means there is
		// none.
		if (obj.rtype.pobj_info.tmap_override == -1)
			paging_touch_model(obj.rtype.pobj_info.model_num);
		else
			touch_texture(obj.rtype.pobj_info.tmap_override);
		break;
	default:
		break;
	}
	switch (obj.type) {
	case OBJ_PLAYER: {
		const int v = get_explosion_vclip(&obj, 0);
		if (v >= 0)
			touch_clip(v);
		break;
	}
	case OBJ_CNTRLCEN: {
		paging_touch_weapon(REACTOR_WEAPON);
		const int model = obj.rtype.pobj_info.model_num;
		// The model for the destroyed reactor is paged beside the intact one; -1 in Dead_modelnums
		// marks a model without such a counterpart.
		if (model >= 0 && model < MAX_POLYGON_MODELS && Dead_modelnums[model] != -1)
			paging_touch_model(Dead_modelnums[model]);
		break;
	}
	case OBJ_ROBOT:
		paging_touch_robot(obj.id);
		break;
	default:
		break;
	}
}

void paging_touch_side(int segnum, int sidenum)
{
	if (!valid_segment(segnum) || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return;
	const segment &seg = Segments[segnum];
	const int child = seg.children[sidenum];
	// A side is drawn when nothing lies behind it (-1), or when it opens on another segment
	// through a wall that is rendered. A child of -2 is never paged, and a plain opening without a
	// wall has nothing to draw.
	const bool drawn = child == -1 || (child != -2 && seg.sides[sidenum].wall_num != -1 &&
	                                   (wall_is_doorway(segnum, sidenum) & WID_RENDER_FLAG));
	if (!drawn)
		return;
	const side &s = seg.sides[sidenum];
	paging_touch_wall_effects(s.tmap_num);
	// With a second texture, the merged bitmap is requested rather than the base alone. The low 14
	// bits of tmap_num2 are the texture number, so 0x4005 means texture 5; the mask is needed
	// before matching effects.
	if (s.tmap_num2) {
		texmerge_get_cached_bitmap(s.tmap_num, s.tmap_num2);
		paging_touch_wall_effects(s.tmap_num2 & 0x3fff);
	} else {
		touch_texture(s.tmap_num);
	}
}

void paging_touch_segment(int segnum)
{
	if (!valid_segment(segnum))
		return;
	const segment &seg = Segments[segnum];
	if (Segment2s[segnum].special == SEGMENT_IS_ROBOTMAKER)
		paging_touch_robot_maker(segnum);
	for (int side = 0; side < MAX_SIDES_PER_SEGMENT; ++side)
		paging_touch_side(segnum, side);
	// The list is the level's: a loop in it must not hold the start for ever.
	int steps = 0;
	// MAX_OBJECTS steps are enough for any proper list, since no object can be on it twice.
	for (int o = seg.objects; o >= 0 && o < MAX_OBJECTS && steps < MAX_OBJECTS; o = Objects[o].next, ++steps)
		paging_touch_object(Objects[o]);
}

void paging_touch_walls()
{
	for (int i = 0; i < Num_walls && i < MAX_WALLS; ++i) {
		// Negative for a wall without an animation. For the others all frames are paged, not just
		// the one showing now.
		const int clip = Walls[i].clip_num;
		if (clip < 0 || clip >= MAX_WALL_ANIMS)
			continue;
		const wclip &w = WallAnims[clip];
		for (int f = 0; f < w.num_frames && f < MAX_CLIP_FRAMES; ++f)
			touch_texture(w.frames[f]);
	}
}

void paging_touch_all()
{
	// The game clock stands still while bitmaps load, so the time spent is not counted as play.
	// Every stop needs its start_time, so an early return must not be added in between.
	stop_time();
	for (int s = 0; s <= Highest_segment_index; ++s)
		paging_touch_segment(s);
	paging_touch_walls();
	touch_powerup_clips();
	// All weapon types are paged, not only those found on the level's objects.
	for (int w = 0; w < N_weapon_types; ++w)
		paging_touch_weapon(w);
	touch_powerup_clips();
	for (int g = 0; g < MAX_GAUGE_BMS; ++g)
		if (Gauges[g].index)
			touch_bitmap(Gauges[g]);
	touch_clip(VCLIP_PLAYER_APPEARANCE);
	touch_clip(VCLIP_POWERUP_DISAPPEARANCE);
	start_time();
	to_game::reset_cockpit();
}
