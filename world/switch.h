#pragma once
// Triggers: actions attached to walls that act on up to ten linked sides or end the level. Here
// the record, the level's table, the level-file readers of the current layout and of the two
// older ones (whose flags give the type), and the saved-game reader with its byte swap. The
// actions come with the doors; until then a crossing is logged.
#include <physfs.h>

#include <cstdint>

#include "math/fix.h"

constexpr int MAX_TRIGGERS = 100;
constexpr int MAX_WALLS_PER_LINK = 10;

enum : uint8_t {
	TT_OPEN_DOOR = 0,
	TT_CLOSE_DOOR = 1,
	TT_MATCEN = 2,
	TT_EXIT = 3,
	TT_SECRET_EXIT = 4,
	TT_ILLUSION_OFF = 5,
	TT_ILLUSION_ON = 6,
	TT_UNLOCK_DOORS = 7,
	TT_LOCK_DOORS = 8,
	TT_OPEN_WALL = 9,
	TT_CLOSE_WALL = 10,
	TT_ILLUSORY_WALL = 11,
	TT_LIGHT_OFF = 12,
	TT_LIGHT_ON = 13,
	NUM_TRIGGER_TYPES = 14,
};

// Trigger flags.
enum : uint8_t {
	TF_NO_MESSAGE = 1,
	TF_ONE_SHOT = 2,
	TF_DISABLED = 4,
};

// Flags of the older layouts, which say the type.
enum : uint16_t {
	TRIGGER_CONTROL_DOORS = 0x1,
	TRIGGER_SHIELD_DAMAGE = 0x2,
	TRIGGER_ENERGY_DRAIN = 0x4,
	TRIGGER_EXIT = 0x8,
	TRIGGER_ONE_SHOT = 0x20,
	TRIGGER_MATCEN = 0x40,
	TRIGGER_ILLUSION_OFF = 0x80,
	TRIGGER_SECRET_EXIT = 0x100,
	TRIGGER_ILLUSION_ON = 0x200,
	TRIGGER_UNLOCK_DOORS = 0x400,
	TRIGGER_OPEN_WALL = 0x800,
	TRIGGER_CLOSE_WALL = 0x1000,
	TRIGGER_ILLUSORY_WALL = 0x2000,
};

// 52 bytes, the same in memory, in level files of game-data version 31 and in saved games.
struct trigger {
	uint8_t type;
	uint8_t flags;
	int8_t num_links;  // 0 to 10
	uint8_t pad;
	fix value;  // kept, not used by the actions
	fix time;   // counts down
	int16_t seg[MAX_WALLS_PER_LINK];
	int16_t side[MAX_WALLS_PER_LINK];
};
static_assert(sizeof(trigger) == 52);

// Game-data version 30 (52 bytes).
struct v30_trigger {
	int16_t flags;
	int8_t num_links;
	int8_t pad;
	fix value;
	fix time;
	int16_t seg[MAX_WALLS_PER_LINK];
	int16_t side[MAX_WALLS_PER_LINK];
};

// Game-data versions 22 to 29 (54 bytes).
struct v29_trigger {
	int8_t type;  // not used
	int16_t flags;
	fix value;
	fix time;
	int8_t link_num;  // not used
	int16_t num_links;
	int16_t seg[MAX_WALLS_PER_LINK];
	int16_t side[MAX_WALLS_PER_LINK];
};

// The level's triggers and how many there are.
extern trigger Triggers[MAX_TRIGGERS];
extern int Num_triggers;

// One record field by field; a short read is fatal with the reader's message.
void trigger_read(trigger *t, PHYSFS_File *fp);
void v30_trigger_read(v30_trigger *t, PHYSFS_File *fp);
void v29_trigger_read(v29_trigger *t, PHYSFS_File *fp);

// The type the older flags give: the first of open door, exit, robot maker, illusion off, secret
// exit, illusion on, unlock doors, open wall, close wall and illusory wall whose bits are set;
// open door when none is.
uint8_t trigger_type_from_flags(int flags);
// An older record in the current form: the type from its flags, one shot when they hold
// TRIGGER_ONE_SHOT, the link count's low byte, value, time and links as they are.
void trigger_from_v30(trigger *t, const v30_trigger &old);
void trigger_from_v29(trigger *t, const v29_trigger &old);

// n whole 52-byte records as stored (the caller's table holds n), byte-swapped when swap is
// nonzero; returns how many whole records were read.
int trigger_read_n_swap(trigger *t, int n, int swap, PHYSFS_File *fp);
void trigger_swap(trigger *t, int swap);

struct segment;

// A ship or shot crossed the side: the trigger of its wall acts.
void check_trigger(segment *seg, int side, int16_t objnum, int shot);
