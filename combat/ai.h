#pragma once
// Robot AI: how robots learn of the player (awareness events spread through the segment graph),
// where they believe the player is, whether they see the player, the level, robot and ship
// set-ups, the network gates, and each robot's frame. Movement and firing are in aisupport, paths
// and doors in aipath, the saved block in aisave; the per-slot records are the world's.
//
// Bosses, the guide-bot and the thief keep their state here so that it is saved and reset with
// the level; the bosses' own work is in boss, the thief's in thief, the guide-bot's in escort.
#include <cstdint>

#include "math/vecmat.h"
#include "world/ai_local.h"
#include "world/object.h"
#include "world/segment.h"

struct robot_info;

// ai_static::behavior.
enum : uint8_t {
	AIB_STILL = 128,
	AIB_NORMAL = 129,
	AIB_BEHIND = 130,
	AIB_RUN_FROM = 131,
	AIB_SNIPE = 132,
	AIB_STATION = 133,
	AIB_FOLLOW = 134,
};
constexpr int MIN_BEHAVIOR = AIB_STILL;
constexpr int MAX_BEHAVIOR = AIB_FOLLOW;

// Body states of the animation (current_state, goal_state, the per-gun states).
enum : int8_t {
	AIS_NONE = 0,
	AIS_REST = 1,
	AIS_SEARCH = 2,
	AIS_LOCK = 3,
	AIS_FLINCH = 4,
	AIS_FIRE = 5,
	AIS_RECOIL = 6,
	AIS_ERROR = 7,
};
constexpr int AIS_MAX = 7;

// The robot type that opens doors and rouses snipers.
constexpr int ROBOT_BRAIN = 7;
// The robot type that turns by the physics turn.
constexpr int ROBOT_PHYSICS_TURN = 14;

constexpr int MAX_AWARENESS_EVENTS = 1024;
constexpr int MAX_AI_CLOAK_INFO = 8;
constexpr int MAX_BOSS_TELEPORT_SEGS = 100;
constexpr int MAX_STOLEN_ITEMS = 10;

struct awareness_event {
	int16_t segnum;
	int16_t type;  // AWARENESS_*
	vms_vector pos;
};

// Where robot n believes a cloaked player is: slot n mod 8.
struct ai_cloak_info {
	fix64 last_time;
	int32_t last_segment;
	vms_vector last_position;
};

// The events of this frame, spread at the next do_ai_frame_all.
extern awareness_event Awareness_events[MAX_AWARENESS_EVENTS];
extern int Num_awareness_events;
extern ai_cloak_info Ai_cloak_info[MAX_AI_CLOAK_INFO];
// Where the robot now being processed believes the player is.
extern vms_vector Believed_player_pos;
extern int Believed_player_seg;
// 0 to 100: rises with noise; robots see wider and hunt the player.
extern int Overall_agitation;
// Scratch of the spreading: the awareness each segment gets this frame.
extern int8_t New_awareness[MAX_SEGMENTS];
// Where robots last fired at, and its distance from the believed position this frame.
extern vms_vector Last_fired_upon_player_pos;
extern fix Dist_to_last_fired_upon_player_pos;
// The last visibility ray's result.
extern int Hit_type;
extern vms_vector Hit_pos;
extern int Hit_seg;
// Volume of see and attack sounds.
extern fix Robot_sound_volume;
extern int Animation_enabled;
// Set when a robot dodged a weapon this frame.
extern int ai_evaded;
// 1 after the level's AI set-up.
extern int Ai_initialized;

// Bosses: timers, the segments they teleport to and gate robots into, the death sequence.
extern fix64 Last_teleport_time, Boss_hit_time;
extern fix Boss_teleport_interval, Boss_cloak_interval, Boss_cloak_duration;
extern fix64 Boss_dying_start_time;  // 0 when no boss is dying
extern int Boss_dying, Boss_dying_sound_playing, Final_boss_is_dead;
extern int Num_boss_teleport_segs, Num_boss_gate_segs;
extern int16_t Boss_teleport_segs[MAX_BOSS_TELEPORT_SEGS];
extern int16_t Boss_gate_segs[MAX_BOSS_TELEPORT_SEGS];
// The guide-bot: its object, whether it talks, what it goes for.
extern int Buddy_objnum, Buddy_allowed_to_talk;
extern int Escort_kill_object, Escort_goal_object, Escort_special_goal, Escort_goal_index;
extern fix64 Escort_last_path_created;
// The thief's loot, 255 empty, and the next slot it fills.
extern uint8_t Stolen_items[MAX_STOLEN_ITEMS];
extern int Stolen_item_index;

// The starting mode of a behaviour; any other value gives still.
int ai_behavior_to_mode(int behavior);

// A noise or hit at the object; nothing in a network game without robots.
void create_awareness_event(object *objp, int type);
// The recording step: 1 when recorded or dropped for lack of room, 0 when dropped by chance.
int add_awareness_event(object *objp, int type);
void pae_aux(int segnum, int type, int level);
void process_awareness_events();
void set_player_awareness_all();
// The cloak slots and the believed position learn where the player really is.
void ai_do_cloak_stuff();

// Once per frame before the objects' frames: the believed player reveals itself when it may.
void init_ai_frame();
// Once per frame: spreads the events, ages the missile wake-up, boss death rolls.
void do_ai_frame_all();

// The unit vector to the believed player and the visibility 0, 1 or 2, once per robot per frame:
// a nonzero *computed makes it return at once. Plays the see and attack sounds.
void compute_vis_and_vec(object *obj, vms_vector &pos, ai_local *ailp, vms_vector &vec_to_player, int *player_visibility,
                         const robot_info *robptr, int *computed);
// 0 something in the way, 1 in line but outside the field of view, 2 in view. pos becomes the
// robot's centre when it lies in no segment.
int player_is_visible_from_object(object *objp, vms_vector &pos, fix field_of_view, const vms_vector &vec_to_player);

void init_robots_for_level();
void init_ai_objects();
// Resets one robot's AI; behavior 0 normal, -1 keeps a valid behaviour of its own.
void init_ai_object(int objnum, int behavior, int hide_segment);
void init_ai_for_ship();
void ai_init_boss_for_ship();
// A hit of type 3 or 4 on a robot.
void do_ai_robot_hit(object *objp, int type);

// 1 when the robot may act at this level (always outside network games).
int ai_multiplayer_awareness(object *objp, int awareness_level);
void ai_multi_send_robot_position(int objnum, int force);

// The robot's AI for one frame.
void do_ai_frame(object *obj);
// The nearest robot that may snipe, from the player's segment outward, becomes a sniper.
void make_nearby_robot_snipe();
// The sniper's modes.
void do_snipe_frame(object *objp, fix dist_to_player, int player_visibility, const vms_vector &vec_to_player);

// The AI part of an object from a saved game or a peer: a bad state, gun, home or path is made
// harmless (no path, rest states). Returns 1 when it was valid.
int ai_validate_static(object *objp);
// Before an object takes its stored form: a path index past what its byte holds moves the path's
// start instead, keeping the point the robot heads for and those after it.
void ai_narrow_path_index(object *objp);

// 1 when the robot sits in a robot maker's segment whose station is enabled.
int ai_in_enabled_matcen(const object *objp);

// The guide-bot's frame, level set-up, messages and goals.
#include "combat/escort.h"
