#pragma once
// The reactor: a turret that fires at the player once it has seen him or been hit, the sides
// its death opens, and the self-destruct countdown that follows, ending in a white-out and the
// player's death. Also the level's list of those sides, its readers and writer.
#include <physfs.h>

#include <cstdint>

constexpr int MAX_CONTROLCEN_LINKS = 10;

// 42 bytes in level files and saved games.
struct control_center_triggers {
	int16_t num_links;  // at most 10
	int16_t seg[MAX_CONTROLCEN_LINKS];
	int16_t side[MAX_CONTROLCEN_LINKS];
};
static_assert(sizeof(control_center_triggers) == 42);

// The sides the level's reactor opens when it dies.
extern control_center_triggers ControlCenterTriggers;
// The countdown's base in seconds (30 when the level gives none; 30 takes the countdown by
// difficulty level from Reactor_countdown_times) and the reactor's strength (-1: by level).
extern int Base_control_center_explosion_time;
extern int Reactor_countdown_times[5];
extern int Reactor_strength;

// n records field by field, each over the same record; a short read is fatal.
void control_center_triggers_read_n(control_center_triggers *cct, int n, PHYSFS_File *fp);
// n whole 42-byte records (the caller's table holds n), byte-swapped when swap is nonzero;
// returns how many whole records were read.
int control_center_triggers_read_n_swap(control_center_triggers *cct, int n, int swap, PHYSFS_File *fp);
void control_center_triggers_swap(control_center_triggers *cct, int swap);
// The 21 shorts; 1 when every byte was written.
int control_center_triggers_write(const control_center_triggers *cct, PHYSFS_File *fp);

#include "math/vecmat.h"

struct object;

// The level has a working reactor; it is destroyed; it was hit or has seen the player (then it
// fires); when it fires next (counts down, fires at or below 0); game time of the last sight
// check; the dead reactor's object (-1 none).
extern int Control_center_present;
extern int Control_center_destroyed;
extern int Control_center_been_hit;
extern int Control_center_player_been_seen;
extern fix Control_center_next_fire_time;
extern fix64 Last_time_cc_vis_check;
extern int Dead_controlcen_object_num;
// The reactor's guns in world space.
extern int N_controlcen_guns;
extern vms_vector Gun_pos[8], Gun_dir[8];
// The countdown: time left, whole seconds shown, and its whole length in seconds.
extern fix Countdown_timer;
extern int Countdown_seconds_left;
extern int Total_countdown_time;
// How long the player has been dead (or spectating): the reactor holds fire after 2 s of it.
extern fix controlcen_death_silence;

// The largest countdown base and reactor strength a level may set: the countdown (three bases
// at most) and the reactor's shields in fix stay within range.
constexpr int MAX_CONTROLCEN_EXPLOSION_TIME = 10922;
constexpr int MAX_REACTOR_STRENGTH = 32767;

// At level start: the reactor's guns and shields, or a ghost on boss levels.
void init_controlcen_for_level();
// The turret, each frame of the reactor object.
void do_controlcen_frame(object *obj);
// The reactor died (or the level must end as if): walls open, the countdown starts.
void do_controlcen_destroyed_stuff(object *objp);
// Each frame: the dead reactor's small fireballs and the countdown.
void do_controlcen_dead_frame();
void do_countdown_frame();
// A running countdown grows (a special robot's death).
void special_reactor_stuff();
// A gun's world position and direction from the reactor's type and orientation.
void calc_controlcen_gun_point(vms_vector &gun_point, vms_vector &gun_dir, const object *obj, int gun_num);
// The gun pointing most toward the target, -1 when every gun faces away.
int calc_best_gun(int num_guns, const vms_vector *gun_pos, const vms_vector *gun_dir, const vms_vector &objpos);
// A record from a level or saved game made safe: the count within 0 to 10, then false when a
// side lies outside the mine (the record is refused).
bool control_center_triggers_check(control_center_triggers &cct, const char *where);
// The saved game's record, read, byte-swapped on request and checked before it replaces the
// level's; false, with the level's kept, for a short or refused record.
bool control_center_triggers_read_block(PHYSFS_File *fp, int swap);
