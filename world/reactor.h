#pragma once
// The level's reactor records: the sides its death opens, with their readers and writer, the
// countdown's base and the reactor's strength the level file sets, and whether the reactor is
// destroyed, which the triggers read. The reactor's turret and countdown are combat's.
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
extern int Reactor_strength;
// The level's reactor is destroyed.
extern int Control_center_destroyed;

// The largest countdown base and reactor strength a level may set: the countdown (three bases
// at most) and the reactor's shields in fix stay within range.
constexpr int MAX_CONTROLCEN_EXPLOSION_TIME = 10922;
constexpr int MAX_REACTOR_STRENGTH = 32767;

// n records field by field, each over the same record; a short read is fatal.
void control_center_triggers_read_n(control_center_triggers *cct, int n, PHYSFS_File *fp);
// n whole 42-byte records (the caller's table holds n), byte-swapped when swap is nonzero;
// returns how many whole records were read.
int control_center_triggers_read_n_swap(control_center_triggers *cct, int n, int swap, PHYSFS_File *fp);
void control_center_triggers_swap(control_center_triggers *cct, int swap);
// The 21 shorts; 1 when every byte was written.
int control_center_triggers_write(const control_center_triggers *cct, PHYSFS_File *fp);
// A record from a level or saved game made safe: the count within 0 to 10, then false when a
// side lies outside the mine (the record is refused).
bool control_center_triggers_check(control_center_triggers &cct, const char *where);
// The saved game's record, read, byte-swapped on request and checked before it replaces the
// level's; false, with the level's kept, for a short or refused record.
bool control_center_triggers_read_block(PHYSFS_File *fp, int swap);
