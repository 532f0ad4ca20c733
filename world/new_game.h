#pragma once
// What the world resets when a new game begins and when a level starts.

// A single-player game of one player.
void world_new_game();
// Nothing frozen, no reactor destroyed, the robot makers full and off, no palette tint, nothing
// stuck in a wall.
void world_new_level();
