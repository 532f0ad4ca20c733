/*
 * Defines the storage behind the player table and the local ship's state, with the values in force
 * before a game sets them.
 */
#include "world/player.h"

player Players[MAX_PLAYER_SLOTS];
int Player_num = 0;
int N_players = 1;
fix StartingShields = INITIAL_SHIELDS;
int Current_level_num = 0;
int Difficulty_level = 0;
int First_secret_visit = 1;

int Player_is_dead = 0;
int Player_exploded = 0;
int Player_eggs_dropped = 0;
object *Dead_player_camera = nullptr;
object *Guided_missile[MAX_PLAYERS];
int Guided_missile_sig[MAX_PLAYERS];

// Zeroed at start-up; NumNetPlayerPositions tells how many are filled.
player_init_info Player_init[MAX_PLAYERS];
int NumNetPlayerPositions = 0;

fix Afterburner_charge = 0;
fix Fusion_charge = 0;
fix64 Auto_fire_fusion_cannon_time = 0;
int Global_missile_firing_count = 0;
