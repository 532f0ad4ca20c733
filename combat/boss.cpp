/*
 * Drives a boss's cloak and teleport, the robots it brings into the mine, and the death rolls of
 * bosses and other robots. The segment lists must be filled by init_boss_segments beforehand,
 * because teleport_boss and a gate_in_robot call without a segment draw from them and give up
 * while they are empty. Gating and spewing both end in gate_robot, so they share one timer and one
 * limit on living robots. Both kinds of death run through do_robot_dying_frame, with the progress
 * kept in globals for a boss and in the robot's own AI data otherwise.
 */
#include "combat/boss.h"

#include <algorithm>
#include <vector>

#include "audio/digi.h"
#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/morph.h"
#include "combat/thief.h"
#include "data/polyobj.h"
#include "data/vclip.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/call_trace.h"
#include "world/collide.h"
#include "world/fuelcen.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/wall.h"

fix64 Boss_cloak_start_time = 0, Boss_cloak_end_time = 0;

// These tables are indexed by boss kind, so a negative kind must be turned away before any lookup.
const uint8_t Boss_teleports[NUM_BOSS_KINDS] = {1, 1, 1, 1, 1, 1, 1, 1};
const uint8_t Boss_spew_more[NUM_BOSS_KINDS] = {0, 1, 0, 0, 0, 0, 0, 0};
const uint8_t Boss_spews_bots_energy[NUM_BOSS_KINDS] = {1, 1, 0, 1, 0, 1, 1, 1};
const uint8_t Boss_spews_bots_matter[NUM_BOSS_KINDS] = {0, 0, 1, 1, 1, 1, 0, 1};
const uint8_t Boss_invulnerable_energy[NUM_BOSS_KINDS] = {0, 0, 1, 1, 0, 0, 0, 0};
const uint8_t Boss_invulnerable_matter[NUM_BOSS_KINDS] = {0, 0, 0, 0, 1, 1, 1, 0};
const uint8_t Boss_invulnerable_spot[NUM_BOSS_KINDS] = {0, 0, 0, 0, 0, 1, 0, 1};

// Unused slots hold -1 and come last in a row; Max_spew_bots gives the number of leading slots to
// draw from, so the two tables must change together.
const int8_t Spew_bots[NUM_BOSS_KINDS][MAX_SPEW_BOTS] = {
	{38, 40, -1}, {37, -1, -1}, {43, 57, -1}, {26, 27, 58}, {59, 58, 54}, {60, 61, 54}, {69, 29, 24}, {72, 60, 73},
};
const int8_t Max_spew_bots[NUM_BOSS_KINDS] = {2, 1, 2, 3, 3, 3, 3, 3};

fix Boss_invulnerable_dot = 0;
fix64 Last_gate_time = 0;
fix Gate_interval = 6 * F1_0;

namespace {

bool network_game()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}

// The boss kind of the robot, or a negative value for a boss of no kind and for other robots.
int boss_kind(const object *objp)
{
	// The id is checked before it indexes Robot_info.
	if (objp->id >= N_robot_types)
		return BOSS_KIND_NONE;
	return boss_kind_of(Robot_info[objp->id].boss_flag);
}

// Makes a failed attempt cost a quarter of the interval instead of all of it. With the interval at
// 6 seconds, the last gate is put 4.5 seconds back, so the next try is allowed 1.5 seconds from
// now.
void refuse_gate(fix64 now)
{
	Last_gate_time = now - (Gate_interval / 4) * 3;
}

}

// The boss's cloak and teleport.

void do_boss_stuff(object *objp, int player_visibility)
{
	const fix64 now = GameTime64;
	// A boss out of sight acts only within two seconds of its last hit. The cloaked branch below
	// renews that hit time, which keeps an unseen boss coming through here until its cloak is
	// taken off.
	if (!player_visibility && now - Boss_hit_time > F1_0 * 2)
		return;
	const int kind = boss_kind(objp);
	// Boss flags outside the tables name bosses that never teleport.
	if (Boss_dying || kind < 0 || !Boss_teleports[kind])
		return;
	ai_static &ai = objp->ctype.ai_info;
	if (ai.cloaked) {
		// While cloaked the boss keeps acting as if just hit.
		Boss_hit_time = now;
		// The margins keep a teleport away from both ends of the cloak, so the jump isn't made
		// just as the boss fades or reappears. The awareness call stands last and is made only
		// when the timing allows a teleport.
		if (now - Boss_cloak_start_time > BOSS_TELEPORT_MARGIN && Boss_cloak_end_time - now > BOSS_TELEPORT_MARGIN &&
		    now - Last_teleport_time > Boss_teleport_interval && ai_multiplayer_awareness(objp, 98))
			teleport_boss(objp);
		// A clock that reads earlier than the cloak's start also ends the cloak, or it could last
		// far too long after the game time is set back.
		if (now > Boss_cloak_end_time || now < Boss_cloak_start_time)
			ai.cloaked = 0;
		return;
	}
	// The second test is true when the clock lies before the start of the last cloak, since the
	// end is the start plus the duration. Without it a clock set back would hold off the next
	// cloak for a long time.
	if ((now - Boss_cloak_end_time > Boss_cloak_interval || now - Boss_cloak_end_time < -Boss_cloak_duration) &&
	    ai_multiplayer_awareness(objp, 95)) {
		Boss_cloak_start_time = now;
		Boss_cloak_end_time = now + Boss_cloak_duration;
		ai.cloaked = 1;
		if (network_game())
			multi_send_boss_actions(objnum_of(objp), 2, 0, 0);
	}
}

// Moves the boss to a random segment of its list and turns it towards the player. An empty list or
// a segment outside the mine leaves the boss where it is.
void teleport_boss(object *objp)
{
	if (Num_boss_teleport_segs <= 0)
		return;
	const int objnum = objnum_of(objp);
	const int n = std::min(Num_boss_teleport_segs, MAX_BOSS_TELEPORT_SEGS);
	// Scales a 15-bit random number to an index below n: with n = 5 and a draw of 20000, 100000 >>
	// 15 gives 3.
	const int segnum = Boss_teleport_segs[(d_rand() * n) >> 15];
	if (segnum < 0 || segnum > Highest_segment_index)
		return;
	if (network_game())
		multi_send_boss_actions(objnum, 1, segnum, 0);
	compute_segment_center(objp->pos, &Segments[segnum]);
	// The position is already the new one here; the object must also move to the new segment's
	// list, which is what blocked() walks.
	obj_relink(objnum, segnum);
	Last_teleport_time = GameTime64;
	if (ConsoleObject) {
		vms_vector boss_dir;
		vm_vec_sub(boss_dir, ConsoleObject->pos, objp->pos);
		// A zero vector gives no direction to face, so the old orientation stays.
		if (boss_dir.x || boss_dir.y || boss_dir.z)
			vm_vector_2_matrix(objp->orient, boss_dir, nullptr, nullptr);
	}
	if (Vclip[VCLIP_MORPHING_ROBOT].sound_num > -1)
		digi_link_sound_to_pos(Vclip[VCLIP_MORPHING_ROBOT].sound_num, segnum, 0, objp->pos, 0, F1_0);
	// The old linked sound is ended before the see sound is attached again, so that the two don't
	// pile up on the boss.
	digi_kill_sound_linked_to_object(objnum);
	digi_link_sound_to_object2(Robot_info[objp->id].see_sound, objnum, 1, F1_0, F1_0 * 512);
	Ai_local_info[objnum].next_fire = 0;
	Ai_local_info[objnum].next_fire2 = 0;
}

// Gated and spewed robots.

namespace {

// A robot spewed out of a boss that still tumbles away.
bool tumbling_out(const object &o)
{
	// boss_spew_robot sets both the skip count and the thrust flag, so a robot stops counting as
	// tumbling once either is cleared.
	return o.type == OBJ_ROBOT && o.ctype.ai_info.skip_ai_count && (o.mtype.phys_info.flags & PF_USES_THRUST);
}

// Whether something in the segment leaves no room at pos. A spew comes out of the boss's own
// skin, so the boss and the robots it just spewed make no obstacle to it.
bool blocked(const vms_vector &pos, fix size, int segnum, const object *spewer)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return false;
	// The step count bounds the walk, so a damaged list that loops back on itself can't hang the
	// game.
	int steps = 0;
	for (int objnum = Segments[segnum].objects; objnum != -1 && steps < MAX_OBJECTS;
	     objnum = Objects[objnum].next, ++steps) {
		const object &o = Objects[objnum];
		if (o.type != OBJ_ROBOT && o.type != OBJ_PLAYER && o.type != OBJ_CNTRLCEN)
			continue;
		if (spewer && (&o == spewer || tumbling_out(o)))
			continue;
		// Two objects collide when their centres are closer than the sum of their radii. Only
		// objects linked to this one segment are compared.
		if (vm_vec_dist_quick(pos, o.pos) < size + o.size)
			return true;
	}
	return false;
}

// Creates a robot and returns its object number, or -1. A null pos means a random point in the
// segment, and a spewer is left out of the room check. Calls that come too early or name a bad
// segment, type or model leave the timer alone, while a full mine, a blocked place or a failed
// creation goes through refuse_gate.
int gate_robot(int segnum, int object_id, const vms_vector *pos, const object *spewer)
{
	const fix64 now = GameTime64;
	if (now - Last_gate_time < Gate_interval)
		return -1;
	if (segnum < 0 || segnum > Highest_segment_index || object_id < 0 || object_id >= N_robot_types)
		return -1;
	const robot_info &ri = Robot_info[object_id];
	if (ri.model_num < 0 || ri.model_num >= N_polygon_models)
		return -1;

	// A matcen_creator of -1 marks a gated robot, as set further down, so this counts those still
	// alive.
	int gated = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT && Objects[i].matcen_creator == -1)
			++gated;
	// The test is strict, so one more than the figure can live: at difficulty 2 the figure is 10,
	// an eleventh robot still comes in and a twelfth is refused.
	if (gated > 2 * Difficulty_level + 6) {
		refuse_gate(now);
		return -1;
	}

	vms_vector object_pos;
	if (pos)
		object_pos = *pos;
	else
		pick_random_point_in_seg(object_pos, segnum);
	const fix objsize = Polygon_models[ri.model_num].rad;
	if (blocked(object_pos, objsize, segnum, spewer)) {
		refuse_gate(now);
		return -1;
	}
	const int objnum = obj_create(OBJ_ROBOT, static_cast<uint8_t>(object_id), segnum, object_pos, &vmd_identity_matrix,
	                              objsize, CT_AI, MT_PHYSICS, RT_POLYOBJ);
	if (objnum < 0) {
		refuse_gate(now);
		return -1;
	}
	object &obj = Objects[objnum];
	obj.lifeleft = GATED_ROBOT_LIFE;
	Net_create_objnums[0] = objnum;
	obj.rtype.pobj_info.model_num = ri.model_num;
	obj.rtype.pobj_info.subobj_flags = 0;
	obj.mtype.phys_info.mass = ri.mass;
	obj.mtype.phys_info.drag = ri.drag;
	obj.mtype.phys_info.flags |= PF_LEVELLING;
	obj.shields = ri.strength;
	obj.matcen_creator = -1;
	init_ai_object(objnum, ri.behavior, -1);
	object_create_explosion(obj.segnum, object_pos, i2f(10), VCLIP_MORPHING_ROBOT);
	if (Vclip[VCLIP_MORPHING_ROBOT].sound_num > -1)
		digi_link_sound_to_pos(Vclip[VCLIP_MORPHING_ROBOT].sound_num, obj.segnum, 0, object_pos, 0, F1_0);
	morph_start(&obj);
	// Success starts the full interval, unlike a refusal.
	Last_gate_time = now;
	++Players[Player_num].level_robots;
	++Players[Player_num].total_robots;
	call_trace("create_gated_robot %d type %d in %d\n", objnum, object_id, obj.segnum);
	return objnum;
}

}

// With no spewer given, tumbling robots and the boss itself count as obstacles too.
int check_object_object_intersection(const vms_vector &pos, fix size, int segnum)
{
	return blocked(pos, size, segnum, nullptr);
}

int create_gated_robot(int segnum, int object_id, const vms_vector *pos)
{
	return gate_robot(segnum, object_id, pos, nullptr);
}

// A negative segnum asks for a random segment from the boss's gate list; -1 comes back if that
// list is empty.
int gate_in_robot(int object_id, int segnum)
{
	if (segnum < 0) {
		const int n = std::min(Num_boss_gate_segs, MAX_BOSS_TELEPORT_SEGS);
		if (n <= 0)
			return -1;
		segnum = Boss_gate_segs[(d_rand() * n) >> 15];
	}
	return create_gated_robot(segnum, object_id, nullptr);
}

int boss_spew_robot(object *objp, const vms_vector &pos)
{
	call_trace("boss_spew_robot %d\n", objnum_of(objp));
	const int kind = boss_kind(objp);
	if (kind < 0)
		return -1;
	// The point may lie across a side from the boss's centre, so its segment is searched for,
	// starting from the boss's own.
	const int segnum = find_point_seg(pos, objp->segnum);
	if (segnum == -1)
		return -1;
	const int type = Spew_bots[kind][(Max_spew_bots[kind] * d_rand()) >> 15];
	// The tables name types that the data may not hold.
	if (type < 0 || type >= N_robot_types)
		return -1;
	const int objnum = gate_robot(segnum, type, &pos, objp);
	if (objnum == -1)
		return -1;
	object &newobj = Objects[objnum];
	// This is the number of frames in a second at the present rate: a FrameTime of 2184 gives
	// 65536 / 2184 = 30. A frame longer than a second gives 0, and the robot then appears without
	// a tumble.
	const int force_val = FrameTime > 0 ? F1_0 / FrameTime : 0;
	if (!force_val)
		return objnum;
	// It tumbles out for about a second of frames, whatever the frame rate.
	ai_static &ai = newobj.ctype.ai_info;
	ai.skip_ai_count = static_cast<int8_t>(static_cast<uint8_t>(ai.skip_ai_count) + force_val);
	vms_vector &rt = newobj.mtype.phys_info.rotthrust;
	// Subtracting 16384 centres the draw on zero, so each axis may spin either way.
	rt.x = ((d_rand() - 16384) * force_val) / 16;
	rt.y = ((d_rand() - 16384) * force_val) / 16;
	rt.z = ((d_rand() - 16384) * force_val) / 16;
	newobj.mtype.phys_info.flags |= PF_USES_THRUST;
	vms_vector dir;
	// The velocity points from the boss's centre out through pos, at 128 units a second.
	vm_vec_normalized_dir_quick(dir, pos, objp->pos);
	vm_vec_scale(dir, i2f(128));
	newobj.mtype.phys_info.velocity = dir;
	return objnum;
}

// The boss's segments.

int boss_fits_in_seg(object *boss, int segnum)
{
	// Tries nine places: the centre, then the points halfway from it to each of the eight corners.
	// The boss is really moved and relinked for each try and stays at the last one, so the caller
	// must save its place and put it back.
	const int boss_objnum = objnum_of(boss);
	vms_vector segcenter;
	compute_segment_center(segcenter, &Segments[segnum]);
	for (int posnum = 0; posnum < 9; ++posnum) {
		if (posnum == 0)
			boss->pos = segcenter;
		else
			vm_vec_avg(boss->pos, Vertices[Segments[segnum].verts[posnum - 1]], segcenter);
		obj_relink(boss_objnum, segnum);
		if (!object_intersects_wall(boss))
			return 1;
	}
	return 0;
}

// Lists segments the boss can reach, walking outwards breadth first from its own. The list stays
// empty without a boss and stops at MAX_BOSS_TELEPORT_SEGS. The boss's own segment goes in without
// a size check. A nonzero one_wall lets the walk cross that many sides even if they can't be flown
// through.
void init_boss_segments(int16_t *segptr, int *num_segs, int size_check, int one_wall)
{
	*num_segs = 0;
	int boss_objnum = -1;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT && Objects[i].id < N_robot_types && Robot_info[Objects[i].id].boss_flag)
			boss_objnum = i;
	if (boss_objnum == -1)
		return;
	object &boss = Objects[boss_objnum];
	const int original_seg = boss.segnum;
	if (original_seg < 0 || original_seg > Highest_segment_index)
		return;
	const fix original_size = boss.size;
	const vms_vector original_pos = boss.pos;

	segptr[(*num_segs)++] = static_cast<int16_t>(original_seg);
	std::vector<uint8_t> visited(static_cast<std::size_t>(Highest_segment_index) + 1, 0);
	// Every segment is queued at most once, so the queue holds the whole mine in order.
	std::vector<int16_t> queue;
	queue.reserve(visited.size());
	queue.push_back(static_cast<int16_t>(original_seg));
	visited[original_seg] = 1;
	for (std::size_t head = 0; head < queue.size() && *num_segs < MAX_BOSS_TELEPORT_SEGS; ++head) {
		const int segnum = queue[head];
		for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT && *num_segs < MAX_BOSS_TELEPORT_SEGS; ++sidenum) {
			const int child = Segments[segnum].children[sidenum];
			if (child < 0 || child > Highest_segment_index)
				continue;
			if (!(wall_is_doorway(segnum, sidenum) & WID_FLY_FLAG) && !one_wall)
				continue;
			// The allowance is used up by any side with a neighbour, including one that is open
			// anyway.
			if (one_wall)
				--one_wall;
			if (visited[child])
				continue;
			// Queued before the size check, so the walk goes on through segments too tight for the
			// boss and can list roomier ones beyond them.
			queue.push_back(static_cast<int16_t>(child));
			visited[child] = 1;
			if (size_check && !boss_fits_in_seg(&boss, child))
				continue;
			segptr[(*num_segs)++] = static_cast<int16_t>(child);
		}
	}
	// The size checks have moved the boss about, so its position and segment link are restored
	// together.
	boss.size = original_size;
	boss.pos = original_pos;
	obj_relink(boss_objnum, original_seg);
}

void init_boss_segments()
{
	init_boss_segments(Boss_gate_segs, &Num_boss_gate_segs, 0, 0);
	init_boss_segments(Boss_teleport_segs, &Num_boss_teleport_segs, 1, 0);
	// A single entry is just the boss's own segment, leaving nowhere to go, so the list is built
	// again with leave to cross one closed side.
	if (Num_boss_teleport_segs == 1)
		init_boss_segments(Boss_teleport_segs, &Num_boss_teleport_segs, 1, 1);
}

// Death rolls.

void start_boss_death_sequence(object *objp)
{
	call_trace("start_boss_death_sequence %d\n", objnum_of(objp));
	if (objp->id < N_robot_types && Robot_info[objp->id].boss_flag) {
		// From here on do_boss_stuff returns early, so a dying boss neither cloaks nor teleports.
		Boss_dying = 1;
		Boss_dying_start_time = GameTime64;
	}
}

void start_robot_death_sequence(object *objp)
{
	call_trace("start_robot_death_sequence %d\n", objnum_of(objp));
	ai_static &ai = objp->ctype.ai_info;
	// A nonzero start time is itself the mark of a dying robot, which do_any_robot_dying_frame
	// tests.
	ai.dying_start_time = GameTime64;
	ai.dying_sound_playing = 0;
	ai.skip_ai_count = 0;
}

// Plays one frame of a death roll and returns nonzero once it is over. The caller keeps the sound
// flag between frames and makes the final explosion.
int do_robot_dying_frame(object *objp, fix64 start_time, fix roll_duration, int *dying_sound_playing, int death_sound,
                         fix expl_scale, fix sound_scale)
{
	if (!roll_duration)
		roll_duration = F1_0 / 4;
	const fix64 now = GameTime64;
	// The difference is clamped before narrowing to 32 bits, so a far-off start time can't wrap.
	// The spin grows with the elapsed time, at a different rate on each axis.
	const fix elapsed = static_cast<fix>(std::clamp<fix64>(now - start_time, INT32_MIN, INT32_MAX));
	objp->mtype.phys_info.rotvel = {elapsed / 9, elapsed / 5, elapsed / 7};

	fix sound_duration = F1_0;
	// Length in samples over the sample rate gives the sound's duration in seconds; with no rate
	// set, one second is assumed.
	if (GameArg.SoundSampleRate) {
		const int index = digi_xlat_sound(death_sound);
		sound_duration = index < 0 ? 0 : fixdiv(GameSounds[index].length, GameArg.SoundSampleRate);
	}
	// Dividing early keeps the later products small. A boss's scale of 4 * F1_0 becomes 64, which
	// gives fireballs of 4 to 8 units before the sound starts and 8 to 12 after it.
	const fix scale = expl_scale / 4096;
	// The sound is timed to end with the roll: a 2-second sound in a 6-second roll starts after 4
	// seconds. Fireballs then come twice as often, averaging about 32 a second instead of 16.
	if (start_time + roll_duration - sound_duration < now) {
		if (!*dying_sound_playing) {
			digi_link_sound_to_object2(death_sound, objnum_of(objp), 0, sound_scale, sound_scale * 256);
			*dying_sound_playing = 1;
		} else if (d_rand() < FrameTime * 16)
			create_small_fireball_on_object(objp, scale * (d_rand() + F1_0) / 8, 0);
	} else if (d_rand() < FrameTime * 8)
		create_small_fireball_on_object(objp, scale * (d_rand() + F1_0 / 2) / 8, 1);
	// A start more than two seconds in the future means the clock was set back, and the roll ends
	// rather than waiting for it to catch up.
	return start_time + roll_duration < now || start_time > now + F1_0 * 2;
}

// Returns 1 while the robot is dying, and 0 if it isn't or its type is unknown.
int do_any_robot_dying_frame(object *objp)
{
	ai_static &ai = objp->ctype.ai_info;
	if (!ai.dying_start_time)
		return 0;
	if (objp->id >= N_robot_types)
		return 0;
	const robot_info &ri = Robot_info[objp->id];
	// A negative roll value from the data counts as none.
	const int d = std::max<int>(ri.death_roll, 0);
	// The roll lasts longer with a higher value, up to six seconds: 4 gives 3 seconds, 11 gives 6,
	// and anything above stays at 6.
	const fix roll = d < 12 ? i2f(d / 2 + 1) : i2f(6);
	int sound_playing = ai.dying_sound_playing;
	const int over = do_robot_dying_frame(objp, ai.dying_start_time, roll, &sound_playing, ri.deathroll_sound, d * F1_0 / 8,
	                                      d * F1_0 / 2);
	ai.dying_sound_playing = static_cast<int8_t>(sound_playing);
	if (over) {
		// Started again, so that the explosion comes once.
		ai.dying_start_time = GameTime64;
		explode_object(objp, F1_0 / 4);
		digi_link_sound_to_object2(SOUND_BADASS_EXPLOSION, objnum_of(objp), 0, 2 * F1_0, F1_0 * 512);
		if (Current_level_num < 0 && ri.thief)
			recreate_thief(objp);
	}
	return 1;
}

// Rolls the boss for six seconds, then sets off the control centre's destruction and blows the
// boss up. Null is passed because no control centre object is involved.
void do_boss_dying_frame(object *objp)
{
	if (objp->id >= N_robot_types)
		return;
	int sound_playing = Boss_dying_sound_playing;
	const int over = do_robot_dying_frame(objp, Boss_dying_start_time, i2f(6), &sound_playing,
	                                      Robot_info[objp->id].deathroll_sound, F1_0 * 4, F1_0 * 4);
	Boss_dying_sound_playing = sound_playing;
	if (!over)
		return;
	// Moving the start to now makes the next frame begin a new roll, so the destruction below
	// isn't repeated at once.
	Boss_dying_start_time = GameTime64;
	do_controlcen_destroyed_stuff(nullptr);
	explode_object(objp, F1_0 / 4);
	digi_link_sound_to_object2(SOUND_BADASS_EXPLOSION, objnum_of(objp), 0, 2 * F1_0, F1_0 * 512);
}
