#pragma once
// The game data file and its tables. Start-up reads the file, registers the sound archive and
// loads the sounds; the tables are read again for every mission.
#include <cstdint>

constexpr int MAX_SOUNDS = 254;

// The sound index (into GameSounds) of each game sound number, 255 none.
extern uint8_t Sounds[MAX_SOUNDS];
// The game sound number that stands in for each one with "-lowmem", 255 none.
extern uint8_t AltSounds[MAX_SOUNDS];
// The game data file's version; below 3 the file carries its own sound table.
extern int Piggy_hamfile_version;

// Start-up: the tables, the game data file and the sounds; fatal when there is no game data.
int gamedata_init();
void gamedata_close();
// Name tables, sound slots, placeholders, the game data file and the sound archive; 0 when no
// game data file was found.
int properties_init();
// Reads the game data file: 1, or 0 when neither it nor the demo data is there.
int read_hamfile();
