/*
 * Packs the AI state into one untagged run of bytes and brings it back. Saving reads the globals
 * straight into a growing buffer. Restoring takes two steps: parse_block fills the shared
 * Restore_block and may refuse, then apply_block brings values into range and copies them to the
 * globals, so a refused block leaves the game as it was. With no tags or lengths in the data,
 * writer and parser must go through the fields in the same order, and the version number alone
 * tells which later parts are present.
 */
#include "combat/aisave.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "combat/aipath.h"
#include "combat/boss.h"
#include "combat/thief.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "world/segment.h"

namespace {

// With F1_0 as one second this is -1179648000, which still fits the 32 bits a stored time has.
constexpr fix64 OLDEST_TIME = -static_cast<fix64>(F1_0) * 18000;

// Writes little-endian values into a buffer.
struct block_writer : byte_writer {
	void vec(const vms_vector &v)
	{
		i32(v.x);
		i32(v.y);
		i32(v.z);
	}
	// Times are made relative here on writing, while the reader's time() adds nothing back.
	void time(fix64 t) { i32(ai_relative_time(t)); }
};

// Reads values of either byte order from the block's bytes; any read past the end marks the
// block bad.
struct block_reader : byte_reader {
	void vec(vms_vector &v)
	{
		v.x = i32();
		v.y = i32();
		v.z = i32();
	}
	fix64 time() { return static_cast<fix64>(i32()); }
};

// Goes through ai_local_rw so that the conversion of times happens in one place, then writes value
// by value, which fixes the byte order whatever the machine. The sequence must stay in step with
// read_ai_local.
void write_ai_local(block_writer &w, const ai_local &ail)
{
	ai_local_rw rw;
	state_ai_local_to_ai_local_rw(&ail, &rw);
	const int32_t ints[15] = {rw.player_awareness_type, rw.retry_count, rw.consecutive_retries, rw.mode,
	                          rw.previous_visibility,   rw.rapidfire_count, rw.goal_segment, rw.next_action_time,
	                          rw.next_fire,             rw.next_fire2,  rw.player_awareness_time, rw.time_player_seen,
	                          rw.time_player_sound_attacked, rw.next_misc_sound_time, rw.time_since_processed};
	for (int32_t v : ints)
		w.i32(v);
	for (const vms_angles &a : rw.goal_angles) {
		w.i16(a.p);
		w.i16(a.b);
		w.i16(a.h);
	}
	for (const vms_angles &a : rw.delta_angles) {
		w.i16(a.p);
		w.i16(a.b);
		w.i16(a.h);
	}
	for (int8_t s : rw.gun_goal_state)
		w.u8(static_cast<uint8_t>(s));
	for (int8_t s : rw.gun_achieved_state)
		w.u8(static_cast<uint8_t>(s));
}

// Mirror of write_ai_local. Three fields go through time() because they are 64-bit clock times;
// the rest are plain 32-bit values. Nothing is checked here: make_harmless does that once the
// whole block has been accepted.
void read_ai_local(block_reader &r, ai_local &ail)
{
	ail.player_awareness_type = r.i32();
	ail.retry_count = r.i32();
	ail.consecutive_retries = r.i32();
	ail.mode = r.i32();
	ail.previous_visibility = r.i32();
	ail.rapidfire_count = r.i32();
	ail.goal_segment = r.i32();
	ail.next_action_time = r.i32();
	ail.next_fire = r.i32();
	ail.next_fire2 = r.i32();
	ail.player_awareness_time = r.i32();
	ail.time_player_seen = r.time();
	ail.time_player_sound_attacked = r.time();
	ail.next_misc_sound_time = r.time();
	ail.time_since_processed = r.i32();
	for (vms_angles &a : ail.goal_angles) {
		a.p = r.i16();
		a.b = r.i16();
		a.h = r.i16();
	}
	for (vms_angles &a : ail.delta_angles) {
		a.p = r.i16();
		a.b = r.i16();
		a.h = r.i16();
	}
	for (int8_t &s : ail.gun_goal_state)
		s = static_cast<int8_t>(r.u8());
	for (int8_t &s : ail.gun_achieved_state)
		s = static_cast<int8_t>(r.u8());
}

// What a restored record may hold; the awareness indexes the state table.
void make_harmless(ai_local &ail)
{
	if (ail.mode < 0 || ail.mode > AIM_MAX)
		ail.mode = AIM_STILL;
	if (ail.player_awareness_type < AWARENESS_NONE || ail.player_awareness_type > AWARENESS_WEAPON_ROBOT)
		ail.player_awareness_type = AWARENESS_NONE;
	if (ail.previous_visibility < 0 || ail.previous_visibility > 2)
		ail.previous_visibility = 0;
	// -1 stays allowed as no goal. The upper limit comes from the loaded level, so the level must
	// be in place before a block is applied.
	if (ail.goal_segment < -1 || ail.goal_segment > Highest_segment_index)
		ail.goal_segment = -1;
	for (int8_t &s : ail.gun_goal_state)
		if (s < 0 || s > AIS_MAX)
			s = AIS_REST;
	for (int8_t &s : ail.gun_achieved_state)
		if (s < 0 || s > AIS_MAX)
			s = AIS_REST;
}

// Everything the block holds, read in full before any of it is taken.
struct ai_block {
	int32_t initialized, agitation;
	ai_local locals[MAX_OBJECTS];
	point_seg points[MAX_POINT_SEGS];
	ai_cloak_info cloak[MAX_AI_CLOAK_INFO];
	fix64 cloak_start, cloak_end, last_teleport, last_gate, dying_start, hit_time;
	fix teleport_interval, cloak_interval, cloak_duration, gate_interval;
	int dying, dying_sound;
	// These defaults are what apply_block hands on when the version is too old to hold the
	// guide-bot's values.
	int32_t escort_kill = -1, escort_goal = -1, escort_special = -1, escort_index = -1;
	fix64 escort_last_path = 0;
	uint8_t stolen[MAX_STOLEN_ITEMS];
	int32_t free_index = -1;
	int32_t n_teleport = -1, n_gate = -1;
	int16_t teleport[MAX_BOSS_TELEPORT_SEGS], gate[MAX_BOSS_TELEPORT_SEGS];
};

// Carries the data from parse_block to apply_block. Each parse overwrites it, even one that only
// asks for the length, so applying must directly follow the parse it belongs to.
ai_block Restore_block;

} // namespace

fix ai_relative_time(fix64 t)
{
	// The difference is taken in 64 bits and clamped before narrowing. Five seconds ago gives -5 *
	// F1_0; an event 20000 s ago gives -18000 * F1_0.
	fix64 rel = t - GameTime64;
	if (rel < OLDEST_TIME)
		rel = OLDEST_TIME;
	if (rel > INT32_MAX)
		rel = INT32_MAX;
	return static_cast<fix>(rel);
}

void state_ai_local_to_ai_local_rw(const ai_local *ail, ai_local_rw *rw)
{
	std::memset(rw, 0, sizeof *rw);
	rw->player_awareness_type = ail->player_awareness_type;
	rw->retry_count = ail->retry_count;
	rw->consecutive_retries = ail->consecutive_retries;
	rw->mode = ail->mode;
	rw->previous_visibility = ail->previous_visibility;
	rw->rapidfire_count = ail->rapidfire_count;
	rw->goal_segment = ail->goal_segment;
	rw->next_action_time = ail->next_action_time;
	rw->next_fire = ail->next_fire;
	rw->next_fire2 = ail->next_fire2;
	rw->player_awareness_time = ail->player_awareness_time;
	// Only these three are clock times and become relative to now; the other fields are copied as
	// they are.
	rw->time_player_seen = ai_relative_time(ail->time_player_seen);
	rw->time_player_sound_attacked = ai_relative_time(ail->time_player_sound_attacked);
	rw->next_misc_sound_time = ai_relative_time(ail->next_misc_sound_time);
	rw->time_since_processed = ail->time_since_processed;
	std::copy(std::begin(ail->goal_angles), std::end(ail->goal_angles), rw->goal_angles);
	std::copy(std::begin(ail->delta_angles), std::end(ail->delta_angles), rw->delta_angles);
	std::copy(std::begin(ail->gun_goal_state), std::end(ail->gun_goal_state), rw->gun_goal_state);
	std::copy(std::begin(ail->gun_achieved_state), std::end(ail->gun_achieved_state), rw->gun_achieved_state);
}

// Builds the whole block in memory from the globals without changing them. Any field added here
// needs its twin in parse_block behind a new version test, or older blocks would be read out of
// step.
std::vector<uint8_t> ai_state_bytes()
{
	block_writer w;
	w.out.reserve(320000);
	w.i32(Ai_initialized);
	w.i32(Overall_agitation);
	for (const ai_local &ail : Ai_local_info)
		write_ai_local(w, ail);
	for (const point_seg &p : Point_segs) {
		w.i32(p.segnum);
		w.vec(p.point);
	}
	for (const ai_cloak_info &c : Ai_cloak_info) {
		w.time(c.last_time);
		w.i32(c.last_segment);
		w.vec(c.last_position);
	}
	w.time(Boss_cloak_start_time);
	w.time(Boss_cloak_end_time);
	w.time(Last_teleport_time);
	w.i32(Boss_teleport_interval);
	w.i32(Boss_cloak_interval);
	w.i32(Boss_cloak_duration);
	w.time(Last_gate_time);
	w.i32(Gate_interval);
	// Zero means no death is running and has to stay zero: made relative, it would become minus
	// the game time and read back as a death in progress.
	if (Boss_dying_start_time == 0)
		w.i32(0);
	else {
		// A death that began this very moment must still read as dying.
		const fix rel = ai_relative_time(Boss_dying_start_time);
		w.i32(rel == 0 ? -1 : rel);
	}
	w.i32(static_cast<uint8_t>(Boss_dying));
	w.i32(static_cast<uint8_t>(Boss_dying_sound_playing));
	w.time(Boss_hit_time);
	w.i32(Escort_kill_object);
	w.time(Escort_last_path_created);
	w.i32(Escort_goal_object);
	w.i32(Escort_special_goal);
	w.i32(Escort_goal_index);
	for (uint8_t s : Stolen_items)
		w.u8(s);
	// Stored as an index into the pool, since a pointer would mean nothing in the next run.
	w.i32(point_segs_free_index());
	// Clamped to the table size, so the loops below stay inside the lists and parse_block accepts
	// the counts.
	const int n_tele = std::clamp(Num_boss_teleport_segs, 0, MAX_BOSS_TELEPORT_SEGS);
	const int n_gate = std::clamp(Num_boss_gate_segs, 0, MAX_BOSS_TELEPORT_SEGS);
	w.i32(n_tele);
	w.i32(n_gate);
	// The gate list comes first although its count was written second; the parser follows the same
	// order.
	for (int i = 0; i < n_gate; ++i)
		w.i16(Boss_gate_segs[i]);
	for (int i = 0; i < n_tele; ++i)
		w.i16(Boss_teleport_segs[i]);
	// out is a member of w, so a plain return would copy the buffer; the move hands it over.
	return std::move(w.out);
}

int ai_save_state(PHYSFS_File *fp)
{
	const std::vector<uint8_t> bytes = ai_state_bytes();
	// PHYSFS_writeBytes gives -1 or a short count on failure, hence the signed comparison with the
	// full size.
	return PHYSFS_writeBytes(fp, bytes.data(), bytes.size()) == static_cast<PHYSFS_sint64>(bytes.size());
}

namespace {

// Reads the block into Restore_block; its length, or -1 when it is refused. Nothing of the game
// changes.
long parse_block(const uint8_t *data, std::size_t size, int version, int swap)
{
	ai_block &b = Restore_block;
	// Clears what an earlier parse left, so parts this version lacks keep their defaults and not
	// another game's values.
	b = ai_block{};
	block_reader r{{data, size, swap}};
	b.initialized = r.i32();
	b.agitation = r.i32();
	for (ai_local &ail : b.locals)
		read_ai_local(r, ail);
	for (point_seg &p : b.points) {
		p.segnum = r.i32();
		r.vec(p.point);
	}
	for (ai_cloak_info &c : b.cloak) {
		c.last_time = r.time();
		c.last_segment = r.i32();
		r.vec(c.last_position);
	}
	b.cloak_start = r.time();
	b.cloak_end = r.time();
	b.last_teleport = r.time();
	b.teleport_interval = r.i32();
	b.cloak_interval = r.i32();
	b.cloak_duration = r.i32();
	b.last_gate = r.time();
	b.gate_interval = r.i32();
	b.dying_start = r.time();
	// Each flag takes four bytes with its value in the first, which is where the writer's
	// little-endian 32-bit value puts it.
	uint8_t flag[4];
	r.bytes(flag, 4);
	b.dying = flag[0];
	r.bytes(flag, 4);
	b.dying_sound = flag[0];
	b.hit_time = r.time();
	// Blocks up to version 7 hold no stolen items, yet apply_block always passes the list on;
	// every slot then reads 255 rather than the 0 left by the reset.
	std::fill(std::begin(b.stolen), std::end(b.stolen), 255);
	if (version > 7) {
		b.escort_kill = r.i32();
		b.escort_last_path = r.time();
		b.escort_goal = r.i32();
		b.escort_special = r.i32();
		b.escort_index = r.i32();
		r.bytes(b.stolen, MAX_STOLEN_ITEMS);
	}
	if (version > 14) {
		b.free_index = r.i32();
		// MAX_POINT_SEGS itself is valid: the pool is full and the free pointer stands one past
		// the last entry.
		if (b.free_index < 0 || b.free_index > MAX_POINT_SEGS)
			return -1;
	}
	if (version > 20) {
		b.n_teleport = r.i32();
		b.n_gate = r.i32();
		// Tested before the loops below, which use these counts to index fixed tables.
		if (b.n_teleport < 0 || b.n_teleport > MAX_BOSS_TELEPORT_SEGS || b.n_gate < 0 || b.n_gate > MAX_BOSS_TELEPORT_SEGS)
			return -1;
		for (int i = 0; i < b.n_gate; ++i)
			b.gate[i] = r.i16();
		for (int i = 0; i < b.n_teleport; ++i)
			b.teleport[i] = r.i16();
	}
	// One test at the end covers every read above, as running past the end only marks the reader.
	// The position is the number of bytes the block took.
	return r.ok ? static_cast<long>(r.at) : -1;
}

// Cannot fail, so it may run only after parse_block accepted the block for the same version. The
// level and the objects must already be loaded, because segment limits and the robot loop at the
// end depend on them.
void apply_block(int version)
{
	ai_block &b = Restore_block;
	Ai_initialized = b.initialized;
	Overall_agitation = std::clamp<int32_t>(b.agitation, 0, 100);
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		make_harmless(b.locals[i]);
		Ai_local_info[i] = b.locals[i];
	}
	for (int i = 0; i < MAX_POINT_SEGS; ++i) {
		point_seg p = b.points[i];
		// A point with an impossible segment is marked -1 but keeps its place, so indices into the
		// pool still match.
		if (p.segnum < 0 || p.segnum > Highest_segment_index)
			p.segnum = -1;
		Point_segs[i] = p;
	}
	for (int i = 0; i < MAX_AI_CLOAK_INFO; ++i) {
		ai_cloak_info c = b.cloak[i];
		if (c.last_segment < 0 || c.last_segment > Highest_segment_index)
			c.last_segment = -1;
		Ai_cloak_info[i] = c;
	}
	Boss_cloak_start_time = b.cloak_start;
	Boss_cloak_end_time = b.cloak_end;
	Last_teleport_time = b.last_teleport;
	Boss_teleport_interval = b.teleport_interval;
	Boss_cloak_interval = b.cloak_interval;
	Boss_cloak_duration = b.cloak_duration;
	Last_gate_time = b.last_gate;
	Gate_interval = b.gate_interval;
	Boss_dying_start_time = b.dying_start;
	Boss_dying = b.dying;
	Boss_dying_sound_playing = b.dying_sound;
	Boss_hit_time = b.hit_time;
	Escort_kill_object = b.escort_kill;
	Escort_last_path_created = b.escort_last_path;
	Escort_goal_object = b.escort_goal;
	Escort_special_goal = b.escort_special;
	Escort_goal_index = b.escort_index;
	// The guide-bot's goals from a saved game, kept within their ranges.
	escort_validate_saved_goals();
	set_stolen_items(b.stolen);
	if (version > 20) {
		// A bad segment becomes 0 instead of being dropped, which keeps the counts right. For
		// versions up to 20 this branch is skipped and the boss lists stay as they are.
		auto segs_in_range = [](int16_t *list, int n) {
			for (int i = 0; i < n; ++i)
				if (list[i] < 0 || list[i] > Highest_segment_index)
					list[i] = 0;
		};
		segs_in_range(b.teleport, b.n_teleport);
		segs_in_range(b.gate, b.n_gate);
		Num_boss_teleport_segs = b.n_teleport;
		Num_boss_gate_segs = b.n_gate;
		std::copy(b.teleport, b.teleport + b.n_teleport, Boss_teleport_segs);
		std::copy(b.gate, b.gate + b.n_gate, Boss_gate_segs);
	}
	if (version > 14) {
		// Set after the points were copied and before the robots are checked. Blocks up to version
		// 14 hold no free index, so nothing tells which part of the pool is in use, and all paths
		// are reset instead.
		Point_segs_free_ptr = Point_segs + b.free_index;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && Objects[i].control_type == CT_AI)
				ai_validate_static(&Objects[i]);
	} else
		ai_reset_all_paths();
}

} // namespace

// Runs the full parse and drops the result. The game is untouched, but Restore_block is
// overwritten.
long ai_state_length(const uint8_t *data, std::size_t size, int version, int swap)
{
	return parse_block(data, size, version, swap);
}

int ai_restore_state_bytes(const uint8_t *data, std::size_t size, int version, int swap)
{
	if (parse_block(data, size, version, swap) < 0)
		return 0;
	apply_block(version);
	return 1;
}

int ai_restore_state(PHYSFS_File *fp, int version, int swap)
{
	// The block's length follows from its own counts: read what is left, then step back to the
	// block's end.
	const PHYSFS_sint64 start = PHYSFS_tell(fp), length = PHYSFS_fileLength(fp);
	// Both calls return -1 on failure; the test also keeps the buffer size below from going
	// negative.
	if (start < 0 || length < start)
		return 0;
	std::vector<uint8_t> rest(static_cast<std::size_t>(length - start));
	const PHYSFS_sint64 got = PHYSFS_readBytes(fp, rest.data(), rest.size());
	if (got < 0)
		return 0;
	const long used = parse_block(rest.data(), static_cast<std::size_t>(got), version, swap);
	if (used < 0)
		return 0;
	// The read ran to the end of the file, so the position is put right behind this block for
	// whoever reads next: a start of 1000 and 47000 bytes used gives 48000. After a refusal the
	// position is not put back.
	PHYSFS_seek(fp, static_cast<PHYSFS_uint64>(start + used));
	apply_block(version);
	return 1;
}
