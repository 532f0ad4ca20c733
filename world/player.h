#pragma once
// The player table and the local player: what the game knows of each player apart from the ship
// object, the ship's weapon slots, the local player's death state, each player's guided missile,
// the level's player starts, and the charges and shot counts of the local ship that the controls
// build up and the weapons spend.
#include <cstdint>

#include "math/fix.h"
#include "math/vecmat.h"

// Weapon slots of each kind a ship has.
constexpr int MAX_PRIMARY_WEAPONS = 10;
constexpr int MAX_SECONDARY_WEAPONS = 10;

// The secondary slot of proximity bombs; a hoard game counts a ship's orbs there.
constexpr int PROXIMITY_INDEX = 2;

// Primary slots.
enum : int {
	LASER_INDEX = 0,
	VULCAN_INDEX = 1,
	SPREADFIRE_INDEX = 2,
	PLASMA_INDEX = 3,
	FUSION_INDEX = 4,
	SUPER_LASER_INDEX = 5,
	GAUSS_INDEX = 6,
	HELIX_INDEX = 7,
	PHOENIX_INDEX = 8,
	OMEGA_INDEX = 9,
};
// Secondary slots beside PROXIMITY_INDEX.
enum : int {
	CONCUSSION_INDEX = 0,
	HOMING_INDEX = 1,
	SMART_INDEX = 3,
	MEGA_INDEX = 4,
	SMISSILE1_INDEX = 5,  // flash missile
	GUIDED_INDEX = 6,
	SMART_MINE_INDEX = 7,
	SMISSILE4_INDEX = 8,  // mercury missile
	SMISSILE5_INDEX = 9,  // earthshaker
};

constexpr int MAX_PLAYERS = 8;
// Eight players and four more slots for observers.
constexpr int MAX_PLAYER_SLOTS = MAX_PLAYERS + 4;
constexpr int CALLSIGN_LEN = 8;

// Bits of player::flags.
constexpr uint32_t PLAYER_FLAGS_INVULNERABLE = 0x1;
constexpr uint32_t PLAYER_FLAGS_BLUE_KEY = 0x2;
constexpr uint32_t PLAYER_FLAGS_RED_KEY = 0x4;
constexpr uint32_t PLAYER_FLAGS_GOLD_KEY = 0x8;
constexpr uint32_t PLAYER_FLAGS_FLAG = 0x10;  // carries the enemy flag
constexpr uint32_t PLAYER_FLAGS_MAP_ALL = 0x40;
constexpr uint32_t PLAYER_FLAGS_AMMO_RACK = 0x80;
constexpr uint32_t PLAYER_FLAGS_CONVERTER = 0x100;
constexpr uint32_t PLAYER_FLAGS_QUAD_LASERS = 0x400;
constexpr uint32_t PLAYER_FLAGS_CLOAKED = 0x800;
constexpr uint32_t PLAYER_FLAGS_AFTERBURNER = 0x1000;
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT = 0x2000;
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT_ON = 0x4000;
constexpr uint32_t PLAYER_FLAGS_ALL_KEYS = PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_RED_KEY | PLAYER_FLAGS_GOLD_KEY;

// Bits of player::spectator_flags.
constexpr uint32_t PLAYER_FLAGS_SPECTATING_ME = 0x1;  // someone spectates this player
constexpr uint32_t PLAYER_FLAGS_SPECTATING = 0x2;     // this player is a spectator

// What a new ship starts with.
constexpr fix INITIAL_ENERGY = 100 * F1_0;
constexpr fix INITIAL_SHIELDS = 100 * F1_0;

// What the game knows of one player apart from the ship object.
// connection_state of a player in the game.
constexpr uint8_t CONNECT_PLAYING = 1;

struct player {
	char callsign[CALLSIGN_LEN + 1];
	uint8_t network_address[6];  // kept for the saved-game form only
	uint8_t connection_state;    // 0 not connected, 1 playing, 2 waiting, 3 died after the
	                             // reactor, 4 left by the secret exit, 5 by the exit, 6 scores
	int32_t ship_object;         // the ship's object number
	int32_t packets_received;    // kept for the saved-game form only
	int32_t packets_sent;
	uint32_t spectator_flags;    // PLAYER_FLAGS_SPECTATING*
	uint32_t skarned_bits;       // bit 0 while skarned
	uint16_t sub_camera;         // object number of the player's sub camera (0 none: the ship)
	uint32_t flags;              // PLAYER_FLAGS_*
	fix energy;
	fix shields;
	uint8_t lives;
	int8_t level;                // negative for secret levels
	uint8_t laser_level;         // 0 to 5
	int8_t starting_level;
	int16_t killer_object;       // -1 none
	uint16_t primary_weapons;    // bit n: primary slot n owned (bit 0 the laser)
	uint16_t secondary_weapons;
	uint16_t primary_ammo[MAX_PRIMARY_WEAPONS];
	uint16_t secondary_ammo[MAX_SECONDARY_WEAPONS];  // slot 0 concussion missiles
	int32_t last_score;          // at the start of the level
	int32_t score;
	fix level_time;              // below one hour; the hours in level_hours
	fix total_time;              // below one hour; the hours in total_hours
	fix64 cloak_start_time;
	fix64 invulnerable_start_time;
	int16_t deaths;              // since the program started; never reset
	int16_t kill_goal_count;
	int16_t killed_total;        // in this network game
	int16_t kills_total;
	int16_t level_kills;         // robots
	int16_t total_kills;
	int16_t level_robots;        // present at the start of the level
	int16_t total_robots;
	uint16_t hostages_rescued;
	uint16_t hostages_total;
	uint8_t hostages_on_board;
	uint8_t level_hostages;
	fix homing_distance;         // the nearest homing weapon tracking the player; negative none
	int8_t level_hours;
	int8_t total_hours;
};

extern player Players[MAX_PLAYER_SLOTS];
// The local player's slot in Players; 0 outside network games.
extern int Player_num;
// Slots in use: 1 in a single-player game.
extern int N_players;
// Shields of a new ship: 100.0 at start-up.
extern fix StartingShields;

// The current level: 1 and up for regular levels, negative for secret ones, 0 before any.
extern int Current_level_num;
// The difficulty level, 0 to 4.
extern int Difficulty_level;
// 1 until the current secret level has been entered once.
extern int First_secret_visit;

struct object;

// The local player's death: dead from the killing hit until the new ship, the ship exploded,
// its items dropped, and the camera that watches it (null none).
extern int Player_is_dead;
extern int Player_exploded;
extern int Player_eggs_dropped;
extern object *Dead_player_camera;
// Each player's guided missile in flight (null none) and its signature. Nothing makes a missile
// steerable, so the entries stay empty.
extern object *Guided_missile[MAX_PLAYERS];
extern int Guided_missile_sig[MAX_PLAYERS];

// A player start of the current level: the new ship's place.
struct player_init_info {
	vms_vector pos;
	vms_matrix orient;
	int16_t segnum;
};
extern player_init_info Player_init[MAX_PLAYERS];
// Player_init entries filled by the level.
extern int NumNetPlayerPositions;

// The afterburner's charge, 0 to 1.0.
extern fix Afterburner_charge;
// The fusion cannon's charge, 0 when not charging, and when its charged shot goes off.
extern fix Fusion_charge;
extern fix64 Auto_fire_fusion_cannon_time;
// Secondary shots still to be fired; never left negative.
extern int Global_missile_firing_count;
