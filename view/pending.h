#pragma once
// Least forms of what the renderer reads from work that has not landed yet: each goes when its
// owner brings the real one.
#include <cstdint>

#include "graphics/gr.h"

struct object;

// Texture merging.
inline grs_bitmap *texmerge_get_cached_bitmap(int, int)
{
	return nullptr;
}

// The drawing of the other render kinds.
inline void draw_fireball(object *) {}
inline void Laser_render(object *) {}
inline void draw_hostage(object *) {}
inline void draw_powerup(object *) {}
inline void draw_morph_object(object *) {}
inline void draw_weapon_vclip(object *) {}
