#pragma once
// The object table: every thing in the mine that moves, is drawn or can be hit. Slots are the
// object numbers every other record uses; a free list hands them out (the last freed first),
// signatures tell incarnations of a slot apart, and each object in use sits in the object list
// of the segment that holds it. Objects are flagged should-be-dead during a frame and deleted at
// the start of the next object update, so an object number taken in a frame stays valid.
//
// Also the 324-byte stored form of an object (object_rw) that saved games and the network carry,
// its byte swap and the check of what it names.
#include <cstddef>
#include <cstdint>

#include "data/polyobj.h"
#include "math/vecmat.h"

constexpr int MAX_OBJECTS = 1350;
// Types 0 to 18 exist; 255 marks a free slot.
constexpr int MAX_OBJECT_TYPES = 19;

// Object types.
enum : uint8_t {
	OBJ_WALL = 0,  // only as the other party of a collision
	OBJ_FIREBALL = 1,
	OBJ_ROBOT = 2,
	OBJ_HOSTAGE = 3,
	OBJ_PLAYER = 4,
	OBJ_WEAPON = 5,
	OBJ_CAMERA = 6,
	OBJ_POWERUP = 7,
	OBJ_DEBRIS = 8,
	OBJ_CNTRLCEN = 9,  // the reactor
	OBJ_FLARE = 10,
	OBJ_CLUTTER = 11,
	OBJ_GHOST = 12,  // a dead or absent player's ship
	OBJ_LIGHT = 13,
	OBJ_COOP = 14,
	OBJ_MARKER = 15,
	OBJ_SPECTATOR = 16,
	OBJ_ROBOTLIKE = 17,  // hit by weapons like a robot, bumps its own kind; never made by the game
	OBJ_INERT = 18,      // collides with nothing; never made by the game
	OBJ_NONE = 255,
};

// Control types; 3, 6, 7, 8 and above 16 are invalid.
enum : uint8_t {
	CT_NONE = 0,
	CT_AI = 1,
	CT_EXPLOSION = 2,
	CT_FLYING = 4,
	CT_SLEW = 5,
	CT_WEAPON = 9,
	CT_REPAIRCEN = 10,
	CT_MORPH = 11,
	CT_DEBRIS = 12,
	CT_POWERUP = 13,
	CT_LIGHT = 14,
	CT_REMOTE = 15,
	CT_CNTRLCEN = 16,
};

// Movement types.
enum : uint8_t {
	MT_NONE = 0,
	MT_PHYSICS = 1,
	MT_SPINNING = 3,
};

// Render types.
enum : uint8_t {
	RT_NONE = 0,
	RT_POLYOBJ = 1,
	RT_FIREBALL = 2,
	RT_LASER = 3,
	RT_HOSTAGE = 4,
	RT_POWERUP = 5,
	RT_MORPH = 6,
	RT_WEAPON_VCLIP = 7,
};

// Object flags.
enum : uint8_t {
	OF_EXPLODING = 0x01,
	OF_SHOULD_BE_DEAD = 0x02,  // deleted at the start of the next object update
	OF_DESTROYED = 0x04,
	OF_SILENT = 0x08,  // a weapon that hits a wall makes no sound or effect
	OF_ATTACHED = 0x10,
	OF_HARMLESS = 0x20,
	OF_PLAYER_DROPPED = 0x40,
};

// Physics flags.
enum : uint16_t {
	PF_TURNROLL = 0x001,
	PF_LEVELLING = 0x002,
	PF_BOUNCE = 0x004,
	PF_WIGGLE = 0x008,
	PF_STICK = 0x010,
	PF_PERSISTENT = 0x020,
	PF_USES_THRUST = 0x040,
	PF_BOUNCED_ONCE = 0x080,
	PF_FREE_SPINNING = 0x100,
	PF_BOUNCES_TWICE = 0x200,
};

// A life that is never counted down.
constexpr fix IMMORTAL_TIME = 0x3fffffff;

// Weapon types the table itself knows.
constexpr int FLARE_ID = 9;
constexpr int PROXIMITY_ID = 16;
constexpr int SUPERPROX_ID = 38;
// Mine types beside the proximity bomb and the smart mine, for collisions between weapons.
constexpr int FURTHER_MINE_ID_1 = 51;
constexpr int FURTHER_MINE_ID_2 = 53;
// Weapon flag: the weapon is placed (a mine), not fired.
constexpr uint8_t WIF_PLACABLE = 1;
// The clip of small explosions.
constexpr int VCLIP_SMALL_EXPLOSION = 2;
constexpr int SOUND_EXPLODING_WALL = 31;

// The movement part of physics objects (64 bytes).
struct physics_info {
	vms_vector velocity;
	vms_vector thrust;
	fix mass;
	fix drag;
	fix brakes;
	vms_vector rotvel;
	vms_vector rotthrust;
	fixang turnroll;
	uint16_t flags;  // PF_*
};

// The control part of weapons.
struct laser_info {
	int16_t parent_type;  // who fired it
	int16_t parent_num;
	int32_t parent_signature;
	fix64 creation_time;
	int16_t last_hitobj;  // -1 none
	uint8_t hitobj_list[MAX_OBJECTS];  // nonzero once this weapon has hit that slot's object
	int16_t track_goal;  // homing target, -1 none
	fix multiplier;      // damage scale
	uint8_t skarned_step;  // the step of a skarned shot's pattern, 0 to 3
};

// The control part of explosions and debris.
struct explosion_info {
	fix spawn_time;  // when lifeleft falls to it the victim explodes; -1 none
	fix delete_time;  // when lifeleft falls to it the victim goes; -1 none
	int16_t delete_objnum;
	// The explosions attached to one parent form a list; -1 none.
	int16_t attach_parent;
	int16_t prev_attach;
	int16_t next_attach;
};

// AI flag bits.
constexpr int8_t AI_FLAG_GUN_SEGMENT = 0x01;
constexpr int8_t AI_FLAG_SMART_MINES = 0x02;
constexpr int8_t AI_FLAG_CAMERA_WAKE = 0x04;  // woken by the guided-missile view

// The control part of robots: the AI state saved and sent with the object.
struct ai_static {
	uint8_t behavior;
	// The eleven flag bytes, in their stored order.
	int8_t current_gun;
	int8_t current_state;
	int8_t goal_state;
	int8_t path_dir;
	int8_t ai_flags;  // AI_FLAG_*
	int8_t goal_side;
	int8_t cloaked;
	int8_t skip_ai_count;
	int8_t remote_owner;
	int8_t remote_slot;
	int8_t multi_anger;
	int16_t hide_segment;
	int16_t hide_index;
	int16_t path_length;
	// Wider than its stored byte: a companion's path runs to about 400 points.
	int16_t cur_path_index;
	int8_t dying_sound_playing;
	int16_t threat_weapon_num;  // -1 none
	int32_t threat_weapon_signature;
	fix64 dying_start_time;  // 0 when not dying
};

struct light_info {
	fix intensity;
};

struct powerup_info {
	int32_t count;
	fix64 creation_time;
	int32_t flags;
};

// The render part of objects drawn as polygon models (76 bytes).
struct polyobj_info {
	int32_t model_num;
	vms_angles anim_angles[MAX_SUBMODELS];  // the current angles of each sub-model
	int32_t subobj_flags;
	int32_t tmap_override;  // -1 none
	int32_t alt_textures;
};

// The render part of objects drawn as sprite clips.
struct vclip_info {
	int32_t vclip_num;
	fix frametime;
	uint8_t framenum;
};

struct object {
	int32_t signature;  // this incarnation of the slot; -1 once deleted
	uint8_t type;       // OBJ_*
	uint8_t id;  // robot type, weapon type, powerup type, player number, marker number, clip
	int16_t next, prev;  // the segment's object list, -1 at the ends
	uint8_t control_type;
	uint8_t movement_type;
	uint8_t render_type;
	uint8_t flags;    // OF_*
	int16_t segnum;   // -1 while unlinked
	int16_t attached_obj;  // first explosion attached to this one, -1 none
	vms_vector pos;
	vms_matrix orient;  // rows right, up, forward
	vms_vector target_pos;  // where the side-scrolling cameras steer
	uint8_t skarned;
	fix size;
	fix shields;
	vms_vector last_pos;  // pos at the start of this frame's move
	int8_t contains_type;  // dropped when destroyed; -1 none
	int8_t contains_id;
	int8_t contains_count;
	int8_t matcen_creator;  // the robot maker that made it, -1 gated in by a boss
	fix lifeleft;  // IMMORTAL_TIME never counts down
	union {
		physics_info phys_info;
		vms_vector spin_rate;  // turns per second about x, y and z
	} mtype;
	union {
		::laser_info laser_info;
		explosion_info expl_info;
		ai_static ai_info;
		::light_info light_info;
		::powerup_info powerup_info;
	} ctype;
	union {
		polyobj_info pobj_info;
		::vclip_info vclip_info;
	} rtype;
};

// The table.
extern object Objects[MAX_OBJECTS];
// Slots in use.
extern int num_objects;
// Entries num_objects to MAX_OBJECTS - 1 hold the free slots; the next one handed out is entry
// num_objects.
extern int16_t free_obj_list[MAX_OBJECTS];
// The highest slot in use, -1 none. Loops over objects re-read it at each step, so objects made
// during a loop at higher slots are visited in the same pass.
extern int Highest_object_index;
// The local player's ship (slot 0 after init_objects).
extern object *ConsoleObject;
// Debris in the table, and how much may be (15 at start; the detail level sets it).
extern int Debris_object_count;
extern int Max_debris_objects;

inline int objnum_of(const object *obj)
{
	return static_cast<int>(obj - Objects);
}

// Every slot free, every segment's list empty; slot 0 becomes the console object and the
// viewer, a player ship in segment 0.
void init_objects();
// The console object as a player ship with its model, immortal, slew control.
void init_player_object();
// The ship's movement and drawing as at a new life.
void reset_player_object(object *obj);

// A slot for a new object (its type is still free), -1 when all are in use.
int obj_allocate();
// Returns the slot to the free list.
void obj_free(int objnum);
// The next signature that no object in use carries.
int obj_get_signature();
// Whatever writes a live object's signature other than from obj_get_signature says so here.
void obj_signatures_changed();

// Makes the object the head of the segment's list.
void obj_link(int objnum, int segnum);
// Takes the object out of its segment's list; an object in no list is left alone.
void obj_unlink(int objnum);
void obj_relink(int objnum, int newsegnum);
// Rebuilds every segment's list from the objects' own segments (segment 0 for one outside the
// mine).
void obj_relink_all();

// A new object at the position, in the segment that holds it (found from segnum when the
// position lies outside it); orient null is the identity. Returns its number, or -1 when the
// segment is outside the mine, the position in none, the table full, or the debris at its limit.
int obj_create(uint8_t type, uint8_t id, int segnum, const vms_vector &pos, const vms_matrix *orient, fix size,
               uint8_t ctype, uint8_t mtype, uint8_t rtype);
// Deletes at once; a free slot is left alone.
void obj_delete(int objnum);
// The sweep at the start of each object update: deletes what is flagged should-be-dead, except
// player ships, of which the local one starts its death sequence.
void obj_delete_all_that_should_be_dead();
// Flags transient objects should-be-dead (debris first, then lone explosions, flares and other
// weapons) so that at most n slots stay in use after the next sweep.
void free_object_slots(int n);

// Attaches an explosion to a parent object, or takes it or all of them off.
void obj_attach(object *parent, object *sub);
void obj_detach_one(object *sub);
void obj_detach_all(object *parent);

// Slots n on free, slots below n in use (a level just filled them).
void reset_objects(int n);
// The free list and highest index rebuilt from the slots' types after a whole table was read.
void special_reset_objects();
// Moves the objects down into the free slots below them, so that the slots in use are 0 to
// num_objects - 1, and renumbers every reference the table holds to a moved object.
void compress_objects();
// Deletes explosions, debris, exploding objects and fired weapons; mines stay unless clear_all.
void clear_transient_objects(int clear_all);

// The segment that holds the object's centre, searched from its own; -1 none.
int find_object_seg(const object *obj);
// 0 when the object lies in no segment; otherwise relinks it when its segment changed, 1.
int update_object_seg(object *obj);
// Objects lying in no segment move to the centre of their own.
void fix_object_segs();

// The lowest object in use of that type, -1 none; counts of objects in use.
int obj_find_first_of_type(int type);
int obj_return_num_of_type(int type);
int obj_return_num_of_typeid(int type, int id);

// 1 when objects a and b must not collide: a weapon and its parent (a mine only for its first
// 4.0 s), two weapons of one parent (two mines only while both are at most 0.5 s old), and two
// weapons of different parents unless either is a mine. Either number negative: 0.
int laser_are_related(int o1, int o2);
// A random unit vector; its first component is made odd so that it is never zero.
void make_random_vector(vms_vector &vec);
// The clip of an object's explosion: stage 0 the first, 1 the second.
int get_explosion_vclip(const object *obj, int stage);
// A marker object; its number or -1.
int drop_marker_object(const vms_vector &pos, int segnum, const vms_matrix &orient, int marker_num);
// After a window drew the view from the viewer (a guided missile) this very moment: the robots
// near the viewer it showed wake up.
void wake_up_rendered_objects(const object *viewer, int window_num);

#pragma pack(push, 1)
// The stored form of an object, 324 bytes, packed, little-endian: saved games and network
// object messages. Which parts hold anything follows the object's kinds; times are relative to
// the game time at writing.
struct object_rw {
	int32_t signature;
	uint8_t type;
	uint8_t id;
	int16_t next, prev;
	uint8_t control_type;
	uint8_t movement_type;
	uint8_t render_type;
	uint8_t flags;
	int16_t segnum;
	int16_t attached_obj;
	vms_vector pos;
	vms_matrix orient;
	uint8_t reserved[60];  // written zero, never read
	fix size;
	fix shields;
	vms_vector last_pos;
	int8_t contains_type;
	int8_t contains_id;
	int8_t contains_count;
	int8_t matcen_creator;
	fix lifeleft;
	union {
		struct {
			vms_vector velocity;
			vms_vector thrust;
			fix mass;
			fix drag;
			fix brakes;
			vms_vector rotvel;
			vms_vector rotthrust;
			int16_t turnroll;
			uint16_t flags;
		} phys_info;
		vms_vector spin_rate;
		uint8_t bytes[64];
	} mtype;
	union {
		struct {
			uint8_t behavior;
			int8_t flags[11];  // ai_static's eleven flag bytes in order
			int16_t hide_segment;
			int16_t hide_index;
			int16_t path_length;
			int8_t cur_path_index;
			int8_t dying_sound_playing;
			int16_t danger_laser_num;
			int32_t danger_laser_signature;
			fix dying_start_time;
		} ai_info;
		struct {
			fix spawn_time;
			fix delete_time;
			int16_t delete_objnum;
			int16_t attach_parent;
			int16_t prev_attach;
			int16_t next_attach;
		} expl_info;
		struct {
			int16_t parent_type;
			int16_t parent_num;
			int32_t parent_signature;
			fix creation_time;
			int16_t last_hitobj;
			int16_t track_goal;
			fix multiplier;
		} laser_info;
		struct {
			int32_t count;
			fix creation_time;
			int32_t flags;
		} powerup_info;
		struct {
			fix intensity;
		} light_info;
		uint8_t bytes[30];
	} ctype;
	union {
		struct {
			int32_t model_num;
			vms_angles anim_angles[MAX_SUBMODELS];
			int32_t subobj_flags;
			int32_t tmap_override;
			int32_t alt_textures;
		} pobj_info;
		struct {
			int32_t vclip_num;
			fix frametime;
			uint8_t framenum;
		} vclip_info;
		uint8_t bytes[76];
	} rtype;
};
#pragma pack(pop)

static_assert(sizeof(object_rw) == 324);
static_assert(offsetof(object_rw, segnum) == 14 && offsetof(object_rw, orient) == 30 && offsetof(object_rw, size) == 126 &&
              offsetof(object_rw, lifeleft) == 150 && offsetof(object_rw, mtype) == 154 &&
              offsetof(object_rw, ctype) == 218 && offsetof(object_rw, rtype) == 248);

// Whether the stored record's render part is a polygon model's: render types 1 and 6, and ghost
// and spectator ships that draw nothing.
bool object_rw_has_model(uint8_t type, uint8_t render_type);
// With swap set, reverses the byte order of every multi-byte field the record's kinds use.
void object_rw_swap(object_rw *obj, int swap);
// Whether a record in this machine's byte order may enter the table: its types, sub-type,
// segment (none for a free slot, type 255), model or clip, attach links and last-hit object lie
// within their tables. A refusal logs "<where>: object refused: <field> <value>" and gives 0.
int object_rw_valid(const object_rw &obj, const char *where);
// The same for a level of that highest segment, which need not be the level loaded now.
int object_rw_valid(const object_rw &obj, const char *where, int highest_segment_index);
