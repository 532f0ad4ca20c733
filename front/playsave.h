#pragma once
// The pilot file ".plr": the pilot's settings of world/player_config.h in binary, the highest
// level reached in each mission among them. Reading it reads the options file too
// (front/pilot_options.h); writing it writes both.
#include "world/player_config.h"

// Fills the pilot file's entries of front_hooks (game/front_hooks.h); once at start-up.
void playsave_install_hooks();

// Resets the whole record to a new pilot's defaults and loads the bindings; always 1.
int new_player_config();

// The pilot file's second control-type byte, which only reading a pilot file sets; the writer
// writes it back as it is.
extern int control_type_win;

// Shows a pilot-file message: a title (null for none), one button and the text. A message box
// by default; tests and fuzzers put their own here.
extern void (*pilot_message)(const char *title, const char *button, const char *text);

// 0 when the pilot was read, 2 when the current pilot has no pilot file (nothing changes), -1
// when it could not be opened or was refused (a message has been shown). Reads the pilot file,
// then the options file, and loads the bindings.
int read_player_file();
// Writes the options file, then the pilot file: 0, or -1 (nothing is written during a demo's
// playback). The pilot file goes to a temporary name first, so a failed write keeps the old one.
int write_player_file();
// The current mission's entry of HighestLevels, created when it has none (the 5001st mission
// takes entry 4999).
int find_hli_entry();
int get_highest_level();
int set_highest_level(int level);
