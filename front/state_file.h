#pragma once
// The saved-game file: its header check, shared by the reader and the slot menu; the whole file
// read into a plain record and checked before anything of the game is touched; the record
// written back in the file's layout; and the record filled from the running game.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "combat/fireball.h"
#include "front/state.h"
#include "world/fuelcen.h"
#include "world/markers.h"
#include "world/object.h"
#include "world/reactor.h"
#include "world/switch.h"
#include "world/wall.h"

constexpr int STATE_VERSION = 22;
// Versions 20 and 21 lack the omega charge; later versions read as 22.
constexpr int STATE_COMPATIBLE_VERSION = 20;
constexpr int STATE_DESC_LEN = 20;
constexpr int THUMBNAIL_W = 100, THUMBNAIL_H = 50;
// Automap and light blocks hold this many bytes for any level up to this many segments.
constexpr int STATE_SEGMENT_BLOCK = 900;

// What the start of a file says, up to and including the description.
struct state_header {
	int version = 0;  // as stored, after the byte order is known
	int swap = 0;     // the file is in the other byte order
	uint32_t game_id = 0;     // cooperative saves only
	char callsign[CALLSIGN_LEN + 1] = {};
	char description[STATE_DESC_LEN] = {};  // terminated at its last byte
};

// Reads the header of a save, cooperative or not (the file does not say which): 1 for a file
// with the magic and a version the reader takes, else 0.
int state_read_header(const uint8_t *data, std::size_t size, bool coop, state_header *h);

// One side's stored entry.
struct state_side {
	int16_t wall_num, tmap_num, tmap_num2;
};

// The network-game fields of a cooperative save.
struct state_netgame {
	char mission_title[26];
	char mission_name[9];
	int32_t levelnum;
	uint8_t difficulty, game_status, numplayers, max_numplayers, numconnected;
	fix level_time;
};

// Everything a save holds, in this machine's byte order; times relative to the moment of saving.
struct saved_game {
	state_header header;
	bool coop = false;
	uint8_t thumbnail[THUMBNAIL_W * THUMBNAIL_H] = {};
	uint8_t palette[768] = {};
	char mission[9] = {};
	int32_t level = 0, next_level = 0;
	fix game_time = 0;
	player_rw player{};
	int8_t primary_weapon = 0, secondary_weapon = 0;
	int32_t difficulty = 0, cheats_enabled = 0;
	std::vector<object_rw> objects;
	std::vector<wall> walls;
	std::vector<expl_wall> expl_walls;
	std::vector<active_door> doors;
	std::vector<cloaking_wall> cloaking_walls;
	std::vector<trigger> triggers;
	std::vector<state_side> sides;  // six per segment
	int32_t reactor_destroyed = 0;
	fix countdown = 0;
	std::vector<matcen_info> robot_makers;
	control_center_triggers reactor_triggers{};
	std::vector<fuelcen> stations;
	int32_t reactor_been_hit = 0, reactor_player_seen = 0;
	fix reactor_next_fire_time = 0;
	int32_t reactor_present = 0, dead_reactor_object = -1;
	std::vector<uint8_t> ai_block;  // as stored, in the file's byte order
	std::vector<uint8_t> automap;   // 900 bytes, or one a segment
	uint32_t game_id = 0;
	int32_t rapidfire = 0;
	int32_t marker_objects[NUM_MARKERS] = {};
	char marker_messages[NUM_MARKERS][MARKER_MESSAGE_LEN] = {};
	fix afterburner_charge = 0;
	uint8_t primary_last_was_super[10] = {}, secondary_last_was_super[10] = {};
	fix flash_effect = 0, flash_last_played = 0;
	int32_t palette_add[3] = {};
	std::vector<uint8_t> light;  // as automap
	int32_t first_secret_visit = 0;
	fix omega_charge = 0;  // version 22 on
	player_rw coop_players[MAX_PLAYERS]{};
	state_netgame netgame{};
};

// Reads and checks a whole save for a level whose highest segment is given (the file does not
// hold it): counts within their tables, every index within its table, the length what the
// version and the counts make, texts terminated. 1 when it reads; else 0 with the reason in
// `why`. Nothing of the game changes either way.
int state_read_saved_game(const uint8_t *data, std::size_t size, bool coop, int highest_segment_index, saved_game *g,
                          std::string *why = nullptr);
// The record in the file's layout, version 22, this machine's byte order. The AI block is kept
// as stored, so a record read from a file of the other byte order or an older version gives
// nothing (empty).
std::vector<uint8_t> state_write_saved_game(const saved_game &g);

// The running game as a save would store it: the local player, the object table up to its
// highest slot in use, the level's changing state, the AI block, the automap and the effects.
// The thumbnail and palette are left to the caller.
void state_collect_saved_game(saved_game *g, const char *description);

// The whole file through the file layer: 1 when it was read and checked (state_read_saved_game),
// 1 when it was written (0 also for a record that state_write_saved_game refuses).
int state_load_saved_game(const char *filename, bool coop, int highest_segment_index, saved_game *g,
                          std::string *why = nullptr);
int state_store_saved_game(const char *filename, const saved_game &g);

// The reactor's whole countdown in seconds, from the countdown left of a destroyed reactor.
int state_total_countdown_time(fix countdown);
