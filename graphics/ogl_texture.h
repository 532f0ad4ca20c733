#pragma once
// The OpenGL textures behind bitmaps. A bitmap is uploaded the first time it is drawn: its
// palette indices become texels through the game palette, in a texture whose sides are powers
// of two. Every texture is dropped when the OpenGL context may have lost it (mode changes, the
// full-screen toggle, attribute changes); the records stay, so each bitmap uploads again on its
// next use. A sub-bitmap draws from its root bitmap's texture.
// Part of the OpenGL back end with the other OpenGL modules; it expands coded bitmaps, and the
// 2D library drops a bitmap's texture whenever its pixels change.
#include <cstdint>

struct grs_bitmap;

struct ogl_texture {
	uint32_t handle;         // OpenGL texture name; 0 while not uploaded
	int32_t internalformat;  // OpenGL internal format
	uint32_t format;         // OpenGL format of the texels handed over
	int32_t w, h;            // the picture; w = 0 (with no handle) marks a free record
	int32_t tw, th;          // the texture: powers of two, at least w and h, at least 2
	int32_t lw;              // row length of the source pixels
	int32_t bytes;           // estimated bytes of the picture (statistics)
	int32_t bytes_allocated; // estimated bytes of the whole texture (statistics)
	float u, v;              // w / tw, h / th: the picture's far corner in the texture
	float prio;
	int32_t wrapstate;       // the last wrap mode set, -1 unknown
	int32_t numrend;         // binds since the last level pre-cache
};

// Flags of a record's picture: see-through pixels, and coverage only (one-colour fonts).
enum ogl_texture_flags {
	OGL_FLAG_ALPHA = 1,
	OGL_FLAG_NOCOLOR = 2,
};

constexpr int OGL_TEXTURE_LIST_SIZE = 20000;
// Every texture record, and the slot where the last search for a free one ended.
extern ogl_texture ogl_texture_list[OGL_TEXTURE_LIST_SIZE];
extern int ogl_texture_list_cur;
// Textures on the card, and that count when the last level pre-cache ended.
extern int r_texcount;
extern int r_cachedtexcount;

constexpr int OGL_DECODEBUF_SIZE = 1024 * 1024;

// The smallest power of two at least n, and at least 2.
int pow2ize(int n);

void ogl_init_texture_list_internal();
// Deletes every OpenGL texture; records keep their pictures' sizes and formats.
void ogl_smash_texture_list_internal();
// A free record, searched from where the last search ended; fatal when all are taken.
ogl_texture *ogl_get_free_texture();
void ogl_init_texture(ogl_texture *t, int w, int h, int flags);
void ogl_reset_texture(ogl_texture *t);
// Uploads the bitmap's root unless its texture is on the card; returns the root's record.
ogl_texture *ogl_loadbmtexture_f(grs_bitmap *bm, int texfilt);
ogl_texture *ogl_loadbmtexture(grs_bitmap *bm);
// Fills the record's texture from the pixels at (dxo, dyo), rows lw apart, and uploads it.
// Colours come from the palette given, the game palette by default.
void ogl_loadtexture(const uint8_t *data, int dxo, int dyo, ogl_texture *tex, int bm_flags, int texfilt,
                     const uint8_t *palette = nullptr);
// Puts a w x h picture (rows lw pixels apart) into the record's texture: a new texture when the
// record has none or one of another size, else the same one updated in place (movie frames).
// 8-bit pixels take their colours from the palette given (the game palette by default); with
// rgb15 the pixels are little-endian 16-bit words of 5-bit red, green and blue, red highest.
void ogl_update_texture(const uint8_t *data, int w, int h, int lw, bool rgb15, ogl_texture *tex, int texfilt,
                        const uint8_t *palette = nullptr);
ogl_texture *ogl_bindbmtex(grs_bitmap *bm);
// Binds a texture name unless it is bound already.
void ogl_bind_texture(uint32_t handle);
void ogl_texwrap(ogl_texture *t, int state);
void ogl_freetexture(ogl_texture *t);
void ogl_freebmtexture(grs_bitmap *bm);

// The upload staging buffer, sized for a screen of w x h (at least 1024 x 256 texels).
void ogl_texbuf_resize(int w, int h);
void ogl_texbuf_free();

// The level pre-cache, which knows the mine, is the renderer's: view/precache.h.
