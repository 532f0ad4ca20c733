#pragma once
// The reactor: a turret that fires at the player once it has seen him or been hit, the sides
// its death opens, and the self-destruct countdown that follows, ending in a white-out and the
// player's death. The level's list of those sides and its readers are the world's.
#include <cstdint>

#include "math/vecmat.h"
#include "world/reactor.h"

// The countdown by difficulty level, for a countdown base of 30.
extern int Reactor_countdown_times[5];

struct object;

// The level has a working reactor; it was hit or has seen the player (then it fires); when it
// fires next (counts down, fires at or below 0); game time of the last sight check; the dead
// reactor's object (-1 none).
extern int Control_center_present;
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
