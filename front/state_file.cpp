/*
 * Turns a saved_game into the bytes of a saved-game file and back, and fills one from the running
 * game. Saving goes from state_collect_saved_game through state_write_saved_game to the file;
 * loading reads the whole file, then parses the header, the blocks in their fixed order and
 * finally tests the indexes with check(). Few blocks carry a length and none a tag, so reader and
 * writer must list the same fields in the same order. Loading fills only the saved_game it is
 * given and leaves the live game alone.
 */
#include "front/state_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/aisave.h"
#include "combat/cntrlcen.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "game/gamepal.h"
#include "game/level_end.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "view/automap.h"
#include "world/cheat_flags.h"
#include "world/game_mode.h"
#include "world/lighting.h"
#include "world/mission.h"
#include "world/palette_flash.h"
#include "world/player.h"
#include "world/segment.h"

#include <physfs.h>

namespace {

// Compared and written as single bytes, so it can be tested before the file's byte order is known.
constexpr char MAGIC[4] = {'Q', 'G', 'S', 'S'};

// Reads the file's values in either byte order; a read past the end fails the cursor, and every
// later read gives zeros.
struct cursor : byte_reader {
	// Reads n records as they lie in memory, so the layout of T is the file's layout. The caller
	// must have limited n, as it sizes the vector before a byte is read; count() does that below.
	// swap_one runs on every record and is told by the flag whether there is anything to do.
	template <class T> void records(std::vector<T> &out, int n, void (*swap_one)(T *, int))
	{
		out.resize(static_cast<std::size_t>(n));
		for (T &r : out) {
			bytes(&r, sizeof r);
			swap_one(&r, swap);
		}
	}
	// A table's bytes: 900 for a level of up to 900 segments, else one a segment.
	void segment_block(std::vector<uint8_t> &out, int highest_segment_index)
	{
		// A highest index of 399 gives 900 bytes, one of 999 gives 1000. The file doesn't state
		// the length, so a wrong index would shift everything read after the block.
		out.resize(static_cast<std::size_t>(std::max(STATE_SEGMENT_BLOCK, highest_segment_index + 1)));
		bytes(out.data(), out.size());
	}
};

// Takes the array by reference so that N is its real size. A text that fills the whole array loses
// its last character.
template <std::size_t N> void terminate(char (&text)[N])
{
	text[N - 1] = 0;
}

// Holds the reason for a refusal. Only the first failure is kept, so the wider messages that
// follow on the way out can't cover the real cause. fail() returns false, which lets a test record
// its reason and fail in one expression.
struct checker {
	std::string why;
	bool fail(const char *what, long value)
	{
		if (why.empty()) {
			char line[96];
			std::snprintf(line, sizeof line, "%s %ld", what, value);
			why = line;
		}
		return false;
	}
	// Both bounds are allowed values, which is why callers pass a table's size less one.
	bool in(const char *what, long value, long low, long high) { return value >= low && value <= high ? true : fail(what, value); }
};

bool valid_side(checker &c, const char *what, long segnum, long sidenum, int highest_segment_index)
{
	return c.in(what, segnum, 0, highest_segment_index) && c.in(what, sidenum, 0, MAX_SIDES_PER_SEGMENT - 1);
}

// Every index that the records hold within the tables it names.
bool check(const saved_game &g, int highest_segment_index, checker &c)
{
	// The sizes are made signed so that an empty table gives -1 as its highest index and not a
	// huge unsigned number: with no walls, a linked wall may only be -1 and a door's front wall
	// can't pass at all.
	const long n_objects = static_cast<long>(g.objects.size()), n_walls = static_cast<long>(g.walls.size());
	const long n_triggers = static_cast<long>(g.triggers.size()), n_stations = static_cast<long>(g.stations.size());
	const long secret_levels = MAX_SECRET_LEVELS_PER_MISSION;
	// Level 0 lies inside the range from the secret levels, which are negative, up to the normal
	// ones, so it needs a test of its own. fail() gives false, and its negation makes the whole
	// condition true once the reason is noted.
	if (!c.in("level", g.level, -secret_levels, MAX_LEVELS_PER_MISSION) || (g.level == 0 && !c.fail("level", 0)) ||
	    !c.in("primary weapon", g.primary_weapon, 0, MAX_PRIMARY_WEAPONS - 1) ||
	    !c.in("secondary weapon", g.secondary_weapon, 0, MAX_SECONDARY_WEAPONS - 1) ||
	    !c.in("difficulty", g.difficulty, 0, NDL - 1) || !c.in("player object", g.player.objnum, 0, n_objects - 1))
		return false;
	// The reason names the object's index, not the field that was wrong.
	for (long i = 0; i < n_objects; ++i) {
		const object_rw &o = g.objects[static_cast<std::size_t>(i)];
		if (!object_rw_valid(o, "saved game", highest_segment_index))
			return c.fail("object", i);
	}
	for (const wall &w : g.walls)
		if (!valid_side(c, "wall side", w.segnum, w.sidenum, highest_segment_index) ||
		    !c.in("linked wall", w.linked_wall, -1, n_walls - 1) || !c.in("wall trigger", w.trigger, -1, n_triggers - 1) ||
		    !c.in("controlling trigger", w.controlling_trigger, -1, n_triggers - 1) ||
		    !c.in("wall clip", w.clip_num, -1, MAX_WALL_ANIMS - 1))
			return false;
	// A segment of -1 marks an unused entry, whose side isn't looked at. Such entries are normal,
	// as state_collect_saved_game stores the whole table and not just the part in use.
	for (const expl_wall &e : g.expl_walls)
		if (e.segnum != -1 && !valid_side(c, "exploding wall", e.segnum, e.sidenum, highest_segment_index))
			return false;
	for (const active_door &d : g.doors) {
		// Tested before the loop, because n_parts bounds the index into the two wall arrays. A
		// part must have a front wall, while its back wall may be missing (-1).
		if (!c.in("door parts", d.n_parts, 1, 2))
			return false;
		for (int k = 0; k < d.n_parts; ++k)
			if (!c.in("door wall", d.front_wallnum[k], 0, n_walls - 1) || !c.in("door wall", d.back_wallnum[k], -1, n_walls - 1))
				return false;
	}
	for (const cloaking_wall &w : g.cloaking_walls)
		if (!c.in("cloaking wall", w.front_wallnum, 0, n_walls - 1) || !c.in("cloaking wall", w.back_wallnum, -1, n_walls - 1))
			return false;
	for (const trigger &t : g.triggers) {
		// The link count must pass before it serves as a loop bound; a larger one would run past
		// seg and side.
		if (!c.in("trigger links", t.num_links, 0, MAX_WALLS_PER_LINK))
			return false;
		for (int k = 0; k < t.num_links; ++k)
			if (!valid_side(c, "trigger link", t.seg[k], t.side[k], highest_segment_index))
				return false;
	}
	// The overlay's texture index is in the low 14 bits, so the top two are masked off before the
	// test: 0xC005 is texture 5.
	for (const state_side &s : g.sides)
		if (!c.in("side wall", s.wall_num, -1, n_walls - 1) || !c.in("side texture", s.tmap_num, 0, MAX_TEXTURES - 1) ||
		    !c.in("side overlay", s.tmap_num2 & 0x3fff, 0, MAX_TEXTURES - 1))
			return false;
	for (const matcen_info &m : g.robot_makers)
		if (!c.in("robot maker segment", m.segnum, 0, highest_segment_index) ||
		    !c.in("robot maker station", m.fuelcen_num, 0, n_stations - 1))
			return false;
	if (!c.in("reactor links", g.reactor_triggers.num_links, 0, MAX_CONTROLCEN_LINKS))
		return false;
	for (int k = 0; k < g.reactor_triggers.num_links; ++k)
		if (!valid_side(c, "reactor link", g.reactor_triggers.seg[k], g.reactor_triggers.side[k], highest_segment_index))
			return false;
	for (const fuelcen &f : g.stations)
		if (!c.in("station segment", f.segnum, 0, highest_segment_index))
			return false;
	if (!c.in("dead reactor object", g.dead_reactor_object, -1, n_objects - 1))
		return false;
	for (int32_t m : g.marker_objects)
		if (!c.in("marker object", m, -1, n_objects - 1))
			return false;
	// Only slots whose connected is exactly 1 are tested. Whoever uses these players must look at
	// connected before following objnum, which may be out of range in the other slots.
	if (g.coop)
		for (const player_rw &p : g.coop_players)
			if (p.connected == 1 && !c.in("player object", p.objnum, 0, n_objects - 1))
				return false;
	return true;
}

// Writes little-endian values.
struct writer : byte_writer {
	// Writes the number that count() reads back, then the records just as they lie in memory.
	template <class T> void records(const std::vector<T> &v)
	{
		i32(static_cast<int32_t>(v.size()));
		for (const T &r : v)
			bytes(&r, sizeof r);
	}
};

} // namespace

int state_read_header(const uint8_t *data, std::size_t size, bool coop, state_header *h)
{
	cursor c{{data, size}};
	char magic[4];
	c.bytes(magic, 4);
	// Read as raw bytes, since the swap flag can't be set until this value has shown the byte
	// order.
	uint32_t version;
	c.bytes(&version, 4);
	if (!c.ok || std::memcmp(magic, MAGIC, 4) != 0)
		return 0;
	// A file of the other byte order shows its small version in the upper half.
	int swap = (version & 0xffff0000u) != 0;
	// Version 22 is 0x00000016 and shows as 0x16000000 in the other order; its upper half isn't
	// zero, so it is swapped back to 22. This works as long as versions stay below 65536.
	if (swap)
		version = byte_swapped(version);
	if (version < STATE_COMPATIBLE_VERSION)
		return 0;
	// Must come before the game id, the first value that the cursor itself has to swap.
	c.swap = swap;
	// Filled apart from *h, so that a header cut short leaves the caller's copy as it was.
	state_header r;
	r.version = static_cast<int>(version);
	r.swap = swap;
	if (coop) {
		r.game_id = static_cast<uint32_t>(c.i32());
		c.bytes(r.callsign, sizeof r.callsign);
		terminate(r.callsign);
	}
	c.bytes(r.description, sizeof r.description);
	terminate(r.description);
	if (!c.ok)
		return 0;
	*h = r;
	return 1;
}

int state_read_saved_game(const uint8_t *data, std::size_t size, bool coop, int highest_segment_index, saved_game *out,
                          std::string *why)
{
	checker chk;
	// Notes the reason, hands it out if the caller asked for it and gives the 0 to return. After
	// an earlier failure it hands out that older reason, since the checker keeps the first.
	auto refuse = [&](const char *what, long value) {
		chk.fail(what, value);
		if (why)
			*why = chk.why;
		return 0;
	};
	// Comes first because this number sizes the side list and both segment tables.
	if (highest_segment_index < 0 || highest_segment_index >= MAX_SEGMENTS)
		return refuse("highest segment", highest_segment_index);
	saved_game &g = *out;
	// From here on a refusal leaves *out reset or half filled, so it may be used only after a
	// return of 1.
	g = saved_game{};
	if (!state_read_header(data, size, coop, &g.header))
		return refuse("header", 0);
	g.coop = coop;
	cursor c{{data, size, g.header.swap}};
	// Steps over what state_read_header has already parsed: 8 bytes of magic and version, the game
	// id and callsign of a cooperative game, and the description. This sum must change along with
	// the header.
	c.at = 8 + (coop ? 4 + CALLSIGN_LEN + 1 : 0) + STATE_DESC_LEN;
	// Reads a table's size and refuses one that is negative or above its limit. It then fails the
	// cursor and gives 0, so the reads below run on harmlessly over zeros and need no test of
	// their own: a wall count of -1 leaves the reason "walls -1" and an empty table.
	auto count = [&](const char *what, int high) {
		const int32_t n = c.i32();
		if (c.ok && (n < 0 || n > high)) {
			chk.fail(what, n);
			c.ok = false;
		}
		return c.ok ? n : 0;
	};

	c.bytes(g.thumbnail, sizeof g.thumbnail);
	c.bytes(g.palette, sizeof g.palette);
	// Read only to step over it; the writer puts 0 here.
	c.i32();
	c.bytes(g.mission, sizeof g.mission);
	terminate(g.mission);
	g.level = c.i32();
	g.next_level = c.i32();
	g.game_time = c.i32();
	c.bytes(&g.player, sizeof g.player);
	player_rw_swap(&g.player, c.swap);
	terminate(g.player.callsign);
	g.primary_weapon = static_cast<int8_t>(c.u8());
	g.secondary_weapon = static_cast<int8_t>(c.u8());
	g.difficulty = c.i32();
	g.cheats_enabled = c.i32();
	const int n_objects = count("objects", MAX_OBJECTS);
	// A game needs at least the player's own object. The test of c.ok leaves a file cut short, or
	// a count out of range, to be reported with its own reason at the end.
	if (c.ok && n_objects < 1)
		return refuse("objects", n_objects);
	c.records(g.objects, n_objects, object_rw_swap);
	c.records(g.walls, count("walls", MAX_WALLS), wall_swap);
	c.records(g.expl_walls, count("exploding walls", MAX_EXPLODING_WALLS), expl_wall_swap);
	c.records(g.doors, count("open doors", MAX_DOORS), active_door_swap);
	c.records(g.cloaking_walls, count("cloaking walls", MAX_CLOAKING_WALLS), cloaking_wall_swap);
	c.records(g.triggers, count("triggers", MAX_TRIGGERS), trigger_swap);
	// The file gives no number of sides; it follows from the level. So highest_segment_index must
	// be that of the saved level, or all later blocks are read from the wrong place.
	g.sides.resize(static_cast<std::size_t>(highest_segment_index + 1) * MAX_SIDES_PER_SEGMENT);
	for (state_side &s : g.sides) {
		s.wall_num = c.i16();
		s.tmap_num = c.i16();
		s.tmap_num2 = c.i16();
	}
	g.reactor_destroyed = c.i32();
	g.countdown = c.i32();
	c.records(g.robot_makers, count("robot makers", MAX_ROBOT_CENTERS), matcen_info_swap);
	c.bytes(&g.reactor_triggers, sizeof g.reactor_triggers);
	control_center_triggers_swap(&g.reactor_triggers, c.swap);
	c.records(g.stations, count("stations", MAX_NUM_FUELCENS), fuelcen_swap);
	g.reactor_been_hit = c.i32();
	g.reactor_player_seen = c.i32();
	g.reactor_next_fire_time = c.i32();
	g.reactor_present = c.i32();
	g.dead_reactor_object = c.i32();
	// The AI block has no length in front, so ai_state_length works it out from the bytes, the
	// version and the byte order. The block is kept as raw bytes in the file's own order; whoever
	// decodes it needs header.swap and header.version.
	if (c.ok) {
		const long ai = ai_state_length(data + c.at, size - c.at, g.header.version, c.swap);
		if (ai < 0)
			return refuse("AI block", static_cast<long>(c.at));
		g.ai_block.assign(data + c.at, data + c.at + ai);
		c.at += static_cast<std::size_t>(ai);
	}
	c.segment_block(g.automap, highest_segment_index);
	g.game_id = static_cast<uint32_t>(c.i32());
	g.rapidfire = c.i32();
	c.i32();
	c.i32();
	for (int32_t &m : g.marker_objects)
		m = c.i32();
	// These bytes, and the two values before the markers, are skipped to keep the position right;
	// the writer fills them with zeros.
	uint8_t reserved[144];
	c.bytes(reserved, sizeof reserved);
	for (char(&m)[MARKER_MESSAGE_LEN] : g.marker_messages) {
		c.bytes(m, sizeof m);
		terminate(m);
	}
	g.afterburner_charge = c.i32();
	c.bytes(g.primary_last_was_super, sizeof g.primary_last_was_super);
	c.bytes(g.secondary_last_was_super, sizeof g.secondary_last_was_super);
	g.flash_effect = c.i32();
	g.flash_last_played = c.i32();
	for (int32_t &p : g.palette_add)
		p = c.i32();
	c.segment_block(g.light, highest_segment_index);
	g.first_secret_visit = c.i32();
	// Older files have nothing here. Reading it regardless would take the first bytes of the
	// cooperative players, or run past the end of a single-player file.
	if (g.header.version >= 22)
		g.omega_charge = c.i32();
	if (coop) {
		for (player_rw &p : g.coop_players) {
			c.bytes(&p, sizeof p);
			player_rw_swap(&p, c.swap);
			terminate(p.callsign);
		}
		state_netgame &n = g.netgame;
		c.bytes(n.mission_title, sizeof n.mission_title);
		terminate(n.mission_title);
		c.bytes(n.mission_name, sizeof n.mission_name);
		terminate(n.mission_name);
		n.levelnum = c.i32();
		n.difficulty = c.u8();
		n.game_status = c.u8();
		n.numplayers = c.u8();
		n.max_numplayers = c.u8();
		n.numconnected = c.u8();
		n.level_time = c.i32();
	}
	// If count() failed the cursor, its reason stands. Without a reason the reads ran past the
	// end, and the file's size is reported.
	if (!c.ok) {
		if (chk.why.empty())
			return refuse("cut short at", static_cast<long>(size));
		if (why)
			*why = chk.why;
		return 0;
	}
	// A later version may carry more; ours ends here.
	if (g.header.version <= STATE_VERSION && c.at != size)
		return refuse("bytes beyond the end", static_cast<long>(size - c.at));
	// Comes last because the tables refer to each other, walls to triggers and doors to walls, so
	// all their sizes must be known.
	if (!check(g, highest_segment_index, chk)) {
		if (why)
			*why = chk.why;
		return 0;
	}
	return 1;
}

std::vector<uint8_t> state_write_saved_game(const saved_game &g)
{
	// The AI block is written just as it was read, while the rest goes out as STATE_VERSION. A
	// record from a file of the other byte order or of an older version would mix two forms, so it
	// is refused with an empty result.
	if (g.header.swap || g.header.version < STATE_VERSION)
		return {};
	writer w;
	w.bytes(MAGIC, 4);
	w.i32(STATE_VERSION);
	if (g.coop) {
		w.i32(static_cast<int32_t>(g.header.game_id));
		w.bytes(g.header.callsign, sizeof g.header.callsign);
	}
	w.bytes(g.header.description, sizeof g.header.description);
	w.bytes(g.thumbnail, sizeof g.thumbnail);
	w.bytes(g.palette, sizeof g.palette);
	w.i32(0);
	w.bytes(g.mission, sizeof g.mission);
	w.i32(g.level);
	w.i32(g.next_level);
	// Stands where the reader takes game_time, so the record's own value isn't written. The
	// collected times are distances from the moment of saving, which agrees with a clock of 0.
	w.i32(0);
	w.bytes(&g.player, sizeof g.player);
	w.bytes(&g.primary_weapon, 1);
	w.bytes(&g.secondary_weapon, 1);
	w.i32(g.difficulty);
	w.i32(g.cheats_enabled);
	w.records(g.objects);
	w.records(g.walls);
	w.records(g.expl_walls);
	w.records(g.doors);
	w.records(g.cloaking_walls);
	w.records(g.triggers);
	// No count goes out, unlike the tables around it, as the reader knows the number of sides from
	// the level.
	for (const state_side &s : g.sides) {
		w.i16(s.wall_num);
		w.i16(s.tmap_num);
		w.i16(s.tmap_num2);
	}
	w.i32(g.reactor_destroyed);
	w.i32(g.countdown);
	w.records(g.robot_makers);
	w.bytes(&g.reactor_triggers, sizeof g.reactor_triggers);
	w.records(g.stations);
	w.i32(g.reactor_been_hit);
	w.i32(g.reactor_player_seen);
	w.i32(g.reactor_next_fire_time);
	w.i32(g.reactor_present);
	w.i32(g.dead_reactor_object);
	// Neither this block nor the segment tables state their length, so automap and light must have
	// just the size that segment_block() works out for the level.
	w.bytes(g.ai_block.data(), g.ai_block.size());
	w.bytes(g.automap.data(), g.automap.size());
	w.i32(static_cast<int32_t>(g.game_id));
	w.i32(g.rapidfire);
	w.i32(0);
	w.i32(0);
	for (int32_t m : g.marker_objects)
		w.i32(m);
	const uint8_t reserved[144] = {};
	w.bytes(reserved, sizeof reserved);
	w.bytes(g.marker_messages, sizeof g.marker_messages);
	w.i32(g.afterburner_charge);
	w.bytes(g.primary_last_was_super, sizeof g.primary_last_was_super);
	w.bytes(g.secondary_last_was_super, sizeof g.secondary_last_was_super);
	w.i32(g.flash_effect);
	w.i32(g.flash_last_played);
	for (int32_t p : g.palette_add)
		w.i32(p);
	w.bytes(g.light.data(), g.light.size());
	w.i32(g.first_secret_visit);
	// Written without a test of the version, so STATE_VERSION must be at least 22 for the reader
	// to take it.
	w.i32(g.omega_charge);
	if (g.coop) {
		w.bytes(g.coop_players, sizeof g.coop_players);
		const state_netgame &n = g.netgame;
		w.bytes(n.mission_title, sizeof n.mission_title);
		w.bytes(n.mission_name, sizeof n.mission_name);
		w.i32(n.levelnum);
		for (uint8_t b : {n.difficulty, n.game_status, n.numplayers, n.max_numplayers, n.numconnected})
			w.bytes(&b, 1);
		w.i32(n.level_time);
	}
	// The vector is a member of the local writer and not itself a local, so without the move it
	// would be copied.
	return std::move(w.out);
}

void state_collect_saved_game(saved_game *out, const char *description)
{
	saved_game &g = *out;
	// Everything the record held is dropped. The thumbnail and the palette aren't filled below, so
	// a caller who wants them must put them in after this call.
	g = saved_game{};
	g.coop = (Game_mode & GAME_MODE_COOP) != 0;
	g.header.version = STATE_VERSION;
	// The id goes into the record twice: here for the header, which only a cooperative file
	// writes, and further down for the body, which every file writes.
	g.header.game_id = state_game_id;
	std::snprintf(g.header.callsign, sizeof g.header.callsign, "%s", Players[Player_num].callsign);
	std::snprintf(g.header.description, sizeof g.header.description, "%s", description ? description : "");
	if (Current_mission && Current_mission->filename)
		std::snprintf(g.mission, sizeof g.mission, "%s", Current_mission->filename);
	g.level = Current_level_num;
	g.next_level = Next_level_num;
	state_player_to_player_rw(&Players[Player_num], &g.player);
	g.primary_weapon = static_cast<int8_t>(Primary_weapon);
	g.secondary_weapon = static_cast<int8_t>(Secondary_weapon);
	g.difficulty = Difficulty_level;
	g.cheats_enabled = cheats.enabled;
	// The highest index is itself in use, hence the + 1. Objects keep their positions, unused ones
	// between them included, because next, prev, attached_obj and the player's objnum are indexes
	// into this list.
	g.objects.resize(static_cast<std::size_t>(Highest_object_index + 1));
	for (int i = 0; i <= Highest_object_index; ++i)
		state_object_to_object_rw(&Objects[i], &g.objects[static_cast<std::size_t>(i)]);
	g.walls.assign(Walls, Walls + Num_walls);
	// The whole table is stored, as its unused entries may lie anywhere and are told by a segment
	// of -1.
	g.expl_walls.assign(expl_wall_list, expl_wall_list + MAX_EXPLODING_WALLS);
	g.doors.assign(ActiveDoors, ActiveDoors + Num_open_doors);
	g.cloaking_walls.assign(CloakingWalls, CloakingWalls + Num_cloaking_walls);
	g.triggers.assign(Triggers, Triggers + Num_triggers);
	// Segment by segment and side by side, the order in which the reader fills the list.
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (const side &sd : Segments[s].sides)
			g.sides.push_back({sd.wall_num, sd.tmap_num, sd.tmap_num2});
	g.reactor_destroyed = Control_center_destroyed;
	g.countdown = Countdown_timer;
	g.robot_makers.assign(RobotCenters, RobotCenters + Num_robot_centers);
	g.reactor_triggers = ControlCenterTriggers;
	g.stations.assign(Station, Station + Num_fuelcenters);
	g.reactor_been_hit = Control_center_been_hit;
	g.reactor_player_seen = Control_center_player_been_seen;
	g.reactor_next_fire_time = Control_center_next_fire_time;
	g.reactor_present = Control_center_present;
	g.dead_reactor_object = Dead_controlcen_object_num;
	g.ai_block = ai_state_bytes();
	// The same size as in segment_block(), so a small level also copies the entries beyond its
	// last segment; the live tables must be at least that long.
	const std::size_t block = static_cast<std::size_t>(std::max(STATE_SEGMENT_BLOCK, Highest_segment_index + 1));
	g.automap.assign(Automap_visited, Automap_visited + block);
	g.game_id = state_game_id;
	g.rapidfire = cheats.rapidfire;
	std::copy(std::begin(MarkerObject), std::end(MarkerObject), g.marker_objects);
	std::memcpy(g.marker_messages, MarkerMessage, sizeof g.marker_messages);
	g.afterburner_charge = Afterburner_charge;
	std::copy(std::begin(Primary_last_was_super), std::end(Primary_last_was_super), g.primary_last_was_super);
	std::copy(std::begin(Secondary_last_was_super), std::end(Secondary_last_was_super), g.secondary_last_was_super);
	g.flash_effect = Flash_effect;
	g.flash_last_played = ai_relative_time(Time_flash_last_played);
	g.palette_add[0] = PaletteRedAdd;
	g.palette_add[1] = PaletteGreenAdd;
	g.palette_add[2] = PaletteBlueAdd;
	g.light.assign(Light_subtracted, Light_subtracted + block);
	g.first_secret_visit = First_secret_visit;
	g.omega_charge = Omega_charge;
	if (g.coop) {
		// Every slot is stored, connected or not, because the file has room for a fixed number of
		// players.
		for (int i = 0; i < MAX_PLAYERS; ++i)
			state_player_to_player_rw(&Players[i], &g.coop_players[i]);
		state_netgame &n = g.netgame;
		if (Current_mission)
			std::snprintf(n.mission_title, sizeof n.mission_title, "%s", Current_mission->mission_name);
		std::snprintf(n.mission_name, sizeof n.mission_name, "%s", g.mission);
		n.levelnum = Current_level_num;
		n.difficulty = static_cast<uint8_t>(Difficulty_level);
		n.numplayers = static_cast<uint8_t>(N_players);
		n.max_numplayers = MAX_PLAYERS;
		n.numconnected = static_cast<uint8_t>(N_players);
	}
}

int state_load_saved_game(const char *filename, bool coop, int highest_segment_index, saved_game *g, std::string *why)
{
	PHYSFS_File *fp = PHYSFS_openRead(filename);
	if (!fp) {
		if (why)
			*why = "cannot open";
		return 0;
	}
	std::vector<uint8_t> bytes;
	uint8_t chunk[65536];
	PHYSFS_sint64 got;
	// The loop ends at the end of the file and also on a read error, which is negative. After an
	// error the bytes so far go to the parser, which finds them too short.
	while ((got = PHYSFS_readBytes(fp, chunk, sizeof chunk)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + got);
	PHYSFS_close(fp);
	return state_read_saved_game(bytes.data(), bytes.size(), coop, highest_segment_index, g, why);
}

int state_store_saved_game(const char *filename, const saved_game &g)
{
	// The bytes are made before the file is opened, as opening for writing empties an existing
	// file. A refused record thus leaves the old save in place.
	const std::vector<uint8_t> bytes = state_write_saved_game(g);
	if (bytes.empty())
		return 0;
	PHYSFS_File *fp = PHYSFS_openWrite(filename);
	if (!fp)
		return 0;
	const bool written = PHYSFS_writeBytes(fp, bytes.data(), bytes.size()) == static_cast<PHYSFS_sint64>(bytes.size());
	// The close comes first in the condition so that it happens even after a short write. Its
	// result counts too, since buffered bytes may fail only when they are flushed there.
	return PHYSFS_close(fp) != 0 && written;
}

int state_total_countdown_time(fix countdown)
{
	// Whole seconds, with the fraction dropped toward zero: 2.5 s is 163840 and gives 2, and -0.5
	// s gives 0.
	return countdown / F1_0;
}
