#pragma once
// What the game's own rules reset once a new game's first level has begun.

// No cheats; the first game's weapon data counts as read.
void game_new_game();
