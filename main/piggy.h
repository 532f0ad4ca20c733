#pragma once
// The bitmap archive.

void piggy_init_pigfile(const char *filename);
