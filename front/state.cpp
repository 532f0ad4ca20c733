#include "front/state.h"

#include <algorithm>
#include <cstring>

#include "combat/aisave.h"
#include "game/front_hooks.h"
#include "platform/game_clock.h"
#include "util/hudmsg.h"
#include "world/player.h"

uint32_t state_game_id = 0;

// The stored records are packed: their vectors and angles are copied as bytes, never bound to
// references.

// Stand-in until saved games are built: the quick-save slot, -1 none.
static int state_quick_item = -1;

// Refused until saved games are built.
int state_save_all(int, const char *, int)
{
	// All three arguments are ignored, so a blind or a secret save gets the same message and the
	// same 0.
	HUD_init_message(HUD_MSG_GENERAL, "Saving games is not available.");
	return 0;
}
int state_restore_all(int, int, const char *)
{
	HUD_init_message(HUD_MSG_GENERAL, "Restoring games is not available.");
	return 0;
}

void state_install_hooks()
{
	// The slot is private to this file, so other code can clear it only through this hook.
	front_hooks.forget_quick_save = [] { state_quick_item = -1; };
	front_hooks.state_save_all = state_save_all;
	front_hooks.state_restore_all = state_restore_all;
}

void state_object_to_object_rw(const object *obj, object_rw *rw)
{
	// The copies below fill only the parts that the type codes select. Clearing first keeps old
	// memory out of the rest, and it is also what leaves dying_start_time at 0 for a robot that
	// isn't dying.
	std::memset(rw, 0, sizeof *rw);
	rw->signature = obj->signature;
	rw->type = obj->type;
	rw->id = obj->id;
	rw->next = obj->next;
	rw->prev = obj->prev;
	rw->control_type = obj->control_type;
	rw->movement_type = obj->movement_type;
	rw->render_type = obj->render_type;
	rw->flags = obj->flags;
	rw->segnum = obj->segnum;
	rw->attached_obj = obj->attached_obj;
	// The byte count comes from the live vector here and from the stored one on the way back, so
	// the two forms must keep the same size and layout.
	std::memcpy(&rw->pos, &obj->pos, sizeof obj->pos);
	std::memcpy(&rw->orient, &obj->orient, sizeof obj->orient);
	rw->size = obj->size;
	rw->shields = obj->shields;
	std::memcpy(&rw->last_pos, &obj->last_pos, sizeof obj->last_pos);
	rw->contains_type = obj->contains_type;
	rw->contains_id = obj->contains_id;
	rw->contains_count = obj->contains_count;
	rw->matcen_creator = obj->matcen_creator;
	rw->lifeleft = obj->lifeleft;
	// Any other movement type leaves the stored mtype all zero.
	if (obj->movement_type == MT_PHYSICS) {
		const physics_info &p = obj->mtype.phys_info;
		auto &q = rw->mtype.phys_info;
		std::memcpy(&q.velocity, &p.velocity, sizeof p.velocity);
		std::memcpy(&q.thrust, &p.thrust, sizeof p.thrust);
		q.mass = p.mass;
		q.drag = p.drag;
		q.brakes = p.brakes;
		std::memcpy(&q.rotvel, &p.rotvel, sizeof p.rotvel);
		std::memcpy(&q.rotthrust, &p.rotthrust, sizeof p.rotthrust);
		// Only 16 bits are kept: an angle of 61440 would be stored as -4096, and reading converts
		// that number back to a fixang.
		q.turnroll = static_cast<int16_t>(p.turnroll);
		q.flags = p.flags;
	} else if (obj->movement_type == MT_SPINNING)
		std::memcpy(&rw->mtype.spin_rate, &obj->mtype.spin_rate, sizeof obj->mtype.spin_rate);
	switch (obj->control_type) {
	case CT_AI: {
		const ai_static &a = obj->ctype.ai_info;
		auto &q = rw->ctype.ai_info;
		q.behavior = a.behavior;
		// The order of these eleven bytes is part of the stored format. state_object_rw_to_object
		// lists the same fields in the same order; swapping two in one list only would silently
		// exchange their values on a restore.
		const int8_t flags[11] = {a.current_gun, a.current_state, a.goal_state, a.path_dir,     a.ai_flags,   a.goal_side,
		                          a.cloaked,     a.skip_ai_count, a.remote_owner, a.remote_slot, a.multi_anger};
		std::copy(std::begin(flags), std::end(flags), q.flags);
		q.hide_segment = a.hide_segment;
		q.hide_index = a.hide_index;
		q.path_length = a.path_length;
		// One signed byte holds the index, so only values from -128 to 127 come back unchanged.
		q.cur_path_index = static_cast<int8_t>(a.cur_path_index);
		q.dying_sound_playing = a.dying_sound_playing;
		q.danger_laser_num = a.threat_weapon_num;
		q.danger_laser_signature = a.threat_weapon_signature;
		// The live start is an absolute 64-bit time, the stored one a 32-bit distance from now:
		// with the clock at 10.0 s, a death begun at 8.0 s is stored as 524288 - 655360 = -131072.
		// The clamp keeps a very old start negative, where a bare cast could wrap it to a positive
		// number or to 0.
		if (a.dying_start_time != 0) {
			// A death that began this very moment must still read as dying.
			const fix64 rel = a.dying_start_time - GameTime64;
			q.dying_start_time = rel == 0 ? -1 : static_cast<fix>(std::clamp<fix64>(rel, INT32_MIN, INT32_MAX));
		}
		break;
	}
	case CT_EXPLOSION: {
		const explosion_info &e = obj->ctype.expl_info;
		auto &q = rw->ctype.expl_info;
		q.spawn_time = e.spawn_time;
		q.delete_time = e.delete_time;
		q.delete_objnum = e.delete_objnum;
		q.attach_parent = e.attach_parent;
		q.prev_attach = e.prev_attach;
		q.next_attach = e.next_attach;
		break;
	}
	case CT_WEAPON: {
		const laser_info &l = obj->ctype.laser_info;
		auto &q = rw->ctype.laser_info;
		q.parent_type = l.parent_type;
		q.parent_num = l.parent_num;
		q.parent_signature = l.parent_signature;
		q.creation_time = ai_relative_time(l.creation_time);
		// The list of objects hit isn't stored. This one index is all that the reader has to
		// rebuild it from.
		q.last_hitobj = l.last_hitobj;
		q.track_goal = l.track_goal;
		q.multiplier = l.multiplier;
		break;
	}
	case CT_POWERUP:
		rw->ctype.powerup_info.count = obj->ctype.powerup_info.count;
		rw->ctype.powerup_info.creation_time = ai_relative_time(obj->ctype.powerup_info.creation_time);
		rw->ctype.powerup_info.flags = obj->ctype.powerup_info.flags;
		break;
	case CT_LIGHT:
		rw->ctype.light_info.intensity = obj->ctype.light_info.intensity;
		break;
	default:
		break;
	}
	// A model and a clip are alternatives, so at most one of them is copied. The reader puts the
	// same question to the stored type and render type and so picks the same one.
	if (object_rw_has_model(obj->type, obj->render_type)) {
		const polyobj_info &p = obj->rtype.pobj_info;
		auto &q = rw->rtype.pobj_info;
		q.model_num = p.model_num;
		std::memcpy(q.anim_angles, p.anim_angles, sizeof p.anim_angles);
		q.subobj_flags = p.subobj_flags;
		q.tmap_override = p.tmap_override;
		q.alt_textures = p.alt_textures;
	} else if (obj->render_type == RT_FIREBALL || obj->render_type == RT_HOSTAGE || obj->render_type == RT_POWERUP ||
	           obj->render_type == RT_WEAPON_VCLIP) {
		rw->rtype.vclip_info.vclip_num = obj->rtype.vclip_info.vclip_num;
		rw->rtype.vclip_info.frametime = obj->rtype.vclip_info.frametime;
		rw->rtype.vclip_info.framenum = obj->rtype.vclip_info.framenum;
	}
}

// Copies without judging the record, so bad ones must be refused beforehand, as check() in
// front/state_file.cpp does through object_rw_valid. The live object isn't cleared: parts that the
// record's codes don't select keep what they held before the call.
void state_object_rw_to_object(const object_rw *rw, object *obj)
{
	obj->signature = rw->signature;
	obj->type = rw->type;
	obj->id = rw->id;
	obj->next = rw->next;
	obj->prev = rw->prev;
	obj->control_type = rw->control_type;
	obj->movement_type = rw->movement_type;
	obj->render_type = rw->render_type;
	obj->flags = rw->flags;
	obj->segnum = rw->segnum;
	obj->attached_obj = rw->attached_obj;
	std::memcpy(&obj->pos, &rw->pos, sizeof rw->pos);
	std::memcpy(&obj->orient, &rw->orient, sizeof rw->orient);
	obj->size = rw->size;
	obj->shields = rw->shields;
	std::memcpy(&obj->last_pos, &rw->last_pos, sizeof rw->last_pos);
	obj->contains_type = rw->contains_type;
	obj->contains_id = rw->contains_id;
	obj->contains_count = rw->contains_count;
	obj->matcen_creator = rw->matcen_creator;
	obj->lifeleft = rw->lifeleft;
	// The branches test the record's codes and not the live object's, since those codes say which
	// part of the record was filled.
	if (rw->movement_type == MT_PHYSICS) {
		const auto &q = rw->mtype.phys_info;
		physics_info &p = obj->mtype.phys_info;
		std::memcpy(&p.velocity, &q.velocity, sizeof q.velocity);
		std::memcpy(&p.thrust, &q.thrust, sizeof q.thrust);
		p.mass = q.mass;
		p.drag = q.drag;
		p.brakes = q.brakes;
		std::memcpy(&p.rotvel, &q.rotvel, sizeof q.rotvel);
		std::memcpy(&p.rotthrust, &q.rotthrust, sizeof q.rotthrust);
		p.turnroll = static_cast<fixang>(q.turnroll);
		p.flags = q.flags;
	} else if (rw->movement_type == MT_SPINNING)
		std::memcpy(&obj->mtype.spin_rate, &rw->mtype.spin_rate, sizeof rw->mtype.spin_rate);
	switch (rw->control_type) {
	case CT_AI: {
		const auto &q = rw->ctype.ai_info;
		ai_static &a = obj->ctype.ai_info;
		a.behavior = q.behavior;
		// Pointers in the order of the writer's flags array, so that the loop puts each byte back
		// where it came from.
		int8_t *flags[11] = {&a.current_gun, &a.current_state, &a.goal_state, &a.path_dir,     &a.ai_flags,   &a.goal_side,
		                     &a.cloaked,     &a.skip_ai_count, &a.remote_owner, &a.remote_slot, &a.multi_anger};
		for (int k = 0; k < 11; ++k)
			*flags[k] = q.flags[k];
		a.hide_segment = q.hide_segment;
		a.hide_index = q.hide_index;
		a.path_length = q.path_length;
		a.cur_path_index = q.cur_path_index;
		a.dying_sound_playing = q.dying_sound_playing;
		a.threat_weapon_num = q.danger_laser_num;
		a.threat_weapon_signature = q.danger_laser_signature;
		// Taken as it stands: 0 still means not dying, and a death begun 2.0 s before the save
		// comes back as -131072, which is 2.0 s ago on a clock at 0.
		a.dying_start_time = q.dying_start_time;
		break;
	}
	case CT_EXPLOSION: {
		const auto &q = rw->ctype.expl_info;
		explosion_info &e = obj->ctype.expl_info;
		e.spawn_time = q.spawn_time;
		e.delete_time = q.delete_time;
		e.delete_objnum = q.delete_objnum;
		e.attach_parent = q.attach_parent;
		e.prev_attach = q.prev_attach;
		e.next_attach = q.next_attach;
		break;
	}
	case CT_WEAPON: {
		const auto &q = rw->ctype.laser_info;
		laser_info &l = obj->ctype.laser_info;
		l.parent_type = q.parent_type;
		l.parent_num = q.parent_num;
		l.parent_signature = q.parent_signature;
		l.creation_time = q.creation_time;
		l.last_hitobj = q.last_hitobj;
		// The live list may still hold hits of an earlier object, so it is emptied first. A
		// last_hitobj of 7 then sets entry 7 alone; -1 or an index past the table sets none, as it
		// would write outside the list.
		std::memset(l.hitobj_list, 0, sizeof l.hitobj_list);
		if (q.last_hitobj >= 0 && q.last_hitobj < MAX_OBJECTS)
			l.hitobj_list[q.last_hitobj] = 1;
		l.track_goal = q.track_goal;
		l.multiplier = q.multiplier;
		break;
	}
	case CT_POWERUP:
		obj->ctype.powerup_info.count = rw->ctype.powerup_info.count;
		obj->ctype.powerup_info.creation_time = rw->ctype.powerup_info.creation_time;
		obj->ctype.powerup_info.flags = rw->ctype.powerup_info.flags;
		break;
	case CT_LIGHT:
		obj->ctype.light_info.intensity = rw->ctype.light_info.intensity;
		break;
	default:
		break;
	}
	if (object_rw_has_model(rw->type, rw->render_type)) {
		const auto &q = rw->rtype.pobj_info;
		polyobj_info &p = obj->rtype.pobj_info;
		p.model_num = q.model_num;
		std::memcpy(p.anim_angles, q.anim_angles, sizeof p.anim_angles);
		p.subobj_flags = q.subobj_flags;
		p.tmap_override = q.tmap_override;
		p.alt_textures = q.alt_textures;
	} else if (rw->render_type == RT_FIREBALL || rw->render_type == RT_HOSTAGE || rw->render_type == RT_POWERUP ||
	           rw->render_type == RT_WEAPON_VCLIP) {
		obj->rtype.vclip_info.vclip_num = rw->rtype.vclip_info.vclip_num;
		obj->rtype.vclip_info.frametime = rw->rtype.vclip_info.frametime;
		obj->rtype.vclip_info.framenum = rw->rtype.vclip_info.framenum;
	}
}

void state_player_to_player_rw(const player *pl, player_rw *rw)
{
	// Nothing below assigns pad, so this is what makes its bytes zero in the file.
	std::memset(rw, 0, sizeof *rw);
	std::memcpy(rw->callsign, pl->callsign, sizeof rw->callsign);
	std::memcpy(rw->net_address, pl->network_address, sizeof rw->net_address);
	rw->connected = pl->connection_state;
	rw->objnum = pl->ship_object;
	rw->n_packets_got = pl->packets_received;
	rw->n_packets_sent = pl->packets_sent;
	rw->flags = pl->flags;
	rw->energy = pl->energy;
	rw->shields = pl->shields;
	rw->lives = pl->lives;
	rw->level = pl->level;
	rw->laser_level = pl->laser_level;
	rw->starting_level = pl->starting_level;
	rw->killer_objnum = pl->killer_object;
	rw->primary_weapon_flags = pl->primary_weapons;
	rw->secondary_weapon_flags = pl->secondary_weapons;
	std::memcpy(rw->primary_ammo, pl->primary_ammo, sizeof rw->primary_ammo);
	std::memcpy(rw->secondary_ammo, pl->secondary_ammo, sizeof rw->secondary_ammo);
	rw->last_score = pl->last_score;
	rw->score = pl->score;
	rw->time_level = pl->level_time;
	rw->time_total = pl->total_time;
	// Both starts are converted without a look at the flags, so a player who is neither cloaked
	// nor invulnerable gets numbers here as well.
	rw->cloak_time = ai_relative_time(pl->cloak_start_time);
	rw->invulnerable_time = ai_relative_time(pl->invulnerable_start_time);
	// The order is part of the stored format and is matched by the reader's list. The two hostage
	// counts are unsigned in the live player and go out as the same 16 bits: 40000 is stored as
	// -25536.
	const int16_t counters[9] = {pl->kill_goal_count, pl->killed_total, pl->kills_total,
	                             pl->level_kills,     pl->total_kills,  pl->level_robots,
	                             pl->total_robots,    static_cast<int16_t>(pl->hostages_rescued),
	                             static_cast<int16_t>(pl->hostages_total)};
	std::memcpy(rw->counters, counters, sizeof rw->counters);
	rw->hostages_on_board = pl->hostages_on_board;
	rw->hostages_level = pl->level_hostages;
	rw->homing_object_dist = pl->homing_distance;
	rw->hours_level = pl->level_hours;
	rw->hours_total = pl->total_hours;
}

void state_player_rw_to_player(const player_rw *rw, player *pl)
{
	std::memcpy(pl->callsign, rw->callsign, sizeof rw->callsign);
	// Ends the name whatever the record holds, since all its bytes are copied without looking for
	// a terminator.
	pl->callsign[sizeof pl->callsign - 1] = 0;
	std::memcpy(pl->network_address, rw->net_address, sizeof rw->net_address);
	pl->connection_state = rw->connected;
	pl->ship_object = rw->objnum;
	pl->packets_received = rw->n_packets_got;
	pl->packets_sent = rw->n_packets_sent;
	pl->flags = rw->flags;
	pl->energy = rw->energy;
	pl->shields = rw->shields;
	pl->lives = rw->lives;
	pl->level = rw->level;
	pl->laser_level = rw->laser_level;
	pl->starting_level = rw->starting_level;
	pl->killer_object = rw->killer_objnum;
	pl->primary_weapons = rw->primary_weapon_flags;
	pl->secondary_weapons = rw->secondary_weapon_flags;
	std::memcpy(pl->primary_ammo, rw->primary_ammo, sizeof pl->primary_ammo);
	std::memcpy(pl->secondary_ammo, rw->secondary_ammo, sizeof pl->secondary_ammo);
	pl->last_score = rw->last_score;
	pl->score = rw->score;
	pl->level_time = rw->time_level;
	pl->total_time = rw->time_total;
	pl->cloak_start_time = rw->cloak_time;
	pl->invulnerable_start_time = rw->invulnerable_time;
	// The counters are copied out of the packed record first and then handed out from this aligned
	// array.
	int16_t counters[9];
	std::memcpy(counters, rw->counters, sizeof counters);
	// Only the seven signed counters go through this table; the last two need a cast and follow
	// the loop.
	int16_t *fields[7] = {&pl->kill_goal_count, &pl->killed_total, &pl->kills_total, &pl->level_kills,
	                      &pl->total_kills,     &pl->level_robots, &pl->total_robots};
	for (int k = 0; k < 7; ++k)
		*fields[k] = counters[k];
	// The cast undoes the writer's: a stored -25536 becomes 40000 again, not a negative count.
	pl->hostages_rescued = static_cast<uint16_t>(counters[7]);
	pl->hostages_total = static_cast<uint16_t>(counters[8]);
	pl->hostages_on_board = rw->hostages_on_board;
	pl->level_hostages = rw->hostages_level;
	pl->homing_distance = rw->homing_object_dist;
	pl->level_hours = rw->hours_level;
	pl->total_hours = rw->hours_total;
}
