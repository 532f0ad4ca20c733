#pragma once
// The level pre-cache: at a level's start every texture the level can show is uploaded, every
// frame of the animated walls included, so that play never stops for an upload.
struct vclip;

// Every frame of the clip; clip numbers outside the table are ignored.
void ogl_cache_vclip_textures(const vclip &vc);
void ogl_cache_vclipn_textures(int vclip_num);
// The model's texture slots as they are.
void ogl_cache_polymodel_textures(int model_num);
// The weapon's muzzle, hit and flight clips, or its model and inner model.
void ogl_cache_weapon_textures(int weapon_type);
// After the level's bitmaps are paged in: every record's priority 0.3 and binds 0, the walls
// with each frame of their effects, the effects reset, the common weapons and clips, the ship,
// every object; r_cachedtexcount becomes r_texcount. Nothing without OpenGL.
void ogl_cache_level_textures();
