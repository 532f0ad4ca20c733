/*
 * Holds the level's wall tables, loads them from level files and saved games, and answers what a
 * side lets pass. Queries start at side_doorway_flags, which settles the neighbour cases and hands
 * real walls to wall_is_doorway; that in turn asks check_transparency about the side's textures.
 * The stuck-object table ties objects to walls by slot number and signature, so a reused object
 * slot is recognised. Its count must match the slots whose wallnum is not -1, and
 * init_stuck_objects establishes this before entries are added.
 */
#include "world/wall.h"

#include "data/gamedata.h"
#include "data/piggy.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "util/call_trace.h"
#include "util/physfsx.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/segment.h"

wall Walls[MAX_WALLS];
int Num_walls = 0;
active_door ActiveDoors[MAX_DOORS];
int Num_open_doors = 0;
cloaking_wall CloakingWalls[MAX_CLOAKING_WALLS];
int Num_cloaking_walls = 0;

// Num_walls must already hold the loaded level's count, since slots below it are kept; a negative
// count clears the whole table.
void reset_walls()
{
	for (int i = Num_walls < 0 ? 0 : Num_walls; i < MAX_WALLS; ++i) {
		wall &w = Walls[i];
		w.type = WALL_NORMAL;
		w.flags = 0;
		w.hps = 0;
		w.trigger = -1;
		w.clip_num = -1;
	}
}

// The reads follow the stored order, so they cannot be rearranged. The signed bytes keep -1 as
// "none".
void wall_read(wall *w, PHYSFS_File *fp)
{
	w->segnum = PHYSFSX_readInt(fp);
	w->sidenum = PHYSFSX_readInt(fp);
	w->hps = PHYSFSX_readFix(fp);
	w->linked_wall = PHYSFSX_readInt(fp);
	w->type = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	w->flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	w->state = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	w->trigger = PHYSFSX_readByte(fp);
	w->clip_num = PHYSFSX_readByte(fp);
	w->keys = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	w->controlling_trigger = PHYSFSX_readByte(fp);
	w->cloak_value = PHYSFSX_readByte(fp);
}

// Only the four 32-bit fields need swapping; the rest are single bytes.
void wall_swap(wall *w, int swap)
{
	swap_in_place(w->segnum, swap);
	swap_in_place(w->sidenum, swap);
	swap_in_place(w->hps, swap);
	swap_in_place(w->linked_wall, swap);
}

void active_door_swap(active_door *ad, int swap)
{
	swap_in_place(ad->n_parts, swap);
	for (int k = 0; k < 2; ++k) {
		swap_in_place(ad->front_wallnum[k], swap);
		swap_in_place(ad->back_wallnum[k], swap);
	}
	swap_in_place(ad->time, swap);
}

void cloaking_wall_swap(cloaking_wall *cw, int swap)
{
	swap_in_place(cw->front_wallnum, swap);
	swap_in_place(cw->back_wallnum, swap);
	for (int k = 0; k < 4; ++k) {
		swap_in_place(cw->front_ls[k], swap);
		swap_in_place(cw->back_ls[k], swap);
	}
	swap_in_place(cw->time, swap);
}

int wall_read_n_swap(wall *w, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(w, n, swap, fp, wall_swap);
}

int active_door_read_n_swap(active_door *ad, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(ad, n, swap, fp, active_door_swap);
}

int cloaking_wall_read_n_swap(cloaking_wall *cw, int n, int swap, PHYSFS_File *fp)
{
	return read_records_swap(cw, n, swap, fp, cloaking_wall_swap);
}

// The texture's bitmap flags, paged in so that they are the bitmap's own.
static int texture_flags(int tmap)
{
	if (tmap < 0 || tmap >= MAX_TEXTURES)
		return 0;
	const bitmap_index bi = Textures[tmap];
	if (bi.index >= MAX_BITMAP_FILES)
		return 0;
	// Paging in must come before the flags are read.
	piggy_bitmap_page_in(bi);
	return GameBitmaps[bi.index].bm_flags;
}

// The low 14 bits of tmap_num2 pick the overlay: 0x4005 gives texture 5, while 0x4000 gives 0,
// meaning no overlay. With an overlay, only its super-transparent flag counts and the base texture
// is ignored.
int check_transparency(int segnum, int sidenum)
{
	const side &s = Segments[segnum].sides[sidenum];
	if ((s.tmap_num2 & 0x3fff) == 0)
		return (texture_flags(s.tmap_num) & BM_FLAG_TRANSPARENT) != 0;
	return (texture_flags(s.tmap_num2 & 0x3fff) & BM_FLAG_SUPER_TRANSPARENT) != 0;
}

int wall_is_doorway(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return WID_NO_WALL;
	const wall &w = Walls[wall_num];
	switch (w.type) {
	case WALL_OPEN:
		return WID_NO_WALL;
	case WALL_ILLUSION:
		if (w.flags & WALL_ILLUSION_OFF)
			return WID_NO_WALL;
		return check_transparency(segnum, sidenum) ? WID_TRANSILLUSORY_WALL : WID_ILLUSORY_WALL;
	case WALL_BLASTABLE:
		if (w.flags & WALL_BLASTED)
			return WID_TRANSILLUSORY_WALL;
		return check_transparency(segnum, sidenum) ? WID_TRANS_WALL : WID_WALL;
	default:
		// The opened flag is tested before type and state, so an opened door can be flown through
		// whatever its state.
		if (w.flags & WALL_DOOR_OPENED)
			return WID_TRANSILLUSORY_WALL;
		if (w.type == WALL_CLOAKED)
			return WID_CLOAKED_WALL;
		// A door still opening shows what lies behind, but 6 lacks the fly bit, so it blocks
		// passage until the opened flag is set.
		if (w.type == WALL_DOOR && w.state == WALL_DOOR_OPENING)
			return WID_TRANS_WALL;
		return check_transparency(segnum, sidenum) ? WID_TRANS_WALL : WID_WALL;
	}
}

int side_doorway_flags(int segnum, int sidenum)
{
	const segment &seg = Segments[segnum];
	// The neighbour is checked first: a side without one is solid even if it carries a wall.
	if (seg.children[sidenum] == segment_none)
		return WID_WALL;
	if (seg.children[sidenum] == segment_exit)
		return WID_EXTERNAL;
	if (seg.sides[sidenum].wall_num == -1)
		return WID_NO_WALL;
	return wall_is_doorway(segnum, sidenum);
}

stuck_object Stuck_objects[MAX_STUCK_OBJECTS];
int Num_stuck_objects = 0;

void add_stuck_object(object *objp, int segnum, int sidenum)
{
	call_trace("add_stuck_object %d %d %d\n", static_cast<int>(objp - Objects), segnum, sidenum);
	const int wallnum = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wallnum))
		return;
	if (Walls[wallnum].flags & WALL_BLASTED)
		objp->flags |= OF_SHOULD_BE_DEAD;
	// Takes the first free slot; when all 32 are in use the object goes unrecorded.
	for (stuck_object &s : Stuck_objects)
		if (s.wallnum == -1) {
			s.wallnum = static_cast<int16_t>(wallnum);
			s.objnum = static_cast<int16_t>(objnum_of(objp));
			s.signature = objp->signature;
			++Num_stuck_objects;
			return;
		}
}

void remove_obsolete_stuck_objects()
{
	if (Num_stuck_objects == 0)
		return;
	// One slot per call: tick 70 looks at slot 70 % 32 = 6, so at 20 ticks a second a full round
	// takes about 1.6 seconds.
	stuck_object &s = Stuck_objects[static_cast<unsigned>(d_tick_count) % MAX_STUCK_OBJECTS];
	if (s.wallnum == -1)
		return;
	if (!valid_wall(s.wallnum) || s.objnum < 0 || s.objnum >= MAX_OBJECTS) {
		s.wallnum = -1;
		--Num_stuck_objects;
		return;
	}
	object &obj = Objects[s.objnum];
	if (Walls[s.wallnum].state != WALL_DOOR_CLOSED || obj.signature != s.signature) {
		--Num_stuck_objects;
		// A differing signature means the slot now holds another object, whose lifetime must not
		// be cut.
		if (obj.signature == s.signature)
			obj.lifeleft = F1_0 / 8;
		s.wallnum = -1;
	}
}

void kill_stuck_objects(int wallnum)
{
	if (wallnum < 0 || Num_stuck_objects == 0)
		return;
	// The count is rebuilt from the entries that stay attached to other walls.
	Num_stuck_objects = 0;
	for (stuck_object &s : Stuck_objects) {
		if (s.wallnum == wallnum) {
			// A slot taken since by another object is left alone.
			if (s.objnum >= 0 && s.objnum < MAX_OBJECTS && Objects[s.objnum].type == OBJ_WEAPON &&
			    Objects[s.objnum].signature == s.signature)
				Objects[s.objnum].lifeleft = F1_0 / 8;
			s.wallnum = -1;
		} else if (s.wallnum != -1)
			++Num_stuck_objects;
	}
	flush_fcd_cache();
}

void init_stuck_objects()
{
	for (stuck_object &s : Stuck_objects)
		s.wallnum = -1;
	Num_stuck_objects = 0;
}

void clear_stuck_objects()
{
	for (stuck_object &s : Stuck_objects) {
		if (s.wallnum == -1)
			continue;
		if (s.objnum >= 0 && s.objnum < MAX_OBJECTS) {
			object &obj = Objects[s.objnum];
			// Only flares still matching their signature are shortened; other entries are just
			// forgotten.
			if (obj.type == OBJ_WEAPON && obj.id == FLARE_ID && obj.signature == s.signature)
				obj.lifeleft = F1_0 / 8;
		}
		s.wallnum = -1;
		--Num_stuck_objects;
	}
}
