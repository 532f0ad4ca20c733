/*
 * Turns palette pictures into OpenGL textures. ogl_bindbmtex is the usual way in: it finds the
 * root bitmap's record, expands coded pixels and has ogl_loadtexture fill the staging buffer and
 * upload it if the record has no handle, then binds it. ogl_update_texture is a separate path that
 * rewrites a kept texture in place. Both share the staging buffer and the record of the bound
 * texture, so binds and deletions go through the helpers here, and gathered polygons are flushed
 * before either changes state under them.
 */
#include "graphics/ogl_texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "util/args.h"
#include "util/config.h"
#include "util/error.h"

ogl_texture ogl_texture_list[OGL_TEXTURE_LIST_SIZE];
int ogl_texture_list_cur = 0;
int r_texcount = 0;
int r_cachedtexcount = 0;

static uint8_t *texbuf = nullptr;
// The screen size the staging buffer was made for, and the texels it holds.
static int texbuf_w = 0, texbuf_h = 0;
// Capacity is kept apart from the screen size because ogl_update_texture can enlarge the buffer
// without a mode change.
static std::size_t texbuf_texels = 0;
static uint8_t decodebuf[OGL_DECODEBUF_SIZE];
// The texture bound now, when known; a new context binds none that we know of.
static uint32_t bound_texture = 0;
static bool bound_known = false;

void ogl_bind_texture(uint32_t handle)
{
	// Skipping a repeated bind also keeps the gathered polygons together. This holds as long as no
	// bind bypasses this function, or bound_texture would go stale.
	if (bound_known && bound_texture == handle)
		return;
	ogl_flush_polys();
	dglBindTexture(GL_TEXTURE_2D, handle);
	bound_texture = handle;
	bound_known = true;
}

// Deleting the bound texture binds none.
static void delete_texture(uint32_t handle)
{
	// Gathered polygons may still draw from this texture, so they go out before it is deleted.
	ogl_flush_polys();
	if (dglDeleteTextures)
		dglDeleteTextures(1, &handle);
	// OpenGL may hand the same name out again; a stale value here would make ogl_bind_texture skip
	// the bind of the new texture.
	if (bound_texture == handle)
		bound_texture = 0;
}

int pow2ize(int n)
{
	// 1 gives 2, 256 stays 256 and 320 gives 512. The second test stops the shift at 2^30, before
	// an int would overflow.
	int p = 2;
	while (p < n && p < (1 << 30))
		p <<= 1;
	return p;
}

void ogl_texbuf_resize(int w, int h)
{
	// For 640 x 480 this is 1024 * 512 texels, at 4 bytes each 2 MB: enough for the largest format
	// whatever the texture uses.
	const std::size_t texels =
		static_cast<std::size_t>(std::max(pow2ize(w), 1024)) * static_cast<std::size_t>(std::max(pow2ize(h), 256));
	auto *p = static_cast<uint8_t *>(std::realloc(texbuf, texels * 4));
	if (!p)
		Error("Not enough memory for current resolution");
	texbuf = p;
	texbuf_w = w;
	texbuf_h = h;
	texbuf_texels = texels;
}

void ogl_texbuf_free()
{
	std::free(texbuf);
	texbuf = nullptr;
	texbuf_w = texbuf_h = 0;
	texbuf_texels = 0;
}

void ogl_init_texture(ogl_texture *t, int w, int h, int flags)
{
	*t = ogl_texture{};
	// Coverage needs one value per texel, so the small formats are tried first. Intensity is fed
	// from luminance and serves as colour and alpha at once; the other two carry a separate alpha.
	if ((flags & OGL_FLAG_ALPHA) && (flags & OGL_FLAG_NOCOLOR)) {
		if (GameArg.DbgGlIntensity4Ok) {
			t->internalformat = GL_INTENSITY4;
			t->format = GL_LUMINANCE;
		} else if (GameArg.DbgGlLuminance4Alpha4Ok) {
			t->internalformat = GL_LUMINANCE4_ALPHA4;
			t->format = GL_LUMINANCE_ALPHA;
		} else {
			t->internalformat = GameArg.DbgGlRGBA2Ok ? GL_RGBA2 : GL_RGBA8;
			t->format = GL_RGBA;
		}
	} else if (flags & OGL_FLAG_ALPHA) {
		t->internalformat = GL_RGBA8;
		t->format = GL_RGBA;
	} else {
		t->internalformat = GL_RGB8;
		t->format = GL_RGB;
	}
	t->w = w;
	t->lw = w;
	t->h = h;
	t->prio = 0.3f;
	// No wrap mode equals -1, so the first ogl_texwrap on the record sets one. The handle is now 0
	// as well: a texture the record still held must have been deleted beforehand.
	t->wrapstate = -1;
}

void ogl_reset_texture(ogl_texture *t)
{
	ogl_init_texture(t, 0, 0, 0);
}

void ogl_init_texture_list_internal()
{
	for (ogl_texture &t : ogl_texture_list)
		ogl_reset_texture(&t);
	ogl_texture_list_cur = 0;
}

void ogl_smash_texture_list_internal()
{
	// Must come before the deletions, as the waiting polygons name these textures.
	ogl_flush_polys();
	ogl_drop_vertex_caches();
	// The context may be replaced after this, so the next bind has to reach OpenGL whatever its
	// handle.
	bound_known = false;
	for (ogl_texture &t : ogl_texture_list) {
		if (t.handle) {
			if (dglDeleteTextures)
				dglDeleteTextures(1, &t.handle);
			// The width stays, so the slot still counts as taken and the bitmaps' links to it
			// remain valid; a handle of 0 is what makes the next use upload again.
			t.handle = 0;
			--r_texcount;
		}
		t.wrapstate = -1;
	}
}

ogl_texture *ogl_get_free_texture()
{
	// Finding a slot does not reserve it: the record counts as free until ogl_init_texture gives
	// it a width, so a second search before that returns the same one.
	for (int n = 0; n < OGL_TEXTURE_LIST_SIZE; ++n) {
		int i = (ogl_texture_list_cur + n) % OGL_TEXTURE_LIST_SIZE;
		if (ogl_texture_list[i].handle == 0 && ogl_texture_list[i].w == 0) {
			ogl_texture_list_cur = i;
			return &ogl_texture_list[i];
		}
	}
	Error("OGL: texture list full!\n");
}

static int texel_bytes(uint32_t format)
{
	switch (format) {
	case GL_LUMINANCE:
		return 1;
	case GL_LUMINANCE_ALPHA:
		return 2;
	case GL_RGB:
		return 3;
	case GL_RGBA:
		return 4;
	default:
		Error("ogl_filltexbuf unknown texformat\n");
	}
}

// One texel of the staging buffer. A pixel of -1 lies outside the picture.
static void put_texel(uint8_t *out, uint32_t format, int pixel, int bm_flags, const uint8_t *palette)
{
	// Index 254 and index 255 are see-through only if the bitmap carries the matching flag;
	// otherwise they are ordinary colours.
	const bool super = pixel == 254 && (bm_flags & BM_FLAG_SUPER_TRANSPARENT);
	const bool clear = pixel < 0 || (pixel == 255 && (bm_flags & BM_FLAG_TRANSPARENT));
	if (super && (format == GL_RGB || format == GL_LUMINANCE))
		Error("ogl_filltexbuf unhandled super-transparent texformat\n");
	switch (format) {
	case GL_LUMINANCE:
		out[0] = clear ? 0 : 255;
		break;
	case GL_LUMINANCE_ALPHA:
		out[0] = clear ? 0 : 255;
		out[1] = clear || super ? 0 : 255;
		break;
	case GL_RGB:
	case GL_RGBA: {
		uint8_t r = 0, g = 0, b = 0, a = 0;
		// Both kinds of see-through texel have alpha 0 and are told apart by colour: white for
		// super-transparent, black for clear.
		if (super) {
			r = g = b = 255;
		} else if (!clear) {
			// Palette components run from 0 to 63, so full intensity becomes 63 * 4 = 252.
			r = static_cast<uint8_t>(palette[pixel * 3] * 4);
			g = static_cast<uint8_t>(palette[pixel * 3 + 1] * 4);
			b = static_cast<uint8_t>(palette[pixel * 3 + 2] * 4);
			a = 255;
		}
		out[0] = r;
		out[1] = g;
		out[2] = b;
		if (format == GL_RGBA)
			out[3] = a;
		break;
	}
	default:
		Error("ogl_filltexbuf unknown texformat\n");
	}
}

// th rows of tw texels; the column right of the picture and the row below it repeat its edge,
// so that filtering does not bleed in from the transparent rest.
static void fill_texbuf(const uint8_t *data, int dxo, int dyo, const ogl_texture &t, int bm_flags,
                        const uint8_t *palette)
{
	const int bytes = texel_bytes(t.format);
	uint8_t *out = texbuf;
	for (int y = 0; y < t.th; ++y) {
		for (int x = 0; x < t.tw; ++x, out += bytes) {
			// A 3 x 3 picture in a 4 x 4 texture: texel (3, 1) copies (2, 1) and (1, 3) copies (1,
			// 2), while the corner (3, 3) meets neither test and stays clear.
			int sx = x, sy = y;
			if (x == t.w && y < t.h)
				sx = t.w - 1;
			else if (y == t.h && x < t.w)
				sy = t.h - 1;
			int pixel = -1;
			// With null data every texel is clear.
			if (sx < t.w && sy < t.h && data)
				pixel = data[static_cast<long>(sy + dyo) * t.lw + sx + dxo];
			put_texel(out, t.format, pixel, bm_flags, palette);
		}
	}
}

// The bound texture's filters for a filter setting: nearest for 0, else linear over mipmaps
// (anisotropic from 3 on where the driver has it).
static void set_filters(int texfilt)
{
	if (texfilt <= 0) {
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		return;
	}
	dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	// Setting 1 takes the nearest mipmap level; 2 and above blend between two levels.
	dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texfilt == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
	if (texfilt >= 3 && ogl_maxanisotropy > 1.0f)
		dglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, ogl_maxanisotropy);
}

// Works on the texture bound now and counts level 0 alone, without mipmaps. For a 320 x 200 RGBA
// picture in a 512 x 256 texture the 16-bit guess gives 262144 bytes allocated and 128000 used;
// where the driver can be asked, its own size and channel bits replace the guess.
static void tex_set_size(ogl_texture *t)
{
	int w = t->tw, h = t->th, bits;
	switch (t->format) {
	case GL_LUMINANCE:
	case GL_LUMINANCE_ALPHA:
		bits = 8;
		break;
	case GL_RGB:
	case GL_RGBA:
		bits = 16;
		break;
	default:
		Error("tex_set_size unknown texformat\n");
	}
	if (GameArg.DbgGlGetTexLevelParamOk) {
		static const GLenum sizes[] = {GL_TEXTURE_RED_SIZE,   GL_TEXTURE_GREEN_SIZE,     GL_TEXTURE_BLUE_SIZE,
		                               GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE};
		GLint value = 0;
		dglGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
		w = value;
		dglGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
		h = value;
		bits = 0;
		for (GLenum s : sizes) {
			value = 0;
			dglGetTexLevelParameteriv(GL_TEXTURE_2D, 0, s, &value);
			bits += value;
		}
	}
	t->bytes_allocated = static_cast<int32_t>(static_cast<int64_t>(w) * h * bits / 8);
	t->bytes = static_cast<int32_t>(w * t->u * h * t->v * static_cast<float>(bits) / 8.0f);
}

void ogl_loadtexture(const uint8_t *data, int dxo, int dyo, ogl_texture *tex, int bm_flags, int texfilt,
                     const uint8_t *palette)
{
	tex->tw = pow2ize(tex->w);
	tex->th = pow2ize(tex->h);
	tex->u = static_cast<float>(tex->w) / static_cast<float>(tex->tw);
	tex->v = static_cast<float>(tex->h) / static_cast<float>(tex->th);
	// A picture that passes also fits once padded: the buffer was sized from the same limits
	// rounded up to powers of two.
	if (tex->w > std::max(texbuf_w, 1024) || tex->h > std::max(texbuf_h, 256))
		Error("Texture is too big: %ix%i", tex->w, tex->h);
	// Without a window there is nothing to upload to; the next use after a mode set uploads.
	if (!gl_initialized || !texbuf)
		return;
	fill_texbuf(data, dxo, dyo, *tex, bm_flags, palette ? palette : gr_palette);

	ogl_flush_polys();
	dglGenTextures(1, &tex->handle);
	dglPrioritizeTextures(1, &tex->handle, &tex->prio);
	// The filter and image calls below act on the bound texture, so the bind has to come first.
	ogl_bind_texture(tex->handle);
	dglTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	// Rows of texels are packed: a 2-texel RGB row is 6 bytes.
	dglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	set_filters(texfilt);
	// The mipmapped filters need the full chain of levels, which gluBuild2DMipmaps makes; with
	// nearest filtering level 0 is enough.
	if (texfilt <= 0)
		dglTexImage2D(GL_TEXTURE_2D, 0, tex->internalformat, tex->tw, tex->th, 0, tex->format, GL_UNSIGNED_BYTE,
		              texbuf);
	else
		gluBuild2DMipmaps(GL_TEXTURE_2D, tex->internalformat, tex->tw, tex->th, tex->format, GL_UNSIGNED_BYTE,
		                  texbuf);
	tex_set_size(tex);
	++r_texcount;
}

void ogl_update_texture(const uint8_t *data, int w, int h, int lw, bool rgb15, ogl_texture *tex, int texfilt,
                        const uint8_t *palette)
{
	if (!gl_initialized || !texbuf || w <= 0 || h <= 0)
		return;
	ogl_flush_polys();
	// A record without a texture or with another picture size gets new storage; otherwise the
	// existing storage is written over.
	const bool fresh = !tex->handle || tex->w != w || tex->h != h;
	if (fresh) {
		if (tex->handle) {
			// Deleted before ogl_init_texture, which clears the handle and would lose the texture.
			delete_texture(tex->handle);
			--r_texcount;
		}
		ogl_init_texture(tex, w, h, OGL_FLAG_ALPHA);
		tex->tw = pow2ize(w);
		tex->th = pow2ize(h);
		tex->u = static_cast<float>(w) / static_cast<float>(tex->tw);
		tex->v = static_cast<float>(h) / static_cast<float>(tex->th);
	}
	tex->lw = lw;
	const std::size_t texels = static_cast<std::size_t>(tex->tw) * tex->th;
	// A movie frame may need more than the screen's buffer. texbuf_w and texbuf_h are left alone,
	// so the size limit in ogl_loadtexture does not move.
	if (texels > texbuf_texels) {
		auto *p = static_cast<uint8_t *>(std::realloc(texbuf, texels * 4));
		if (!p)
			Error("Not enough memory for current resolution");
		texbuf = p;
		texbuf_texels = texels;
	}
	// Mipmaps are built from the whole texture; without them only the picture and the edge that
	// repeats it are sent again. Texels are red, green, blue and an opaque alpha, in that order
	// in memory.
	const bool whole = fresh || texfilt > 0;
	// With nearest filtering, a repeated 320 x 200 frame in a 512 x 256 texture sends 321 x 201
	// texels instead of all 131072.
	const int cols = whole ? tex->tw : std::min(w + 1, tex->tw);
	const int rows = whole ? tex->th : std::min(h + 1, tex->th);
	// Each palette colour is converted once, then copied as one word per pixel. Going through
	// memcpy keeps the bytes in red, green, blue, alpha order on any machine.
	uint32_t lut[256];
	if (!rgb15) {
		const uint8_t *pal = palette ? palette : gr_palette;
		for (int i = 0; i < 256; ++i) {
			const uint8_t c[4] = {static_cast<uint8_t>(pal[i * 3] * 4), static_cast<uint8_t>(pal[i * 3 + 1] * 4),
			                      static_cast<uint8_t>(pal[i * 3 + 2] * 4), 255};
			std::memcpy(&lut[i], c, 4);
		}
	}
	auto *out = reinterpret_cast<uint32_t *>(texbuf);
	for (int y = 0; y < rows; ++y) {
		// Rows lie cols apart, not tw, because the partial upload below reads them as packed.
		uint32_t *row = out + static_cast<std::size_t>(y) * cols;
		// Rows past the repeated edge hold no picture and are cleared.
		if (y > h) {
			std::fill(row, row + cols, 0u);
			continue;
		}
		// The row below the picture repeats its last row.
		const int sy = std::min(y, h - 1);
		if (rgb15) {
			const uint8_t *src = data + static_cast<long>(sy) * lw * 2;
			for (int x = 0; x < w; ++x) {
				// The low byte comes first. 0x7C00 is red 31, which scales to 255; a component of
				// 16 becomes 16 * 255 / 31 = 131.
				const unsigned v = src[2 * x] | (src[2 * x + 1] << 8);
				const uint8_t c[4] = {static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31),
				                      static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31),
				                      static_cast<uint8_t>((v & 31) * 255 / 31), 255};
				std::memcpy(&row[x], c, 4);
			}
		} else {
			const uint8_t *src = data + static_cast<long>(sy) * lw;
			for (int x = 0; x < w; ++x)
				row[x] = lut[src[x]];
		}
		// The column right of the picture repeats its last pixel, except in the corner below,
		// which stays clear as in fill_texbuf.
		if (cols > w)
			row[w] = y < h ? row[w - 1] : 0;
		if (cols > w + 1)
			std::fill(row + w + 1, row + cols, 0u);
	}
	if (!tex->handle)
		dglGenTextures(1, &tex->handle);
	ogl_bind_texture(tex->handle);
	dglTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	dglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	set_filters(texfilt);
	if (texfilt > 0)
		gluBuild2DMipmaps(GL_TEXTURE_2D, tex->internalformat, tex->tw, tex->th, GL_RGBA, GL_UNSIGNED_BYTE, texbuf);
	else if (fresh)
		dglTexImage2D(GL_TEXTURE_2D, 0, tex->internalformat, tex->tw, tex->th, 0, GL_RGBA, GL_UNSIGNED_BYTE, texbuf);
	else
		dglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cols, rows, GL_RGBA, GL_UNSIGNED_BYTE, texbuf);
	// An update in place changes neither the size nor the number of textures.
	if (fresh) {
		tex_set_size(tex);
		++r_texcount;
	}
}

ogl_texture *ogl_loadbmtexture_f(grs_bitmap *bm, int texfilt)
{
	grs_bitmap *root = bm;
	// Sub-bitmaps share the topmost bitmap's texture, so one upload serves them all.
	while (root->bm_parent)
		root = root->bm_parent;
	ogl_texture *t = root->gltexture;
	// The quick path for a bitmap already uploaded; texfilt has no effect here, as the filters
	// were set at upload.
	if (t && t->handle)
		return t;
	if (!t) {
		t = root->gltexture = ogl_get_free_texture();
		const bool alpha = root->bm_flags & (BM_FLAG_TRANSPARENT | BM_FLAG_SUPER_TRANSPARENT);
		ogl_init_texture(t, root->bm_w, root->bm_h, alpha ? OGL_FLAG_ALPHA : 0);
		t->lw = root->bm_rowsize;
	} else if (t->w == 0) {
		// A linked record without a size takes the bitmap's but keeps its formats. A record whose
		// texture was dropped still has its size and goes straight to the upload.
		t->w = root->bm_w;
		t->lw = root->bm_rowsize;
		t->h = root->bm_h;
	}
	const uint8_t *data = root->bm_data;
	if (root->bm_flags & BM_FLAG_RLE) {
		if (static_cast<long>(root->bm_w) * root->bm_h > OGL_DECODEBUF_SIZE)
			Error("Texture is too big: %ix%i", root->bm_w, root->bm_h);
		// Rows a damaged block does not reach stay transparent.
		std::memset(decodebuf, 255, static_cast<std::size_t>(root->bm_w) * root->bm_h);
		gr_rle_expand(root, decodebuf, root->bm_w);
		data = decodebuf;
		// Expanded rows are packed at the picture's width, so the bitmap's own row size no longer
		// applies.
		t->lw = root->bm_w;
	}
	ogl_loadtexture(data, 0, 0, t, root->bm_flags, texfilt);
	return t;
}

ogl_texture *ogl_loadbmtexture(grs_bitmap *bm)
{
	return ogl_loadbmtexture_f(bm, GameCfg.TexFilt);
}

ogl_texture *ogl_bindbmtex(grs_bitmap *bm)
{
	ogl_texture *t = ogl_loadbmtexture(bm);
	ogl_bind_texture(t->handle);
	++t->numrend;
	return t;
}

void ogl_texwrap(ogl_texture *t, int state)
{
	// The wrap mode belongs to the bound texture, so t must be bound already, as after
	// ogl_bindbmtex. A record not yet counted as drawn has its mode set regardless of wrapstate.
	if (t->numrend < 1 || t->wrapstate != state) {
		ogl_flush_polys();
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, state);
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, state);
		t->wrapstate = state;
	}
}

void ogl_freetexture(ogl_texture *t)
{
	if (t->handle) {
		delete_texture(t->handle);
		--r_texcount;
	}
	// Clearing the width as well as the handle returns the slot to ogl_get_free_texture.
	ogl_reset_texture(t);
}

// A sub-bitmap only lets go of its link: the record is its root's.
void ogl_freebmtexture(grs_bitmap *bm)
{
	if (bm->gltexture && !bm->bm_parent)
		ogl_freetexture(bm->gltexture);
	bm->gltexture = nullptr;
}
