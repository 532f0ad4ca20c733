#include "world/gamesave.h"

int Gamesave_current_version = 0;
char Gamesave_current_filename[PATH_MAX_Q] = "";
