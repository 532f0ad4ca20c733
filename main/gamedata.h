#pragma once
// The game data file and its tables.

int gamedata_init();
void gamedata_close();
