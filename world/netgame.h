#pragma once
// The network game: its settings and the network's state, as the layers below the network read
// them. The network fills them; outside a network game they keep their neutral values.
#include <cstdint>

#include "data/piggy.h"
#include "math/fix.h"
#include "world/player.h"
#include "world/player_config.h"

struct netgame_info {
	// The game is played with the first game's weapons: its game data file is read.
	uint8_t first_game_weapons;
	// Lasers only: ships keep their secondary weapons and fire none.
	int32_t Instagib;
	// Every model is drawn at full light.
	uint8_t BrightPlayers;
	// The host's choices, as the pilot's netgame profile keeps them.
	char game_name[16];
	uint8_t gamemode;  // 0 to 7: anarchy, team anarchy, robot anarchy, cooperative, capture the flag, hoard, team hoard, bounty
	uint8_t RefusePlayers;
	uint8_t difficulty;
	uint8_t game_flags;
	uint32_t AllowedItems;
	int16_t Allow_marker_view;
	int16_t AlwaysLighting;
	int16_t ShowEnemyNames;
	int16_t InvulAppear;
	int32_t KillGoal;
	int32_t PlayTimeAllowed;
	int32_t control_invul_time;
	int16_t PacketsPerSec;  // 2 to 20
	uint8_t ShortPackets;
	uint8_t NoFriendlyFire;
	uint8_t Tracker;
};

// The current network game; meaningful while Game_mode has GAME_MODE_NETWORK.
extern netgame_info Netgame;

constexpr int MAX_POWERUP_TYPES_IN_MINE = 50;

// The powerups in the mine and the most allowed, by powerup id, in a network game.
extern uint8_t PowerupsInMine[MAX_POWERUP_TYPES_IN_MINE];
extern uint8_t MaxPowerupsAllowed[MAX_POWERUP_TYPES_IN_MINE];

// 1 for the powerups that hold four of the one whose id is below theirs.
int multi_powerup_is_4pack(int id);

// A joining player waits for the host's answer (the host refuses players unless accepted):
// set while it is awaited; the answer, 1 accepted, and the team a team game puts it in (1, 2).
extern int WaitForRefuseAnswer;
extern int RefuseThisPlayer;
extern int RefuseTeam;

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

// Lets an invulnerable local player take damage.
extern int console_kill;

// Objects made for network messages this frame, and how many may be; the objects made for the
// network message being handled.
constexpr int MAX_NET_CREATE_OBJECTS = 40;
extern int Net_create_loc;
extern int Net_create_objnums[MAX_NET_CREATE_OBJECTS];
// The network layer's state: NETSTAT_ENDLEVEL while the level ends.
constexpr int NETSTAT_ENDLEVEL = 5;
extern int Network_status;

// The shared building buffer of outgoing messages.
constexpr int MULTI_BUF_SIZE = 1024;
extern uint8_t multibuf[MULTI_BUF_SIZE];

// What the frame's typing line reads: who is typing a message, whether a macro is being
// defined, and the text typed so far.
extern int multi_sending_message[MAX_PLAYERS];
extern int multi_defining_message;
extern char Network_message[MAX_MESSAGE_LEN];
