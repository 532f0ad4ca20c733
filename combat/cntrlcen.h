#pragma once
// The reactor: the level's list of sides its death opens, the countdown's base time and the
// reactor's strength as the level file sets them, with the readers of the list. The turret and
// the countdown come with combat; until then the reactor's frame is logged.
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

struct object;

// The reactor's frame.
void do_controlcen_frame(object *obj);

// Nonzero once the level's reactor is destroyed.
extern int Control_center_destroyed;

// Stand-ins until the reactor is built: the frame after its death and its per-level set-up.
void do_controlcen_dead_frame();
void init_controlcen_for_level();

// stand-in until the reactor is built: the destroyed state is set, each call logged.
void do_controlcen_destroyed_stuff(object *objp);
// A robot of type 65 died: the countdown grows.
void special_reactor_stuff();

// stand-in until the countdown is built: whole seconds left, -1 none.
extern int Countdown_seconds_left;
