#pragma once
// The resets of a player's statistics at the start of a game, of a level and of a new ship, the
// play-time counters, and the start of games and levels.
#include <cstdint>

#include "math/fix.h"
#include "world/player.h"

struct object;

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
// The local player's death frame: spin, camera, fireballs, the explosion past two seconds, and
// the sequence's end once the player asks.
void dead_player_frame();

// The end of the death sequence: a new ship at the last checkpoint, or the game's end without
// lives, or the next level after the reactor's destruction.
void DoPlayerDead();
// The single-player game's end without lives: the game window closes.
void DoGameOver();
// Stand-ins until the ends of levels and of the game are built: each closes the game window.
void AdvanceLevel(int secret_flag);
void DoEndGame();
#include "util/error.h"
// A full-screen message; the format is the caller's own text.
void do_screen_message(const char *fmt, ...) Q_PRINTF(1, 2);
// A second-game powerup becomes its first-game equivalent while the network game plays with the
// first game's weapons (the id's cap and count in the mine go to 0 first): 1 when replaced or
// removed, 0 otherwise.
int bash_to_first(int objnum);
// A powerup the network game does not allow: its first-game equivalent, else a shield boost.
void bash_to_shield(int objnum, const char *name);
