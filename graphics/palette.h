#pragma once
// The palette, its fade table and the gamma setting.

int gr_use_palette_table(const char *filename);
void gr_palette_set_gamma(int gamma);
int gr_palette_get_gamma();
