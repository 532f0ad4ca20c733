#include "graphics/ogl_texture.h"

#include "graphics/gr.h"

void ogl_freebmtexture(grs_bitmap *bm)
{
	bm->gltexture = nullptr;
}
