#pragma once
// The game data file and its tables. Start-up reads the file, registers the sound archive and
// loads the sounds; the tables are read again for every mission. Every count the file gives is
// checked against its table before anything is read into it.
// It registers the sound and bitmap tables that the archive modules fill and read. A few calls go
// up as the game has them: the network game's choice of the first game's data, messages for the
// player, the game mode, and the saved form of a player, whose byte order is converted here.
#include <physfs.h>

#include <cstdint>

#include "data/piggy.h"
#include "math/vecmat.h"

struct player_rw;

// The game data fills at most this many game sound numbers; the translation tables hold one
// entry per 8-bit number, so a number read from any record indexes inside them.
constexpr int MAX_SOUNDS = 254;
constexpr int SOUND_TABLE_SIZE = 256;
constexpr int MAX_TEXTURES = 1200;
constexpr int MAX_GAUGE_BMS = 100;
constexpr int MAX_OBJ_BITMAPS = 610;
constexpr int N_COCKPIT_BITMAPS = 10;
constexpr int N_PLAYER_GUNS = 8;

// Texture flags.
enum : uint8_t {
	TMI_VOLATILE = 1,     // lava
	TMI_WATER = 2,
	TMI_FORCE_FIELD = 4,
};

struct tmap_info {
	uint8_t flags;
	uint8_t pad[3];
	fix lighting;   // light the texture gives
	fix damage;     // per touch
	int16_t eclip_num;  // effect playing on it, -1 none
	int16_t destroyed;  // texture it turns into when destroyed, -1 none
	int16_t slide_u, slide_v;
};

struct player_ship {
	int32_t model_num;
	int32_t expl_vclip_num;
	fix mass, drag;
	fix max_thrust, reverse_thrust, brakes;
	fix wiggle;
	fix max_rotthrust;
	vms_vector gun_points[N_PLAYER_GUNS];
};

// The level textures: the bitmap and the properties of each texture number.
extern bitmap_index Textures[MAX_TEXTURES];
extern tmap_info TmapInfo[MAX_TEXTURES];
extern int NumTextures;
// The sound index (into GameSounds) of each game sound number, 255 none (254 names no sound
// either: it lies past GameSounds).
extern uint8_t Sounds[SOUND_TABLE_SIZE];
// The game sound number that stands in for each one with "-lowmem", 255 none.
extern uint8_t AltSounds[SOUND_TABLE_SIZE];
// The gauge pictures, low and high resolution.
extern bitmap_index Gauges[MAX_GAUGE_BMS];
extern bitmap_index Gauges_hires[MAX_GAUGE_BMS];
// How many entries of both gauge tables the game data filled.
extern int Num_gauges;
// The object textures, and the models' texture slots that lead to them.
extern bitmap_index ObjBitmaps[MAX_OBJ_BITMAPS];
extern uint16_t ObjBitmapPtrs[MAX_OBJ_BITMAPS];
extern int N_ObjBitmaps;
// The cockpit pictures: five modes at low resolution, then the same at high resolution.
extern bitmap_index cockpit_bitmap[N_COCKPIT_BITMAPS];
extern int Num_cockpits;
// The player's ship, and the record in use.
extern player_ship only_player_ship;
extern player_ship *Player_ship;
// The first bitmap of the multiplayer ship colours.
extern int First_multi_bitmap_num;
// The model of the guide markers.
extern int Marker_model_num;
// The exit tower's models, before and after its destruction.
extern int exit_modelnum, destroyed_exit_modelnum;
// The game data file's version; below 3 the file carries its own sound table.
extern int Piggy_hamfile_version;

// Start-up: the tables, the game data file and the sounds; fatal when there is no game data.
int gamedata_init();
void gamedata_close();
// Name tables, sound slots, placeholders, the game data file and the sound archive; 0 when no
// game data file was found.
int properties_init();
// Reads the game data file, the first game's when asked (a network game played with the first
// game's weapons): 1, or 0 when neither it nor the demo data is there.
int read_hamfile(bool first_game_data = false);
// A mission's extra game data of kind 1 or 2, appended to the tables. Not read yet: the
// replacement data comes with its own work.
// The tables of the game data file, from the textures to the exit models, in the file's order.
void bm_read_all(PHYSFS_File *fp);

int tmap_info_read_n(tmap_info *ti, int n, PHYSFS_File *fp);
void player_ship_read(player_ship *ps, PHYSFS_File *fp);
// With swap set, reverses the byte order of every multi-byte field in place.
player_rw *player_rw_swap(player_rw *pl, int swap);
