#pragma once
// The network game, as far as the game data, the world and the player resets read it.
#include <cstdint>

#include "data/piggy.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "math/fix.h"

struct object;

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

// Stand-ins until the multiplayer game is built: the network's frame, the time limit's winner,
// leaving, and the level start's messages.
void multi_do_frame();
void multi_check_for_killgoal_winner();
void multi_leave_game();
void multi_send_score();
void multi_send_reappear();
void multi_do_protocol_frame(int force, int listen);
// Nonzero when the level's synchronisation failed.
int multi_level_sync();
void multi_prep_level();
void multi_make_player_ghost(int playernum);
// The object numbers of the network game mapped afresh for a new level.
void reset_network_objects();
// stand-in until the multiplayer work is built: the network game's settings the collisions
// read, and the messages they send, each logged.
// Lets an invulnerable local player take damage.
extern int console_kill;
void multi_send_play_sound(int sound_num, fix volume);
void multi_send_remobj(int objnum);
// The robot died by the killer; 1 when this machine decides its explosion.
int multi_explode_robot_sub(int botnum);
void multi_send_robot_explode(int objnum, int killer, char is_thief);
void multi_send_finish_game();
void multi_robot_request_change(object *robot, int player_num);
void multi_send_destroy_controlcen(int objnum, int player);
// 1 when the killer is a ship of the local player's side and friendly fire is off.
int multi_maybe_disable_friendly_fire(object *killer);
// 0 or 1: the player's team.
int get_team(int pnum);

// stand-in until the multiplayer work is built; each call is logged. A primary or secondary
// firing (weapon: primary slot, secondary slot + 100, 127 a flare); a dropped weapon; a guided
// missile's release.
void multi_send_fire(int weapon, int level, int flags, int nfires, int track);
void multi_send_drop_weapon(int objnum, int seed);
void multi_send_guided_info(object *miss, char done);
// Objects made for network messages this frame, and how many may be.
constexpr int MAX_NET_CREATE_OBJECTS = 40;
extern int Net_create_loc;
// The weapon or cause that killed the local player, for the kill messages.
void set_killer_weapon(int killer_type, int weapon);
// The spectator's views: free flight or the view of a player, and the next player.
void switch_between_piggy_and_free();
void switch_between_piggies();

// stand-in until the multiplayer work is built; each call is logged. The local ship is seen
// again; a looping sound function of the ship (0 none, 3 the afterburner) with its sound.
void multi_send_decloak();
void multi_send_sound_function(char whichfunc, char sound);

// stand-in until the game messages are built: the shared building buffer of outgoing messages,
// and the send of its first len bytes at a priority. Nothing reaches the network yet; the seam
// sees every message handed over, for tests (null in the program).
constexpr int MULTI_BUF_SIZE = 1024;
extern uint8_t multibuf[MULTI_BUF_SIZE];
extern void (*Multi_send_data_seam)(const uint8_t *buf, int len, int priority);
void multi_send_data(const uint8_t *buf, int len, int priority);
// stand-in until the multiplayer work is built; each call is logged. The local ship's death,
// its explosion, a small fireball on an object, the powerup caps and a death's end.
void multi_send_kill(int objnum);
void multi_send_player_explode(char type);
void multi_send_create_explosion(int pnum);
void multi_powcap_cap_objects();
void multi_do_death(int objnum);
// Stand-ins until the multiplayer work is built: whether this machine may move the robot at
// this action level (1 until robots are shared), the robot's position, and a robot's shot
// (gun -1 a proximity bomb, -2 a smart mine). The sends are logged.
int multi_can_move_robot(int objnum, int agitation);
void multi_send_robot_position(int objnum, int force);
struct vms_vector;
void multi_send_robot_fire(int objnum, int gun, const vms_vector &fire);

// stand-in until the multiplayer work is built: the objects made for the network message being
// handled (at most MAX_NET_CREATE_OBJECTS), the network layer's state (NETSTAT_ENDLEVEL while the
// level ends), and the messages of a cloak, an orb picked up and a powerup made, each logged.
extern int Net_create_objnums[MAX_NET_CREATE_OBJECTS];
constexpr int NETSTAT_ENDLEVEL = 5;
extern int Network_status;
void multi_send_cloak();
void multi_send_got_orb(char pnum);
void multi_send_create_powerup(int powerup_type, int segnum, int objnum, const vms_vector &pos);

// stand-in until the multiplayer work is built; each call is logged. The reactor's shot; a
// robot a robot maker made; the orbs a player scored in a hoard goal; whether this machine
// runs the game's robots (1 outside network games).
void multi_send_controlcen_fire(const vms_vector &to_target, int gun_num, int objnum);
void multi_send_create_robot(int station, int objnum, int type);
void multi_send_orb_bonus(char pnum);
int multi_i_am_master();
// stand-in until the multiplayer work is built: told of every message the senders above send,
// as "name arguments..." (the headless runner's trace); null: nobody.
extern void (*multi_send_hook)(const char *message);
// Stand-ins until chat messages and the observer's status are built: what the frame's typing
// line reads, and the observer's status line.
extern int multi_sending_message[MAX_PLAYERS];
extern int multi_defining_message;
extern char Network_message[MAX_MESSAGE_LEN];
void render_spec_status();

// stand-in until the multiplayer work is built: the thief's store sent whole after a theft
// (logged with its ten bytes), and a peer's message of it (type byte, then the ten bytes)
// replacing the store; a message shorter than 11 bytes is dropped.
constexpr int MULTI_STOLEN_ITEMS = 40;
void multi_send_stolen_items();
void multi_do_stolen_items(const uint8_t *buf, int len);

// stand-in until the multiplayer work is built: a boss's action sent to the peers (1 teleport to
// the segment, 2 cloak), logged.
void multi_send_boss_actions(int bossobjnum, int action, int secondary, int objnum);
