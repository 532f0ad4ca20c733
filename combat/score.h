#pragma once
// The score's rules: points scored in play, the pop-up of the points just added and the extra
// lives. The pop-up's time and sum are kept here; drawing it is the view's.
#include "math/fix.h"

// How long the pop-up stays (at most 4.0) and the points it shows.
extern fix score_time;
extern int score_display;

// Points for the local player: the pop-up grows; unless the points are 0 or cheats were used,
// the score grows in single-player and cooperative games, and in single player each multiple of
// 50000 passed gives an extra life.
void add_points_to_score(int points);

// The level's bonus: no pop-up; unless the points are 0 or cheats were used the score grows.
void add_bonus_points_to_score(int points);
