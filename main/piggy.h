#pragma once
// The bitmap archive.

void piggy_init_pigfile(const char *filename);
// Switches to another bitmap archive.
void piggy_new_pigfile(const char *filename);
