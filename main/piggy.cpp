#include "main/piggy.h"

// The bitmap archive is opened with the archive work.
void piggy_init_pigfile(const char *) {}
void piggy_new_pigfile(const char *) {}
