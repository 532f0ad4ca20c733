// The texture list and uploads: formats, the texels a bitmap becomes, filters, and when textures
// are made, kept and dropped. Texels are read back from the driver.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fatal.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "graphics/rle.h"
#include "ogl_fixture.h"

namespace {

using ogl_test::rgb;

// Components are ints so that they print as numbers; a uint8_t would go to a stream as a
// character.
struct rgba8 {
	int r, g, b, a;
	// Lets whole vectors of texels be compared in one EXPECT_EQ.
	bool operator==(const rgba8 &) const = default;
};

std::ostream &operator<<(std::ostream &os, const rgba8 &c)
{
	return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

using test_bitmap = ogl_test::picture;

class Texture : public ogl_test::screen {
protected:
	// The texels of level 0 of an uploaded texture, as the driver holds them.
	static std::vector<rgba8> texels(const ogl_texture &t)
	{
		// The buffer covers the full texture size, tw x th, so the padding around a picture that
		// is not a power of two is read as well.
		std::vector<uint8_t> raw(static_cast<std::size_t>(t.tw) * t.th * 4);
		// Leaves the texture bound after the call, which replaces whatever was bound before.
		dglBindTexture(GL_TEXTURE_2D, t.handle);
		dglPixelStorei(GL_PACK_ALIGNMENT, 1);
		// The driver converts to RGBA whatever the internal format is; a texture without alpha
		// reads back with an alpha of 255.
		dglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
		std::vector<rgba8> out;
		for (std::size_t i = 0; i < raw.size(); i += 4)
			out.push_back({raw[i], raw[i + 1], raw[i + 2], raw[i + 3]});
		return out;
	}

	// The expected texel of an ordinary palette index: its colour at full alpha.
	static rgba8 opaque(int index)
	{
		const rgb c = texel_color(index);
		return {c.r, c.g, c.b, 255};
	}

	// Reads from whichever texture is bound at the moment, so the caller has to bind the one it
	// means first.
	static int tex_param(GLenum name)
	{
		GLint v = 0;
		dglGetTexParameteriv(GL_TEXTURE_2D, name, &v);
		return v;
	}
};

// What index 255 becomes in a transparent bitmap, and what the untouched padding of an RGBA
// texture holds.
const rgba8 clear{0, 0, 0, 0};

TEST_F(Texture, SmallestPictureGrowsToTwoByTwoWithItsEdgeRepeated)
{
	test_bitmap pic(1, 1, {10}, BM_FLAG_TRANSPARENT);
	ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, 0);
	EXPECT_EQ(t->tw, 2);
	EXPECT_EQ(t->th, 2);
	// The picture covers one texel of two in each direction, so its texture coordinates end at 1 /
	// 2.
	EXPECT_FLOAT_EQ(t->u, 0.5f);
	EXPECT_FLOAT_EQ(t->v, 0.5f);
	EXPECT_EQ(t->format, static_cast<uint32_t>(GL_RGBA));
	// The pixel is repeated to the right and below, but the texel diagonally past the corner is
	// left clear.
	EXPECT_EQ(texels(*t), (std::vector<rgba8>{opaque(10), opaque(10), opaque(10), clear}));
}

TEST_F(Texture, OpaquePictureFillsRgbTexelsAndRepeatsItsLastColumnAndRow)
{
	// Three pixels round up to a texture of 4 x 4. Column 3 repeats column 2 and row 3 repeats row
	// 2, and the last texel, past both edges, stays black.
	test_bitmap pic(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 255});
	ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, 0);
	EXPECT_EQ(t->internalformat, GL_RGB8);
	const rgba8 black{0, 0, 0, 255};  // outside the picture, as an RGB texel reads back
	// Index 255 of a bitmap without the transparent flag is an ordinary colour.
	EXPECT_EQ(texels(*t), (std::vector<rgba8>{opaque(1), opaque(2), opaque(3), opaque(3),      //
	                                          opaque(4), opaque(5), opaque(6), opaque(6),      //
	                                          opaque(7), opaque(8), opaque(255), opaque(255),  //
	                                          opaque(7), opaque(8), opaque(255), black}));
}

TEST_F(Texture, PowerOfTwoPictureFillsItsTextureExactly)
{
	std::vector<uint8_t> pixels(64 * 64);
	// The cast wraps the product at 256, and as 7 is odd, each run of 256 pixels goes through all
	// the palette indices. Pixel 4095, for one, has 28665 mod 256 = 249.
	for (std::size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = static_cast<uint8_t>(i * 7);
	test_bitmap pic(64, 64, pixels);
	ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, 0);
	EXPECT_EQ(t->tw, 64);
	EXPECT_EQ(t->th, 64);
	// With no padding the coordinates reach 1.0, and the last pixel lands on the last texel.
	EXPECT_FLOAT_EQ(t->u, 1.0f);
	EXPECT_FLOAT_EQ(t->v, 1.0f);
	const std::vector<rgba8> got = texels(*t);
	EXPECT_EQ(got[64 * 63 + 63], opaque(pixels[64 * 63 + 63]));
	EXPECT_EQ(got[64 * 17 + 5], opaque(pixels[64 * 17 + 5]));
}

TEST_F(Texture, TransparentAndSuperTransparentPixelsBecomeSeeThroughTexels)
{
	test_bitmap overlay(2, 2, {254, 255, 9, 254}, BM_FLAG_TRANSPARENT | BM_FLAG_SUPER_TRANSPARENT);
	// A super-transparent pixel is white with zero alpha, unlike the black of an ordinary
	// transparent one, so the two differ in their hidden colour.
	const rgba8 white_clear{255, 255, 255, 0};
	EXPECT_EQ(texels(*ogl_loadbmtexture_f(&overlay.bm, 0)), (std::vector<rgba8>{white_clear, clear, opaque(9), white_clear}));
	// Without the super-transparent flag 254 is a colour.
	test_bitmap plain(2, 2, {254, 255, 9, 254}, BM_FLAG_TRANSPARENT);
	EXPECT_EQ(texels(*ogl_loadbmtexture_f(&plain.bm, 0)), (std::vector<rgba8>{opaque(254), clear, opaque(9), opaque(254)}));
}

TEST_F(Texture, RunLengthCodedBitmapUploadsTheSameTexels)
{
	// Runs long enough for the code to be shorter than the picture.
	std::vector<uint8_t> pixels(20 * 3, 3);
	// Makes the first 12 pixels of the second row transparent. The single 9 set next is pixel 5 of
	// the third row and breaks up its run, so both runs and a lone value are decoded.
	std::fill_n(pixels.begin() + 20, 12, 255);
	pixels[45] = 9;
	test_bitmap plain(20, 3, pixels, BM_FLAG_TRANSPARENT);
	test_bitmap rle(20, 3, {}, BM_FLAG_TRANSPARENT);
	rle.data = pixels;
	// The buffer is enlarged to 70 bytes to give the coder room. This must come before the bitmap
	// is given its address, since resize may move the data.
	rle.data.resize(22 * 3 + 4);
	gr_init_bitmap(&rle.bm, BM_LINEAR, 0, 0, 20, 3, 20, rle.data.data());
	// The bitmap has just been initialised afresh, so its transparency is set again to match the
	// plain one.
	gr_set_transparent(&rle.bm, 1);
	ASSERT_EQ(gr_bitmap_rle_compress(&rle.bm), 1);
	// Makes sure that the comparison below really involves a coded bitmap.
	ASSERT_TRUE(rle.bm.bm_flags & BM_FLAG_RLE);
	EXPECT_EQ(texels(*ogl_loadbmtexture_f(&rle.bm, 0)), texels(*ogl_loadbmtexture_f(&plain.bm, 0)));
}

// Input flags and the three driver switches, followed by the internal format and the upload format
// that should result.
struct format_case {
	const char *name;
	int flags, intensity4, luminance4_alpha4, rgba2;
	GLint internalformat;
	GLenum format;
};

class Formats : public ::testing::TestWithParam<format_case> {};

TEST_P(Formats, FollowFromTheFlagsAndTheDriverSwitches)
{
	const format_case &c = GetParam();
	GameArg.DbgGlIntensity4Ok = c.intensity4;
	GameArg.DbgGlLuminance4Alpha4Ok = c.luminance4_alpha4;
	GameArg.DbgGlRGBA2Ok = c.rgba2;
	ogl_texture t;
	// Fills in the record without touching the driver, so the test needs no window; the handle
	// stays 0 until an upload.
	ogl_init_texture(&t, 5, 3, c.flags);
	EXPECT_EQ(t.internalformat, c.internalformat);
	EXPECT_EQ(t.format, static_cast<uint32_t>(c.format));
	EXPECT_EQ(t.lw, 5);
	EXPECT_FLOAT_EQ(t.prio, 0.3f);
	// -1 matches no GL wrap mode, so the first ogl_texwrap on the record has to set one.
	EXPECT_EQ(t.wrapstate, -1);
	EXPECT_EQ(t.handle, 0u);
}

constexpr int AN = OGL_FLAG_ALPHA | OGL_FLAG_NOCOLOR;
// The switches count when both flags are given, and are tried in order: intensity, then luminance
// with alpha, then RGBA2, with RGBA8 as the last resort. With one flag or none they make no
// difference, as "alpha" and "nocolor" show with all three on.
INSTANTIATE_TEST_SUITE_P(
	Table, Formats,
	::testing::Values(format_case{"coverage", AN, 1, 1, 1, GL_INTENSITY4, GL_LUMINANCE},
	                  format_case{"coverage_no_intensity", AN, 0, 1, 1, GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA},
	                  format_case{"coverage_rgba2", AN, 0, 0, 1, GL_RGBA2, GL_RGBA},
	                  format_case{"coverage_rgba8", AN, 0, 0, 0, GL_RGBA8, GL_RGBA},
	                  format_case{"alpha", OGL_FLAG_ALPHA, 1, 1, 1, GL_RGBA8, GL_RGBA},
	                  format_case{"nocolor", OGL_FLAG_NOCOLOR, 1, 1, 1, GL_RGB8, GL_RGB},
	                  format_case{"plain", 0, 0, 0, 0, GL_RGB8, GL_RGB}),
	[](const auto &info) { return std::string(info.param.name); });

struct coverage_case {
	const char *name;
	int intensity4, bm_flags;
	// In the same order as the pixels of the glyph bitmap in the test below.
	std::array<bool, 3> drawn;  // pixels 255, 254 and 9
};

class Coverage : public Texture, public ::testing::WithParamInterface<coverage_case> {};

// One-colour fonts reserve their record as coverage only: a drawn pixel shows the tint colour,
// a see-through one leaves what is below.
TEST_P(Coverage, TexelsCarryOnlyWhetherAPixelIsDrawn)
{
	const coverage_case &c = GetParam();
	GameArg.DbgGlIntensity4Ok = c.intensity4;
	// A background other than black, so that a see-through pixel can be told from one drawn black.
	gr_setcolor(192);
	gr_rect(0, 0, 20, 20);
	// Gives the tint colour three different channels, so a mix-up of channels, or a texel's own
	// colour showing through, would be noticed.
	gr_current_pal[5 * 3] = 63;
	gr_current_pal[5 * 3 + 1] = 21;
	gr_current_pal[5 * 3 + 2] = 0;
	test_bitmap glyphs(3, 1, {255, 254, 9}, c.bm_flags);
	// The record has to be set up before the first draw. The load then keeps its coverage format
	// instead of choosing one from the bitmap's flags.
	glyphs.bm.gltexture = ogl_get_free_texture();
	ogl_init_texture(glyphs.bm.gltexture, 3, 1, OGL_FLAG_ALPHA | OGL_FLAG_NOCOLOR);
	// Index 5 is the tint colour. A width and height of 0 draw the glyphs at their own size, so
	// pixel x of the bitmap lands at screen column 4 + x.
	ogl_ubitmapm_cs(4, 6, 0, 0, &glyphs.bm, 5, F1_0);
	for (int x = 0; x < 3; ++x)
		EXPECT_EQ(pixel(4 + x, 6), c.drawn[x] ? screen_color(5) : screen_color(192)) << "pixel " << x;
}

// Index 254 changes sides between the cases: without the super-transparent flag it is drawn like a
// colour, with it the background shows.
INSTANTIATE_TEST_SUITE_P(
	Formats, Coverage,
	::testing::Values(coverage_case{"intensity", 1, BM_FLAG_TRANSPARENT, {false, true, true}},
	                  coverage_case{"luminance_alpha", 0, BM_FLAG_TRANSPARENT | BM_FLAG_SUPER_TRANSPARENT,
	                                {false, false, true}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Texture, SuperTransparentPixelInAFormatWithoutAlphaIsFatal)
{
	test_bitmap pic(2, 1, {254, 3}, BM_FLAG_SUPER_TRANSPARENT);
	pic.bm.gltexture = ogl_get_free_texture();
	// Flags of 0 reserve an RGB record, which has no alpha in which to mark the pixel as
	// see-through.
	ogl_init_texture(pic.bm.gltexture, 2, 1, 0);
	EXPECT_EQ(fatal_message_of([&] { ogl_loadbmtexture_f(&pic.bm, 0); }),
	          "Error: ogl_filltexbuf unhandled super-transparent texformat\n");
	// The same picture in a coverage texture with an intensity format.
	test_bitmap glyph(2, 1, {254, 3}, BM_FLAG_SUPER_TRANSPARENT);
	glyph.bm.gltexture = ogl_get_free_texture();
	ogl_init_texture(glyph.bm.gltexture, 2, 1, OGL_FLAG_ALPHA | OGL_FLAG_NOCOLOR);
	EXPECT_EQ(fatal_message_of([&] { ogl_loadbmtexture_f(&glyph.bm, 0); }),
	          "Error: ogl_filltexbuf unhandled super-transparent texformat\n");
}

TEST_F(Texture, PictureLargerThanTheStagingBufferIsFatal)
{
	// Width and height are each exceeded by one on their own, and the last bitmap sits exactly on
	// both limits, 1024 x 480, and still uploads.
	test_bitmap wide(1025, 1, {});
	EXPECT_EQ(fatal_message_of([&] { ogl_loadbmtexture_f(&wide.bm, 0); }), "Error: Texture is too big: 1025x1");
	test_bitmap tall(1, 481, {});
	EXPECT_EQ(fatal_message_of([&] { ogl_loadbmtexture_f(&tall.bm, 0); }), "Error: Texture is too big: 1x481");
	test_bitmap fits(1024, 480, {});
	EXPECT_NE(ogl_loadbmtexture_f(&fits.bm, 0)->handle, 0u);
}

// Counts the level-0 uploads made through the entry-point table.
int uploads = 0;
// The driver's own function, kept so that the counting one can pass calls on and the table can be
// restored.
decltype(dglTexImage2D) real_teximage = nullptr;
// Has to match the parameters and the calling convention of the table's entry, since it is called
// through that pointer.
void APIENTRY counting_teximage(GLenum target, GLint level, GLint internalformat, GLsizei w, GLsizei h, GLint border,
                                GLenum format, GLenum type, const GLvoid *pixels)
{
	++uploads;
	real_teximage(target, level, internalformat, w, h, border, format, type, pixels);
}

TEST_F(Texture, UploadsOnceThenAgainAfterEveryModeChange)
{
	// The real function is saved before the entry is replaced; in the other order the wrapper
	// would call itself without end.
	real_teximage = dglTexImage2D;
	dglTexImage2D = counting_teximage;
	test_bitmap pic(4, 4, {1, 2, 3, 4, 5, 6, 7, 8});
	ogl_ubitmapm_cs(0, 0, 0, 0, &pic.bm, -1, F1_0);
	ogl_ubitmapm_cs(10, 0, 0, 0, &pic.bm, -1, F1_0);
	// The second draw finds the handle set and reuses the texture.
	EXPECT_EQ(uploads, 1);
	ogl_texture *record = pic.bm.gltexture;
	ASSERT_NE(record, nullptr);
	EXPECT_NE(record->handle, 0u);
	EXPECT_EQ(r_texcount, 1);

	gr_set_mode(SM(800, 600));
	dglTexImage2D = counting_teximage;  // the table survives a mode set
	// The handle is dropped with the old mode, but the bitmap keeps its record. The next draw
	// therefore uploads into the same record instead of taking a new one.
	EXPECT_EQ(record->handle, 0u);
	EXPECT_EQ(record->w, 4) << "the record keeps its picture";
	EXPECT_EQ(r_texcount, 0);
	ogl_ubitmapm_cs(0, 0, 0, 0, &pic.bm, -1, F1_0);
	EXPECT_EQ(uploads, 2);
	EXPECT_EQ(pic.bm.gltexture, record);
	EXPECT_EQ(pixel(1, 0), texel_color(2));

	// New pixels let go of the record; the next draw takes one and uploads again.
	std::vector<uint8_t> other(16, 77);
	gr_set_bitmap_data(&pic.bm, other.data());
	EXPECT_EQ(pic.bm.gltexture, nullptr);
	// A width of 0 marks a record as free to be handed out again.
	EXPECT_EQ(record->w, 0) << "the record is free";
	EXPECT_EQ(r_texcount, 0);
	ogl_ubitmapm_cs(0, 0, 0, 0, &pic.bm, -1, F1_0);
	EXPECT_EQ(uploads, 3);
	EXPECT_EQ(pixel(1, 0), texel_color(77));
	// The bitmap goes back to its own pixels because other is destroyed before pic. This also lets
	// go of the texture made from the replaced data.
	gr_set_bitmap_data(&pic.bm, pic.data.data());
	// The table is shared with later tests, so the real function is put back.
	dglTexImage2D = real_teximage;
}

TEST_F(Texture, FiltersChooseSamplingAndMipmaps)
{
	// At 8 x 8 the first mipmap is 4 wide. A level that was not made reports a width of 0.
	test_bitmap pic(8, 8, std::vector<uint8_t>(64, 40));
	struct filter_case {
		int filter, min, mag;
		bool mipmaps;
	};
	for (const filter_case c : {filter_case{0, GL_NEAREST, GL_NEAREST, false},
	                            filter_case{1, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
	                            filter_case{2, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
	                            filter_case{3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true}}) {
		SCOPED_TRACE("filter " + std::to_string(c.filter));
		// A loaded texture would be kept with its old filter, so it is freed before each load. On
		// the first pass there is nothing to free.
		ogl_freebmtexture(&pic.bm);
		ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, c.filter);
		dglBindTexture(GL_TEXTURE_2D, t->handle);
		EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), c.min);
		EXPECT_EQ(tex_param(GL_TEXTURE_MAG_FILTER), c.mag);
		GLint level1 = 0;
		dglGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
		EXPECT_EQ(level1, c.mipmaps ? 4 : 0);
		GLfloat aniso = 0;
		dglGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
		// Filter 3 samples like filter 2 and differs by its anisotropy, which is the driver's
		// maximum. The other filters stay at 1, which means none.
		EXPECT_FLOAT_EQ(aniso, c.filter == 3 && ogl_maxanisotropy > 1.0f ? ogl_maxanisotropy : 1.0f);
	}
}

TEST_F(Texture, WrapModeIsSetOnlyWhenItChanges)
{
	test_bitmap pic(2, 2, {1, 2, 3, 4});
	// Uploads the picture if needed, binds it and counts one use. The wrap calls and tex_param
	// below rely on it staying bound.
	ogl_texture *t = ogl_bindbmtex(&pic.bm);
	EXPECT_EQ(t->numrend, 1);
	ogl_texwrap(t, GL_CLAMP_TO_EDGE);
	EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
	EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
	// Changed behind the record's back: the record believes it is still clamped.
	dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	// The record already says clamped, so no GL call is made and the GL_REPEAT set directly
	// survives. That is how the skipped call becomes visible.
	ogl_texwrap(t, GL_CLAMP_TO_EDGE);
	EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT);
	ogl_texwrap(t, GL_REPEAT);
	EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_REPEAT);
	EXPECT_EQ(t->wrapstate, GL_REPEAT);
}

TEST_F(Texture, SizeEstimatesComeFromTheDriverOrFromTheFormat)
{
	test_bitmap pic(3, 3, {});
	ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, 0);
	// 4 x 4 texels of 24 bits, of which the 3 x 3 picture uses 9.
	EXPECT_EQ(t->bytes_allocated, 48);
	EXPECT_EQ(t->bytes, 27);
	// With the level query switched off, the estimate comes from the format at 2 bytes a texel: 16
	// * 2 = 32 allocated and 9 * 2 = 18 used. The texture is freed first so that the next load
	// works the sizes out again.
	GameArg.DbgGlGetTexLevelParamOk = 0;
	ogl_freebmtexture(&pic.bm);
	t = ogl_loadbmtexture_f(&pic.bm, 0);
	EXPECT_EQ(t->bytes_allocated, 32);
	EXPECT_EQ(t->bytes, 18);
}

// The list itself needs no window.
TEST(TextureList, FreeRecordSearchStartsWhereTheLastEndedAndWraps)
{
	ogl_init_texture_list_internal();
	ogl_texture *first = ogl_get_free_texture();
	EXPECT_EQ(first, &ogl_texture_list[0]);
	// Asking for a record does not reserve it, so two requests in a row give the same one. A
	// caller has to set it up before asking again.
	EXPECT_EQ(ogl_get_free_texture(), first) << "a record is taken once it is set up";
	ogl_init_texture(first, 4, 4, 0);
	EXPECT_EQ(ogl_get_free_texture(), &ogl_texture_list[1]);
	// Puts the search at the end of the list, where the last record is then taken. It wraps to
	// record 0, finds that taken too, and stops at 1, where the cursor stays.
	ogl_texture_list_cur = OGL_TEXTURE_LIST_SIZE - 1;
	ogl_init_texture(&ogl_texture_list[OGL_TEXTURE_LIST_SIZE - 1], 1, 1, 0);
	EXPECT_EQ(ogl_get_free_texture(), &ogl_texture_list[1]);
	EXPECT_EQ(ogl_texture_list_cur, 1);
}

TEST(TextureList, FullListIsFatal)
{
	ogl_init_texture_list_internal();
	// Takes all the records. The next request ends the program with a message and does not push
	// out a texture in use.
	for (ogl_texture &t : ogl_texture_list)
		ogl_init_texture(&t, 1, 1, 0);
	EXPECT_EQ(fatal_message_of([] { ogl_get_free_texture(); }), "Error: OGL: texture list full!\n");
}

TEST(TextureList, WithoutAWindowABitmapGetsItsRecordAndUploadsLater)
{
	ogl_test::default_settings();
	ogl_init_texture_list_internal();
	test_bitmap pic(5, 2, {}, BM_FLAG_TRANSPARENT);
	// With no window the load stops after setting up the record. Its size and format are settled
	// already, 5 pixels rounding up to 8 texels, so a later draw has just the upload left to do.
	ogl_texture *t = ogl_loadbmtexture_f(&pic.bm, 0);
	EXPECT_EQ(pic.bm.gltexture, t);
	EXPECT_EQ(t->handle, 0u);
	EXPECT_EQ(t->w, 5);
	EXPECT_EQ(t->tw, 8);
	EXPECT_EQ(t->format, static_cast<uint32_t>(GL_RGBA));
	// The counter follows uploaded textures, not records in use.
	EXPECT_EQ(r_texcount, 0);
}

} // namespace
