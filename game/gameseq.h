#pragma once
// The player table and the local player; the resets of a player's statistics at the start of a
// game, of a level and of a new ship, and the play-time counters.
#include <cstdint>

#include "combat/weapon.h"
#include "math/fix.h"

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
	uint8_t sub_camera;          // object number of the player's sub camera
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

// Start of a game, for one slot: score, lives (10 cooperative, else 3), level 1, times and
// counters, then a new ship.
void init_player_stats_game(int pnum);
// Start of a level, local player: counts of the level's robots and hostages; unless entering or
// leaving a secret level, energy, shields and missiles topped up and the keys taken away.
void init_player_stats_level(int secret_flag);
// A new ship for a slot: energy, shields, weapons and ammunition of a new ship; the keys stay.
void init_player_stats_new_ship(int pnum);
// Local player at a level start: energy, shields and concussion missiles raised to those of a
// new ship where below.
void init_ammo_and_energy();
// The frame's first step: the level and game times, then the spectator view and the
// side-scrolling frame.
void update_player_stats();

// Starts the local player's death sequence; the ship stays in the object table.
void start_player_death_sequence(object *player);
// Restores the living ship after a death; nothing when the player is not dead.
void dead_player_end();
// Level exits. The exit sequence and the secret levels come with the game flow; until then each
// call is logged.
void start_endlevel_sequence();
void EnterSecretLevel();
void ExitSecretLevel();
// 1 when this game's secret level was visited and its saved state is gone.
int p_secret_level_destroyed();

#include "math/vecmat.h"

// A player start of the current level: the new ship's place.
struct player_init_info {
	vms_vector pos;
	vms_matrix orient;
	int16_t segnum;
};
extern player_init_info Player_init[MAX_PLAYERS];
// Player_init entries filled by the level.
extern int NumNetPlayerPositions;
// The level checksum network players compare.
extern uint16_t my_segments_checksum;
// The level AdvanceLevel starts next.
extern int Next_level_num;

// A new single-player game from that level (negative: a secret level).
void StartNewGame(int start_level);
// Object 0 is the local ship, slot 0 the local player.
void InitPlayerObject();
// Starts a level from the front: its intro, its load, the player's level reset.
void StartNewLevel(int level_num, int secret_flag);
// A secret level as the game's start. Stand-in until the secret levels are built.
void StartNewLevelSecret(int level_num, int page_in_textures);
void StartNewLevelSub(int level_num, int page_in_textures, int secret_flag);
// Reads the level and its data, keeping the local player record as it was; a level that cannot
// be read is fatal.
void LoadLevel(int level_num, int page_in_textures);
// Fills Player_init from the level's player starts; starts the game does not use are deleted.
void gameseq_init_network_players();
void gameseq_remove_unused_players();
// Puts the ship into the level: at the last checkpoint, with its appearance effect.
void StartLevel(int random_flag);
void InitPlayerPosition(int random_flag);
// A robot's shields from its type's strength: the thief and the guide-bot by level, the guide-bot
// and the bosses by difficulty.
void copy_defaults_to_robot(object *objp);
void copy_defaults_to_robot_all();
// Ambient sounds of the level's animated walls.
void set_sound_sources();
// The level's checksum over its segments.
uint16_t netmisc_calc_checksum();
void ShowLevelIntro(int level_num);
void load_level_robots(int level_num);
// The local player's death frame. Stand-in until deaths are built.
void dead_player_frame();

// stand-in until the skarnation and death work is built: the end of the local player's life
// (after a death, or when the reactor's countdown runs out), logged.
void DoPlayerDead();
