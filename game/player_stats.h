#pragma once
// The player record's statistics: their resets at the start of a game, of a level and of a new
// ship, and the play-time counters every frame adds to.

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
