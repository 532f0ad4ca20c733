#pragma once
// The level being read: its version and the name of the file it came from.
#include "util/physfsx.h"

// The level file's version (1 to 8 for the levels the game reads).
extern int Gamesave_current_version;
// The name of the level file that was opened.
extern char Gamesave_current_filename[PATH_MAX_Q];
