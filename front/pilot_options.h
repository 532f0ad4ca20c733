#pragma once
// The pilot options file ".plx" beside the pilot file: the settings the pilot file has no room
// for (sensitivities, dead zones, the weapon keys, the cockpit, toggles and graphics), as
// sections of "key=value" lines in text.

// The pilot options file at path: 1 when it was moved into place, 0 when that failed, or the
// system's error number when even the temporary file could not be made.
int write_player_q2k(const char *path);
// 0 after reading; the system's error number when the file cannot be opened or is empty.
int read_player_q2k(const char *path);
