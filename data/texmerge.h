#pragma once
// The cache of merged overlay textures.

int texmerge_init(int num_cached_textures);
void texmerge_close();
// Forgets every merged texture; called whenever bitmaps are paged out or replaced.
void texmerge_flush();
