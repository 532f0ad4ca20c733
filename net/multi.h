#pragma once
// The network game, as far as the game data, the world and the player resets read it.
#include <cstdint>

#include "data/piggy.h"
#include "game/gameseq.h"

struct netgame_info {
	// The game is played with the first game's weapons: its game data file is read.
	uint8_t first_game_weapons;
	// Lasers only: ships keep their secondary weapons and fire none.
	int32_t Instagib;
	// Every model is drawn at full light.
	uint8_t BrightPlayers;
};

// The current network game; meaningful while Game_mode has GAME_MODE_NETWORK.
extern netgame_info Netgame;

constexpr int MAX_POWERUP_TYPES_IN_MINE = 50;

// The powerups in the mine and the most allowed, by powerup id, in a network game.
extern uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
extern uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

// 1 for the powerups that hold four of the one whose id is below theirs.
int multi_powerup_is_4pack(int id);

// Set while the objects of a game in progress arrive for a player who has just joined it.
extern int Network_rejoined;
// The local player's kills since the last death and their maximum, and the time measure that a
// death clears.
extern int killstreak;
extern int highest_killstreak;
extern int last_killed;

// The ship textures of each player colour, for models drawn with an alternative texture set.
// Filled with the multiplayer work; up to then a set is the placeholder bitmap.
constexpr int N_PLAYER_SHIP_TEXTURES = 100;
extern bitmap_index multi_player_textures[MAX_PLAYERS][N_PLAYER_SHIP_TEXTURES];
// The local spectator: 1 while it flies freely, 0 while it follows player piggy_num.
extern int in_free;
extern int piggy_num;

// The spectator view's frame, run from the player statistics every frame. Spectating comes with
// the multiplayer work; until then there is no spectator to look after.
void do_spectator_frame();

// Messages to the other players. They come with the multiplayer work; until then each call is
// logged.
// A door opened or a wall was blasted on the side; flags are the wall's.
void multi_send_door_open(int segnum, int side, uint8_t flag);
// The player's flag word (keys, headlight ...).
void multi_send_flags(char pnum);
// The local player set the trigger off.
void multi_send_trigger(int trigger_num);
// The player's ship dropped afterburner blobs.
void multi_send_drop_blobs(char pnum);

// Least forms until the multiplayer work is built.
// The objects made for the network message being handled, at most MAX_NET_CREATE_OBJECTS.
constexpr int MAX_NET_CREATE_OBJECTS = 40;
extern int Net_create_objnums[MAX_NET_CREATE_OBJECTS];
extern int Net_create_loc;
// The network layer's state; NETSTAT_ENDLEVEL while the level ends.
constexpr int NETSTAT_ENDLEVEL = 5;
extern int Network_status;
struct vms_vector;
void multi_send_play_sound(int sound_num, int volume);
void multi_send_cloak();
void multi_send_got_orb(char pnum);
void multi_send_create_powerup(int powerup_type, int segnum, int objnum, const vms_vector &pos);
// The player's team; least form: every player is on team 0.
int get_team(int pnum);
