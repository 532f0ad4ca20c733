// Fonts: reading every kind of font file our writer makes, measuring, drawing on memory canvases
// against hand-computed pixels, control bytes, the glyph atlas, reloading colour fonts, and
// font files that do not hold what their headers say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fatal.h"
#include "font_file.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "util/args.h"
#include "util/console.h"
#include "util/vfs_fixture.h"

namespace {

constexpr int WHITE = 15;

// Every entry distinct and far from white, except entry WHITE.
void set_test_palette()
{
	for (int i = 0; i < 256; ++i) {
		gr_palette[i * 3] = static_cast<uint8_t>(i / 4);
		gr_palette[i * 3 + 1] = static_cast<uint8_t>(i % 32);
		gr_palette[i * 3 + 2] = static_cast<uint8_t>((i * 7) % 32);
	}
	gr_palette[WHITE * 3] = gr_palette[WHITE * 3 + 1] = gr_palette[WHITE * 3 + 2] = 63;
	Num_computed_colors = 0;
}

qtools::font_glyph glyph(const std::vector<std::string> &rows, int height)
{
	qtools::font_glyph g;
	g.width = static_cast<int>(rows.empty() ? 0 : rows[0].size());
	g.pixels.assign(static_cast<std::size_t>(g.width * height), 0);
	for (std::size_t r = 0; r < rows.size(); ++r)
		for (int c = 0; c < g.width; ++c)
			g.pixels[r * g.width + c] = rows[r][c] == '#';
	return g;
}

// One-colour, proportional: 'A' 3 wide, 'B' 2 wide, 6 rows, base line on row 2; cell width 4.
qtools::font_design tiny_font(bool kerned = false)
{
	qtools::font_design f;
	f.cell_width = 4;
	f.height = 6;
	f.baseline = 2;
	f.first = 'A';
	f.proportional = true;
	f.kerned = kerned;
	f.glyphs = {glyph({"#.#", ".#.", "#.#"}, 6), glyph({"##", "##"}, 6)};
	if (kerned)
		f.kerning = {{'A', 'B', 5}};
	return f;
}

// The canvas as rows of text: '.' for 0, a hex digit below 16, '*' above.
std::string picture(const grs_canvas *cv)
{
	std::string out;
	const grs_bitmap &bm = cv->cv_bitmap;
	for (int y = 0; y < bm.bm_h; ++y) {
		for (int x = 0; x < bm.bm_w; ++x) {
			int v = bm.bm_data[y * bm.bm_rowsize + x];
			out += v == 0 ? '.' : v < 16 ? "0123456789abcdef"[v] : '*';
		}
		out += '\n';
	}
	return out;
}

class Font : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		set_test_palette();
		FNTScaleX = FNTScaleY = 1.0f;
		font_hooks.small_font = nullptr;
		GameArg.DbgVerbosity = 1;
		cv = gr_create_canvas(12, 8);
		gr_set_current_canvas(cv);
	}
	void TearDown() override
	{
		// Open fonts fill the table's slots for the tests after this one.
		for (grs_font *font : loaded)
			gr_close_font(font);
		grd_curcanv = nullptr;
		gr_free_canvas(cv);
		vfs::TearDown();
	}
	grs_font *open(const char *name)
	{
		grs_font *font = gr_init_font(name);
		loaded.push_back(font);
		return font;
	}
	grs_font *load(const qtools::font_design &f, const char *name = "t.fnt")
	{
		put(name, qtools::write_font_file(f));
		grs_font *font = open(name);
		gr_set_fontcolor(7, -1);
		return font;
	}
	std::vector<grs_font *> loaded;
	std::string draw(const char *text, int x = 0, int y = 0)
	{
		std::memset(cv->cv_bitmap.bm_data, 0, 12 * 8);
		gr_string(x, y, text);
		return picture(cv);
	}
	grs_canvas *cv = nullptr;
};

TEST_F(Font, DrawsSetBitsInTheForegroundAndClearOnesInTheBackground)
{
	ASSERT_NE(load(tiny_font()), nullptr);
	EXPECT_EQ(draw("AB", 1, 1), "............\n"
	                            ".7.777......\n"
	                            "..7.77......\n"
	                            ".7.7........\n"
	                            "............\n"
	                            "............\n"
	                            "............\n"
	                            "............\n");
	gr_set_fontcolor(7, 2);
	EXPECT_EQ(draw("B", 0, 0), "77..........\n"
	                           "77..........\n"
	                           "22..........\n"
	                           "22..........\n"
	                           "22..........\n"
	                           "22..........\n"
	                           "............\n"
	                           "............\n");
}

TEST_F(Font, ControlBytesChangeColourUnderlineAndLines)
{
	ASSERT_NE(load(tiny_font()), nullptr);
	// 1 sets the colour, 4 restores the starting one; 2 only takes its byte at level 1.
	EXPECT_EQ(draw("\x01\x09" "A\x04" "B\x02\x05" "A"), "9.9777.7....\n"
	                                                    ".9.77.7.....\n"
	                                                    "9.9..7.7....\n"
	                                                    "............\n"
	                                                    "............\n"
	                                                    "............\n"
	                                                    "............\n"
	                                                    "............\n");
	// 3 fills the base line + 2 and + 3 rows of the next character only.
	EXPECT_EQ(draw("\x03" "AB"), "7.777.......\n"
	                             ".7.77.......\n"
	                             "7.7.........\n"
	                             "............\n"
	                             "777.........\n"
	                             "777.........\n"
	                             "............\n"
	                             "............\n");
	// A new line steps the font's height plus a fifth of it (no small font here): 6 + 1.
	EXPECT_EQ(draw("B\nA"), "77..........\n"
	                        "77..........\n"
	                        "............\n"
	                        "............\n"
	                        "............\n"
	                        "............\n"
	                        "............\n"
	                        "7.7.........\n");
	// A colour code at the very end takes nothing beyond the terminator.
	EXPECT_EQ(draw("B\x01"), draw("B"));
}

TEST_F(Font, CentredTextIsCentredLineByLine)
{
	ASSERT_NE(load(tiny_font()), nullptr);
	EXPECT_EQ(get_centered_x("AB\nA"), 3);  // (12 - 5) / 2
	EXPECT_EQ(draw("AB\x01\x07\nA", 0x8000, 0), "...7.777....\n"
	                                            "....7.77....\n"
	                                            "...7.7......\n"
	                                            "............\n"
	                                            "............\n"
	                                            "............\n"
	                                            "............\n"
	                                            "....7.7.....\n");
}

TEST_F(Font, TextPartlyOutsideIsClippedAndWhollyOutsideDrawsNothing)
{
	ASSERT_NE(load(tiny_font()), nullptr);
	EXPECT_EQ(draw("AB", 9, 6), "............\n"
	                            "............\n"
	                            "............\n"
	                            "............\n"
	                            "............\n"
	                            "............\n"
	                            ".........7.7\n"
	                            "..........7.\n");
	EXPECT_EQ(draw("AB", -5, 0), "............\n"
	                             "............\n"
	                             "............\n"
	                             "............\n"
	                             "............\n"
	                             "............\n"
	                             "............\n"
	                             "............\n");
	EXPECT_EQ(draw("AB", -4, 0).substr(0, 13), "7...........\n");
}

struct size_case {
	const char *name;
	const char *text;
	float scale;
	int width, height;
};

class FontSize : public Font, public ::testing::WithParamInterface<size_case> {};

TEST_P(FontSize, MeasuresWidestLineAndLineSteps)
{
	// The small font's height sets the gap between lines: 12 / 5 = 2.
	qtools::font_design small = tiny_font();
	small.height = 12;
	for (qtools::font_glyph &g : small.glyphs)
		g.pixels.resize(g.pixels.size() * 2);
	static const grs_font *small_font;
	small_font = load(small, "small.fnt");
	ASSERT_NE(small_font, nullptr);
	ASSERT_NE(load(tiny_font(true)), nullptr);
	font_hooks.small_font = [] { return small_font; };
	FNTScaleX = FNTScaleY = GetParam().scale;
	int w, h, aw;
	gr_get_string_size(GetParam().text, &w, &h, &aw);
	EXPECT_EQ(w, GetParam().width);
	EXPECT_EQ(h, GetParam().height);
	EXPECT_EQ(aw, 4);
}

INSTANTIATE_TEST_SUITE_P(
	Cases, FontSize,
	::testing::Values(
		// Kerned pair A, B: 5 in place of A's 3.
		size_case{"kerned", "AB", 1.0f, 7, 6}, size_case{"kerned_scaled", "AB", 1.5f, 10, 9},
		// Unkerned order, and A before a new line keeps its own width.
		size_case{"unkerned", "BA", 1.0f, 5, 6}, size_case{"before_new_line", "A\nB", 1.0f, 3, 6 + 8},
		// Outside the range: half the cell width; a letter, two new lines and a letter: three lines.
		size_case{"outside_range", "A B", 1.0f, 3 + 2 + 2, 6}, size_case{"three_lines", "A\n\nB", 1.0f, 3, 6 + 2 * 8},
		size_case{"three_lines_scaled", "A\n\nB", 1.5f, 4, 9 + 2 * 12},
		// Control bytes count as characters outside the range; so does the colour byte here.
		size_case{"control_bytes", "\x01\x02" "B", 1.0f, 2 + 2 + 2, 6}, size_case{"null", nullptr, 1.0f, 0, 6}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Font, CharacterWidthsOfFixedAndProportionalFonts)
{
	qtools::font_design fixed = tiny_font();
	fixed.proportional = false;
	fixed.cell_width = 3;
	fixed.glyphs[1] = glyph({"##.", "##."}, 6);
	ASSERT_NE(load(fixed), nullptr);
	int w, s;
	get_char_width('B', 0, &w, &s);
	EXPECT_EQ(w, 3);
	get_char_width(' ', 0, &w, &s);
	EXPECT_EQ(w, 0);
	EXPECT_EQ(s, 3);
	EXPECT_EQ(get_font_total_width(grd_curcanv->cv_font), 6);

	ASSERT_NE(load(tiny_font(), "p.fnt"), nullptr);
	FNTScaleX = 2.5f;
	get_char_width('A', 0, &w, &s);
	EXPECT_EQ(w, 7);
	get_char_width('z', 0, &w, &s);
	EXPECT_EQ(s, 5);  // half of 4, times 2.5
	float fw, fs;
	get_char_width_f('A', 0, &fw, &fs);
	EXPECT_FLOAT_EQ(fs, 7.5f);
	EXPECT_EQ(get_font_total_width(grd_curcanv->cv_font), 5);
}

// What our writer's manifest says each font holds is what the reader finds, for every kind and
// for the doubled size.
struct kind_case {
	const char *name;
	qtools::font_kind kind;
	int scale;
};

class FontKinds : public Font, public ::testing::WithParamInterface<kind_case> {};

TEST_P(FontKinds, ReaderAgreesWithTheManifestAndTheDesign)
{
	qtools::font_design design = qtools::design_font(GetParam().kind, GetParam().scale);
	grs_font *f = load(design);
	ASSERT_NE(f, nullptr);
	std::istringstream m(qtools::font_manifest(design));
	std::string word;
	int chars, first, last, cell, height, baseline, flags;
	m >> word >> chars >> first >> last >> word >> cell >> word >> height >> word >> baseline >> word >> flags;
	EXPECT_EQ(f->ft_minchar, first);
	EXPECT_EQ(f->ft_maxchar, last);
	EXPECT_EQ(f->ft_w, cell);
	EXPECT_EQ(f->ft_h, height);
	EXPECT_EQ(f->ft_baseline, baseline);
	EXPECT_EQ(f->ft_flags, flags);
	std::vector<int> widths;
	while (m >> word) {
		int a, b, c;
		if (word == "char") {
			m >> a >> b;
			int w, s;
			get_char_width(static_cast<uint8_t>(a), 0, &w, &s);
			EXPECT_EQ(w, b) << "char " << a;
			widths.push_back(b);
		} else {
			m >> a >> b >> c;
			int w, s;
			get_char_width(static_cast<uint8_t>(a), static_cast<uint8_t>(b), &w, &s);
			EXPECT_EQ(s, c) << "kern " << a << " " << b;
		}
	}
	ASSERT_EQ(static_cast<int>(widths.size()), chars);
	// Each glyph's view of the atlas shows the design: white or the mapped colour where set.
	for (int i = 0; i < chars; ++i) {
		const grs_bitmap &g = f->ft_bitmaps[i];
		ASSERT_EQ(g.bm_w, widths[i]);
		const qtools::font_glyph &want = design.glyphs[i];
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < g.bm_w; ++x) {
				uint8_t got = g.bm_data[y * g.bm_rowsize + x];
				uint8_t p = want.pixels[y * want.width + x];
				uint8_t expect = design.color ? (p == 255 ? 255 : gr_find_closest_color(design.palette[p * 3], design.palette[p * 3 + 1], design.palette[p * 3 + 2]))
				                              : (p ? WHITE : 255);
				ASSERT_EQ(got, expect) << "char " << first + i << " at " << x << "," << y;
			}
	}
}

INSTANTIATE_TEST_SUITE_P(Kinds, FontKinds,
                         ::testing::Values(kind_case{"fixed", qtools::font_kind::fixed, 1},
                                           kind_case{"proportional", qtools::font_kind::proportional, 1},
                                           kind_case{"kerned", qtools::font_kind::kerned, 2},
                                           kind_case{"color", qtools::font_kind::color, 1},
                                           kind_case{"color_doubled", qtools::font_kind::color, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Font, AtlasOfNinetyFiveEightByEightGlyphsIs64By128)
{
	qtools::font_design f;
	f.cell_width = 8;
	f.height = 8;
	f.first = 32;
	for (int i = 0; i < 95; ++i) {
		qtools::font_glyph g;
		g.width = 8;
		g.pixels.assign(64, 0);
		g.pixels[static_cast<std::size_t>(i % 64)] = 1;
		f.glyphs.push_back(g);
	}
	grs_font *font = load(f);
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->ft_parent_bitmap.bm_w, 64);
	EXPECT_EQ(font->ft_parent_bitmap.bm_h, 128);
	EXPECT_TRUE(font->ft_parent_bitmap.bm_flags & BM_FLAG_TRANSPARENT);
	// Seven to a row with a pixel between them, rows nine apart.
	for (int i : {0, 6, 7, 94}) {
		EXPECT_EQ(font->ft_bitmaps[i].bm_x, (i % 7) * 9) << i;
		EXPECT_EQ(font->ft_bitmaps[i].bm_y, (i / 7) * 9) << i;
		const uint8_t *px = font->ft_bitmaps[i].bm_data;
		EXPECT_EQ(px[(i % 64) / 8 * 64 + (i % 64) % 8], WHITE) << i;
	}
	EXPECT_EQ(font->ft_parent_bitmap.bm_data[8], 255);  // the gap
}

TEST_F(Font, SliderPiecesOfColourFontsReachIntoTheGaps)
{
	grs_font *font = load(qtools::design_font(qtools::font_kind::color));
	ASSERT_NE(font, nullptr);
	auto at = [&](int pos, int dx, int y) {
		const grs_bitmap &g = font->ft_bitmaps[pos];
		return g.bm_data[y * g.bm_rowsize + dx];
	};
	const int h = font->ft_h;
	for (int y = 0; y < h; ++y) {
		const int w99 = font->ft_bitmaps[99].bm_w, w101 = font->ft_bitmaps[101].bm_w, w102 = font->ft_bitmaps[102].bm_w;
		EXPECT_EQ(at(99, w99, y), at(99, w99 - 1, y)) << y;
		EXPECT_EQ(at(100, -1, y), at(100, 0, y)) << y;
		EXPECT_EQ(at(101, -1, y), at(101, 0, y)) << y;
		EXPECT_EQ(at(101, w101, y), at(101, w101 - 1, y)) << y;
		EXPECT_EQ(at(102, w102, y), at(102, w102 - 1, y)) << y;
	}
	// Their neighbours keep clear gaps: glyph 98's right and glyph 103's left.
	EXPECT_EQ(at(98, font->ft_bitmaps[98].bm_w, 0), 255);
	EXPECT_EQ(at(103, -1, 0), 255);
}

TEST_F(Font, ColourFontsRemapToTheNewPaletteAndReloadFromTheirFiles)
{
	// The glyphs' colours are game entries 100 to 109 exactly.
	qtools::font_design design = qtools::design_font(qtools::font_kind::color);
	for (int k = 0; k < 10; ++k)
		for (int c = 0; c < 3; ++c)
			design.palette[k * 3 + c] = gr_palette[(100 + k) * 3 + c];
	grs_font *font = load(design, "c.fnt");
	ASSERT_NE(font, nullptr);
	grs_font *mono = load(tiny_font(), "m.fnt");
	ASSERT_NE(mono, nullptr);
	const grs_bitmap &a = font->ft_bitmaps['A' - 32];
	EXPECT_EQ(a.bm_data[1], 100);             // row 0 of 'A'
	EXPECT_EQ(a.bm_data[3 * a.bm_rowsize], 103);

	// The palette moves up one entry; the same file maps one higher.
	uint8_t old[768];
	std::memcpy(old, gr_palette, 768);
	for (int i = 1; i < 256; ++i)
		std::memcpy(gr_palette + i * 3, old + (i - 1) * 3, 3);
	Num_computed_colors = 0;
	// One-colour fonts are not reopened: their file may be gone.
	std::filesystem::remove(root + "m.fnt");
	gr_remap_color_fonts();
	const grs_bitmap &a2 = font->ft_bitmaps['A' - 32];
	EXPECT_EQ(a2.bm_data[1], 101);
	EXPECT_EQ(mono->ft_maxchar, 'B');

	// A file of another size is taken whole.
	design.glyphs.resize(40);
	put("c.fnt", qtools::write_font_file(design));
	gr_remap_color_fonts();
	EXPECT_EQ(font->ft_maxchar, 32 + 39);

	put("c.fnt", "not a font");
	EXPECT_EQ(fatal_message_of([] { gr_remap_color_fonts(); }), "Error: File c.fnt is not a font file");
	std::filesystem::remove(root + "c.fnt");
	EXPECT_EQ(fatal_message_of([] { gr_remap_color_fonts(); }), "Error: Can't open font file c.fnt");
}

TEST_F(Font, TableHoldsFiftyFontsAndClosingFreesASlot)
{
	put("t.fnt", qtools::write_font_file(tiny_font()));
	std::vector<grs_font *> fonts;
	for (int i = 0; i < MAX_OPEN_FONTS; ++i) {
		fonts.push_back(open("t.fnt"));
		ASSERT_NE(fonts.back(), nullptr) << i;
	}
	EXPECT_EQ(open("t.fnt"), nullptr);
	gr_close_font(fonts[7]);
	EXPECT_EQ(grd_curcanv->cv_font, fonts.back());
	gr_close_font(fonts.back());
	EXPECT_EQ(grd_curcanv->cv_font, nullptr);  // the canvas no longer names the closed font
	EXPECT_NE(open("t.fnt"), nullptr);
	EXPECT_NE(open("t.fnt"), nullptr);
	EXPECT_EQ(open("t.fnt"), nullptr);
}

// Patches of a good file: each leaves gr_init_font returning null with the log line.
struct broken_font {
	const char *name;
	std::size_t at;              // where the bytes go
	std::vector<uint8_t> bytes;
	std::size_t cut;             // length to cut the file to, or 0
};

class FontBadInput : public Font, public ::testing::WithParamInterface<broken_font> {};

TEST_P(FontBadInput, IsNotAFontFile)
{
	qtools::font_design f = tiny_font(true);
	f.color = true;
	f.glyphs[0].pixels[0] = 7;
	std::string file = qtools::write_font_file(f);
	if (GetParam().cut)
		file.resize(GetParam().cut);
	for (std::size_t i = 0; i < GetParam().bytes.size(); ++i)
		file[GetParam().at + i] = static_cast<char>(GetParam().bytes[i]);
	put("bad.fnt", file);
	EXPECT_EQ(gr_init_font("bad.fnt"), nullptr);
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, "File bad.fnt is not a font file");
}

// The tiny colour font: 36-byte header, glyphs 18 + 12 bytes at block offset 0, widths at 30,
// kerning at 34 (4 bytes), palette after: size field 28 + 38 = 66, file 8 + 66 + 768.
INSTANTIATE_TEST_SUITE_P(
	Patches, FontBadInput,
	::testing::Values(broken_font{"magic", 0, {'N', 'F', 'M', 'T'}, 0}, broken_font{"short_magic", 0, {}, 3},
	                  broken_font{"size_below_header", 4, {20, 0, 0, 0}, 0},
	                  broken_font{"size_beyond_file", 4, {0, 0, 1, 0}, 0},
	                  broken_font{"data_block_cut", 0, {}, 60}, broken_font{"palette_cut", 0, {}, 8 + 66 + 700},
	                  broken_font{"last_below_first", 16, {'B', 'A'}, 0},
	                  broken_font{"negative_height", 10, {0xFF, 0xFF}, 0},
	                  broken_font{"widths_outside", 28, {64, 0, 0, 0}, 0},
	                  broken_font{"widths_before_block", 28, {20, 0, 0, 0}, 0},
	                  broken_font{"negative_width", 36 + 30, {0xFE, 0xFF}, 0},
	                  broken_font{"glyphs_outside", 20, {56, 0, 0, 0}, 0},
	                  broken_font{"kerning_unended", 36 + 37, {1}, 0},
	                  broken_font{"kerning_outside", 32, {66, 0, 0, 0}, 0}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Font, MissingFileAndShortHeader)
{
	EXPECT_EQ(gr_init_font("none.fnt"), nullptr);
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, "Can't open font file none.fnt");
	std::string file = qtools::write_font_file(tiny_font());
	put("s.fnt", file.substr(0, 6));
	EXPECT_EQ(fatal_message_of([] { gr_init_font("s.fnt"); }), "Error: Error reading int in PHYSFSX_readInt()");
	put("h.fnt", file.substr(0, 13));
	EXPECT_EQ(fatal_message_of([] { gr_init_font("h.fnt"); }), "Error: Error reading short in PHYSFSX_readShort()");
}

TEST_F(Font, ScreenPathRefusesWhatItCannotDraw)
{
	grs_font *mono = load(tiny_font(), "m.fnt");
	ASSERT_NE(mono, nullptr);
	grs_screen screen{};
	std::vector<uint8_t> pixels(16 * 16);
	gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_LINEAR, 16, 16);
	grd_curscreen = &screen;
	EXPECT_EQ(fatal_message_of([] { ogl_internal_string(0, 0, "A"); }), "Error: carp.\n");
	screen.sc_canvas.cv_bitmap.bm_type = BM_OGL;
	EXPECT_EQ(fatal_message_of([] { ogl_internal_string(0, 0, "A"); }),
	          "Error: ogl_internal_string: non-color string to non-ogl dest\n");
	grs_font hand = *mono;
	int16_t widths[2] = {3, -1};
	hand.ft_widths = widths;
	EXPECT_EQ(fatal_message_of([&] { get_font_total_width(&hand); }), "Error: heh?\n");
	grd_curscreen = nullptr;
}

TEST_F(Font, TooTallForAnyAtlasIsFatal)
{
	qtools::font_design f = tiny_font();
	f.height = 300;
	for (qtools::font_glyph &g : f.glyphs)
		g.pixels.resize(static_cast<std::size_t>(g.width) * 300);
	put("tall.fnt", qtools::write_font_file(f));
	EXPECT_EQ(fatal_message_of([] { gr_init_font("tall.fnt"); }), "Error: couldn't fit font?\n");
}

} // namespace
