#pragma once
// Game messages: one fixed-length record per type, its first byte the type. The table of rows
// below is the one description of every type; the lengths, the senders' checks, the splitting of
// received payloads, the dispatch and the checks of what a message names all come from it.
// Sending ends in Multi_send_data_seam, which stands for the transport.
#include <array>
#include <cstdint>

#include "game/lives.h"

enum multi_message_type : uint8_t {
	MULTI_POSITION = 0,
	MULTI_REAPPEAR = 1,
	MULTI_FIRE = 2,
	MULTI_KILL = 3,
	MULTI_REMOBJ = 4,
	MULTI_PLAYER_EXPLODE = 5,
	MULTI_MESSAGE = 6,
	MULTI_QUIT = 7,
	MULTI_PLAY_SOUND = 8,
	MULTI_CONTROLCEN_DESTROY = 10,
	MULTI_CLAIM_ROBOT = 11,
	MULTI_CLOAK = 13,
	MULTI_ENDLEVEL_START = 14,
	MULTI_DOOR_OPEN = 15,
	MULTI_CREATE_EXPLOSION = 16,
	MULTI_CONTROLCEN_FIRE = 17,
	MULTI_PLAYER_DROP = 18,
	MULTI_CREATE_POWERUP = 19,
	MULTI_DECLOAK = 21,
	MULTI_ROBOT_POSITION = 23,
	MULTI_ROBOT_EXPLODE = 24,
	MULTI_RELEASE_ROBOT = 25,
	MULTI_ROBOT_FIRE = 26,
	MULTI_SCORE = 27,
	MULTI_CREATE_ROBOT = 28,
	MULTI_TRIGGER = 29,
	MULTI_BOSS_ACTIONS = 30,
	MULTI_CREATE_ROBOT_POWERUPS = 31,
	MULTI_HOSTAGE_DOOR_STATUS = 32,
	MULTI_SAVE_GAME = 33,
	MULTI_RESTORE_GAME = 34,
	MULTI_DROP_MARKER = 37,
	MULTI_DROP_WEAPON = 38,
	MULTI_GUIDED = 39,
	MULTI_STOLEN_ITEMS = 40,
	MULTI_WALL_STATUS = 41,
	MULTI_HEARTBEAT = 42,
	MULTI_KILL_GOAL_COUNTS = 43,
	MULTI_SEISMIC = 44,
	MULTI_LIGHT = 45,
	MULTI_START_TRIGGER = 46,
	MULTI_FLAGS = 47,
	MULTI_DROP_BLOB = 48,
	MULTI_POWCAP_UPDATE = 49,
	MULTI_ACTIVE_DOOR = 50,
	MULTI_SOUND_FUNCTION = 51,
	MULTI_CAPTURE_BONUS = 52,
	MULTI_GOT_FLAG = 53,
	MULTI_DROP_FLAG = 54,
	MULTI_FINISH_GAME = 56,
	MULTI_RANKING = 57,
	MULTI_ORB_BONUS = 60,
	MULTI_GOT_ORB = 61,
	MULTI_PLAY_BY_PLAY = 63,
	MULTI_BOUNTY = 64,
	MULTI_MSGSEND_STATE = 65,
	MULTI_GMODE_UPDATE = 66,
	MULTI_KILL_HOST = 67,
	MULTI_KILL_CLIENT = 68,
	MULTI_RETURN_BONUS = 69,
	MULTI_KILLSTREAK = 76,
	MULTI_LAST_KILLED = 77,
	MULTI_SPEC_STATUS = 78,
	MULTI_NO_LONGER_SPECTATING_YOU = 79,
	MULTI_SPECTATING_YOU = 80,
	MULTI_NEW_KILL_HOST = 81,
	MULTI_NEW_KILL_CLIENT = 82,
	MULTI_SPEC_FLAGS = 83,
	// 84 to 87 are the lives and skarnation messages of game/lives.h.
};

constexpr int MULTI_MAX_TYPE = 87;
constexpr int MULTI_MESSAGE_TYPES = MULTI_MAX_TYPE + 1;
static_assert(MULTI_ADD_LIFE == 84 && MULTI_SUBTRACT_LIFE == 85 && MULTI_LIVES_COUNT == 86 &&
              MULTI_SKARNATION == 87);

// What a number in a message names, and so the table it must lie in.
enum class multi_index : uint8_t {
	player,        // a player in the game: below N_players
	object,        // an object number on the sender's machine, -1 for none
	level_object,  // an object of the level as every machine numbers it, -1 for none
	segment,
	side,
	trigger,
	wall,
	weapon,        // a firing code: a primary, 100 plus a secondary, or 127 the flare
	powerup,       // a powerup id
	robot_type,
	robot_maker,
	marker_slot,   // 0 or 1
	save_slot,     // 0 to 9
	door_slot,     // an active-door slot
	door_count,    // how many doors are open
	sound,
	created_count, // how many objects a dying ship dropped
};

// One number a message carries: at byte offset, width 1, 2 or 4 bytes (little-endian, signed
// when is_signed), count of them back to back.
struct multi_field {
	uint8_t offset;
	uint8_t width;
	bool is_signed;
	multi_index what;
	uint8_t count;
};

constexpr int MULTI_MAX_FIELDS = 5;

// Handles one whole message of the row's length from the player originator.
using multi_handler = void (*)(const uint8_t *buf, int originator);

struct multi_message_row {
	uint8_t type;
	const char *name;      // null for a reserved type, which is never sent and never handled
	int32_t length;        // including the type byte; -1 for the types that cannot be split
	bool host_only;        // only player 0 sends it
	bool in_exit_sequence; // still handled while the level-exit sequence runs
	// The sender's own player number: offset and width, 0 when the type carries none.
	uint8_t sender_offset;
	uint8_t sender_width;
	multi_field fields[MULTI_MAX_FIELDS];
	multi_handler handler; // null: handled once multiplayer is built, refused until then
};

extern const multi_message_row multi_message_table[MULTI_MESSAGE_TYPES];
// The fixed length of each type, from the table.
extern const std::array<int32_t, MULTI_MESSAGE_TYPES> message_length;

// The transport in use; 1, UDP, is the only one.
constexpr int MULTI_PROTOCOL_UDP = 1;
extern int multi_protocol;

// Where sent messages leave the machine: the message, its length, the player it goes to (-1 for
// everybody) and its priority. Null: they go nowhere.
extern void (*Multi_send_data_seam)(const uint8_t *buf, int len, int to_player, int priority);

// Whether every number the message names lies within its table; a debug line names the first
// that does not. The message has its table length.
bool multi_message_indexes_valid(const uint8_t *buf);

// Dispatches the messages of one received payload from player originator, in order; a payload
// is cut at the first message of an invalid type or one that runs past its end.
void multi_process_bigdata(const uint8_t *buf, int len, int originator);
// Dispatches one message of len bytes from player originator.
void multi_process_data(const uint8_t *buf, int len, int originator);

namespace net {
// Sends the first len bytes of buf (built in multibuf) to every other player at priority 0
// (collected), 1 (flushed now) or 2 (flushed now, acknowledged when the game asks for it).
// A length other than the type's is fatal. Nothing is sent outside a network game or during
// the local level-exit sequence.
void multi_send_data(const uint8_t *buf, int len, int priority);
}  // namespace net
// Sends one message at once to one player; a client sends only to the host.
void multi_send_data_direct(const uint8_t *buf, int len, int player, int priority);
