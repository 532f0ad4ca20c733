#pragma once
// The pilot files that hold the pilot's settings of world/player_config.h.
#include <cstddef>
#include <cstdint>

#include "world/player_config.h"

// Fills the pilot file's entries of front_hooks (game/front_hooks.h); once at start-up.
void playsave_install_hooks();

// Resets the whole record to a new pilot's defaults and loads the bindings; always 1.
int new_player_config();

struct netgame_info;

// The control type as the pilot file's two bytes hold it: the writer's copy of ControlType, and
// the second byte, which only reading a pilot file sets.
extern int control_type_dos;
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
// The lifetime integrity value of the two network counts.
int32_t get_lifetime_checksum(int32_t kills, int32_t killed);
// The current mission's entry of HighestLevels, created when it has none (the 5001st mission
// takes entry 4999).
int find_hli_entry();
int get_highest_level();
int set_highest_level(int level);

// The pilot options file at path: 1 when it was moved into place, 0 when that failed, or the
// system's error number when even the temporary file could not be made.
int write_player_q2k(const char *path);
// 0 after reading; the system's error number when the file cannot be opened or is empty.
int read_player_q2k(const char *path);
// The netgame profile of the current pilot, over the host's defaults in the record.
void read_netgame_profile(netgame_info *netgame);
void write_netgame_profile(netgame_info *netgame);

// "%.8s" of the callsign with the extension (".plr", ".plx", ".ngp"), under "Players/" with
// "-use_players_dir", into out (size bytes); false when the callsign is not a plain file name.
bool pilot_file_name(char *out, std::size_t size, const char *ext);
