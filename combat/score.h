#pragma once
// The score's rules: points scored in play, the pop-up of the points just added and the extra
// lives. The pop-up's time and sum are kept here; drawing it is the view's.
#include <cstdint>

#include "math/fix.h"

// How long the pop-up stays (at most 4.0) and the points it shows.
extern fix score_time;
extern int score_display;

constexpr int EXTRA_LIFE_POINTS = 50000;

// score + points, held to the range of a 32-bit score.
int32_t saturated_score(int32_t score, int points);
// The lives given for going from old_score to new_score: one per multiple of 50000 passed
// upwards, none for a fall; the count never passes 255.
uint8_t lives_after(uint8_t lives, int32_t old_score, int32_t new_score);

// Points for the local player: the pop-up grows; unless the points are 0 or cheats were used,
// the score grows in single-player and cooperative games (recorded in a demo, sent to the
// others in a cooperative game), and in single player each multiple of 50000 passed gives an
// extra life.
void add_points_to_score(int points);
// The level's bonus: no pop-up, the score grows in every game mode, and in single player each
// multiple of 50000 passed gives an extra life with its sound only.
void add_bonus_points_to_score(int points);
