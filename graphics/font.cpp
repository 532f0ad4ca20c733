/*
 * Loads bitmap fonts, packs their glyphs into one texture each, and measures and draws strings
 * with them. gr_init_font reads and checks a file, puts the result in a slot of open_fonts and has
 * ogl_init_font build the atlas; gr_close_font undoes this. Drawing takes font, colours and target
 * from grd_curcanv: screen canvases use scaled atlas glyphs, memory canvases the unscaled glyph
 * data. Both paths share char_width, line_start and take_colour_code, so spacing, centring and
 * colour codes follow the same rules.
 */
#include "graphics/font.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"

// Applied to screen text and to the measuring functions; software_string works at 1.0.
float FNTScaleX = 1.0f, FNTScaleY = 1.0f;
int gr_message_color_level = 1;
font_hooks_t font_hooks = {};

namespace {

constexpr uint8_t CC_COLOR = 1;
// Handled here as a second colour code that needs a higher gr_message_color_level, not as line
// spacing.
constexpr uint8_t CC_LSPACING = 2;
constexpr uint8_t CC_UNDERLINE = 3;
constexpr uint8_t CC_RESTORE_FIRST = 4;
constexpr uint8_t CC_RESTORE_LAST = 6;
// Passed as x, it centres each line by itself, so it cannot serve as a real position.
constexpr int CENTERED = 0x8000;

// The bytes between the size field and the data block. The file's size and offsets count them, so
// they are subtracted to get positions within the block.
constexpr int FONT_HEADER_SIZE = 28;
// Kerning entries are three bytes: first glyph, second glyph, spacing. This value in the first
// place ends the list.
constexpr uint8_t KERN_END = 255;
// Cannot drop to 0: ogl_init_font writes spare edge columns into the gap.
constexpr int ATLAS_GAP = 1;
// Atlas widths stay within what a bitmap record holds (and far above any real font's needs).
constexpr int ATLAS_MAX_WIDTH = 1 << 14;
// Wider glyphs get no place in the atlas.
constexpr int GLYPH_MAX_WIDTH = 256;

// One slot of the open-font table: the font record and everything it points into.
struct open_font {
	std::string filename;
	std::unique_ptr<grs_font> font; // null: the slot is free
	std::vector<uint8_t> data;      // the file's data block
	std::vector<uint8_t *> chars;
	std::vector<int16_t> widths;    // copied out of the block, which need not be aligned
	std::vector<grs_bitmap> bitmaps;
	std::vector<uint8_t> atlas;
};

std::array<open_font, MAX_OPEN_FONTS> open_fonts;

// A font file as read, before its tables are checked.
struct font_file {
	grs_font header{};
	int32_t data_offset = 0, width_offset = 0, kern_offset = 0;
	std::vector<uint8_t> data;
	std::vector<uint8_t> palette;
};

int char_count(const grs_font &f)
{
	// Both ends count: characters 32 to 127 make 96.
	return f.ft_maxchar - f.ft_minchar + 1;
}

bool in_range(const grs_font &f, int c)
{
	return c >= f.ft_minchar && c <= f.ft_maxchar;
}

int row_bytes(const grs_font &f, int w)
{
	// One-colour rows are padded to whole bytes: 9 pixels take 2 bytes, against 9 in a colour
	// font.
	return f.ft_flags & FT_COLOR ? w : (w + 7) >> 3;
}

int glyph_width(const grs_font &f, int i)
{
	// i counts from ft_minchar here and in glyph_data; the caller checks the range first.
	return f.ft_widths ? f.ft_widths[i] : f.ft_w;
}

const uint8_t *glyph_data(const grs_font &f, int i)
{
	if (f.ft_chars)
		return f.ft_chars[i];
	// Fixed-width glyphs are equal blocks one after another, so the address can be computed
	// without a table.
	return f.ft_data + static_cast<std::ptrdiff_t>(i) * f.ft_h * row_bytes(f, f.ft_w);
}

open_font *slot_of(const grs_font *font)
{
	if (!font)
		return nullptr;
	// Compares addresses only, so a font that is already closed or was never opened here is simply
	// not found.
	for (open_font &slot : open_fonts)
		if (slot.font.get() == font)
			return &slot;
	return nullptr;
}

// False when the file is not a font file; short reads of the size and the header are fatal.
bool read_font_file(PHYSFS_File *f, font_file &out)
{
	char magic[4];
	if (PHYSFS_readBytes(f, magic, 4) != 4 || std::memcmp(magic, "TMFN", 4) != 0)
		return false;
	const int32_t size = PHYSFSX_readInt(f);
	grs_font &h = out.header;
	h.ft_w = PHYSFSX_readShort(f);
	h.ft_h = PHYSFSX_readShort(f);
	h.ft_flags = PHYSFSX_readShort(f);
	h.ft_baseline = PHYSFSX_readShort(f);
	h.ft_minchar = static_cast<uint8_t>(PHYSFSX_readByte(f));
	h.ft_maxchar = static_cast<uint8_t>(PHYSFSX_readByte(f));
	h.ft_bytewidth = PHYSFSX_readShort(f);
	out.data_offset = PHYSFSX_readInt(f);
	// This field is not used, but it must be read to reach the two offsets after it.
	PHYSFSX_readInt(f);
	out.width_offset = PHYSFSX_readInt(f);
	out.kern_offset = PHYSFSX_readInt(f);
	// A smaller size would turn the subtraction negative and, as size_t, into a huge block.
	if (size < FONT_HEADER_SIZE)
		return false;
	const std::size_t block = static_cast<std::size_t>(size - FONT_HEADER_SIZE);
	out.data = PHYSFSX_readUpTo(f, block);
	if (out.data.size() != block)
		return false;
	// The palette follows the data block, and only in colour fonts.
	if (h.ft_flags & FT_COLOR) {
		out.palette = PHYSFSX_readUpTo(f, PALETTE_BYTES);
		if (out.palette.size() != PALETTE_BYTES)
			return false;
	}
	return true;
}

// Points the font's tables into the slot's data block, each checked against the block's size,
// and maps a colour font's glyphs to the game palette. False when something does not fit.
bool build_tables(open_font &slot, font_file &file)
{
	grs_font &f = *slot.font;
	f = file.header;
	// Ensures at least one character and no negative glyph size, which the size sums below depend
	// on.
	if (f.ft_w < 0 || f.ft_h < 0 || f.ft_maxchar < f.ft_minchar)
		return false;
	const int n = char_count(f);
	// The block must be in the slot before pointers into it are taken.
	slot.data = std::move(file.data);
	slot.chars.clear();
	slot.widths.clear();
	uint8_t *block = slot.data.data();
	const int64_t size = static_cast<int64_t>(slot.data.size());
	int64_t glyphs_from = 0, glyphs_end;

	if (f.ft_flags & FT_PROPORTIONAL) {
		const int64_t woff = int64_t{file.width_offset} - FONT_HEADER_SIZE;
		const int64_t doff = int64_t{file.data_offset} - FONT_HEADER_SIZE;
		// The width table takes two bytes per character and must lie wholly inside the block.
		if (woff < 0 || woff + 2 * n > size || doff < 0 || doff > size)
			return false;
		slot.widths.resize(static_cast<std::size_t>(n));
		for (int i = 0; i < n; ++i) {
			// Low byte first: 0x0A, 0x00 gives 10.
			auto w = static_cast<int16_t>(block[woff + 2 * i] | block[woff + 2 * i + 1] << 8);
			if (w < 0)
				return false;
			slot.widths[static_cast<std::size_t>(i)] = w;
		}
		slot.chars.resize(static_cast<std::size_t>(n));
		int64_t at = doff;
		for (int i = 0; i < n; ++i) {
			// Glyphs have no offsets of their own; each starts where the last one ended. In a
			// colour font 8 high with widths 5 and 7, they start at 0 and 40 and end at 96.
			const int64_t len = int64_t{f.ft_h} * row_bytes(f, slot.widths[static_cast<std::size_t>(i)]);
			if (at + len > size)
				return false;
			slot.chars[static_cast<std::size_t>(i)] = block + at;
			at += len;
		}
		glyphs_from = doff;
		glyphs_end = at;
		f.ft_data = block + doff;
		f.ft_chars = slot.chars.data();
		f.ft_widths = slot.widths.data();
	} else {
		// Without FT_PROPORTIONAL the glyphs start at the block's first byte. ft_chars and
		// ft_widths stay null, which makes glyph_width and glyph_data use ft_w.
		glyphs_end = int64_t{n} * f.ft_h * row_bytes(f, f.ft_w);
		if (glyphs_end > size)
			return false;
		f.ft_data = block;
	}

	if (f.ft_flags & FT_KERNED) {
		const int64_t koff = int64_t{file.kern_offset} - FONT_HEADER_SIZE;
		if (koff < 0)
			return false;
		// Walks the list to its end mark now, because char_width later follows it without knowing
		// the block's size.
		for (int64_t p = koff;; p += 3) {
			if (p >= size)
				return false;
			if (block[p] == KERN_END)
				break;
			if (p + 3 > size)
				return false;
		}
		f.ft_kerndata = block + koff;
	}

	if (f.ft_flags & FT_COLOR) {
		uint8_t colormap[256];
		int freq[256];
		build_colormap_good(file.palette.data(), colormap, freq);
		// Index 255 means transparent in a glyph and must survive the mapping.
		colormap[255] = 255;
		// Limited to the glyph bytes, as the rest of the block holds tables and not colours.
		for (int64_t i = glyphs_from; i < glyphs_end; ++i)
			block[i] = colormap[block[i]];
	}
	return true;
}

// The font's width and spacing of c followed by c2, at a scale.
void char_width(const grs_font &f, uint8_t c, uint8_t c2, float scale, float &width, float &spacing)
{
	// A character the font lacks still moves the pen. The halving is in whole pixels before
	// scaling: ft_w 9 gives 4.
	if (!in_range(f, c)) {
		width = 0;
		spacing = static_cast<float>(f.ft_flags & FT_PROPORTIONAL ? f.ft_w / 2 : f.ft_w) * scale;
		return;
	}
	const int i = c - f.ft_minchar;
	width = static_cast<float>(glyph_width(f, i)) * scale;
	spacing = width;
	// Nothing follows on the line at a terminator or newline, so no pair is looked up.
	if ((f.ft_flags & FT_KERNED) && c2 && c2 != '\n' && in_range(f, c2)) {
		const int i2 = c2 - f.ft_minchar;
		for (const uint8_t *p = f.ft_kerndata; *p != KERN_END; p += 3)
			if (p[0] == i && p[1] == i2) {
				// The entry replaces the spacing rather than adjusting it: 5 at scale 2.0 advances
				// 10, whatever the glyph's width.
				spacing = static_cast<float>(p[2]) * scale;
				break;
			}
	}
}

const grs_font *current_font()
{
	return grd_curcanv ? grd_curcanv->cv_font : nullptr;
}

// From one line to the next: the font's height and a fifth of the small font's.
float line_step(const grs_font &f, float scale)
{
	const grs_font *small = font_hooks.small_font ? font_hooks.small_font() : nullptr;
	if (!small)
		small = &f;
	// The fifth is a whole number: a font 12 high with a small font 11 high steps 12 + 2 = 14 at
	// scale 1.0.
	return scale * static_cast<float>(f.ft_h) + scale * static_cast<float>(small->ft_h / 5);
}

// The width of the line starting at s, control bytes skipped (codes 1 to 3 with the byte after).
float centred_line_width(const grs_font &f, const char *s, float scale)
{
	float sum = 0;
	for (const auto *p = reinterpret_cast<const uint8_t *>(s); *p && *p != '\n';) {
		if (*p >= CC_COLOR && *p <= CC_UNDERLINE) {
			// Stepping two bytes here would jump over the terminator.
			if (!p[1])
				break;
			p += 2;
			continue;
		}
		if (*p >= CC_RESTORE_FIRST && *p <= CC_RESTORE_LAST) {
			++p;
			continue;
		}
		float w, spacing;
		char_width(f, p[0], p[1], scale, w, spacing);
		sum += spacing;
		++p;
	}
	return sum;
}

int line_start(const grs_font &f, int x, const char *line, float scale)
{
	if (x != CENTERED)
		return x;
	return static_cast<int>((static_cast<float>(grd_curcanv->cv_bitmap.bm_w) - centred_line_width(f, line, scale)) / 2);
}

enum class colour_code { none, taken, end };

// The colour codes at p: 1 or 2 and a colour byte set the foreground colour, 4 to 6 bring back
// the first one, each when gr_message_color_level allows; p moves past what they take. A code
// with the terminator where its colour byte should be ends the text.
colour_code take_colour_code(const uint8_t *&p, int &fg, int first_fg)
{
	const uint8_t c = *p;
	if (c == CC_COLOR || c == CC_LSPACING) {
		if (!p[1])
			return colour_code::end;
		// At level 1 code 1 takes effect and code 2 does not, but its colour byte is still skipped
		// so that it is not drawn.
		if (gr_message_color_level >= c)
			fg = p[1];
		p += 2;
		return colour_code::taken;
	}
	if (c >= CC_RESTORE_FIRST && c <= CC_RESTORE_LAST) {
		// Codes 4, 5 and 6 need levels 1, 2 and 3.
		if (gr_message_color_level >= c - 3)
			fg = first_fg;
		++p;
		return colour_code::taken;
	}
	return colour_code::none;
}

// Memory canvases: every pixel clipped to the canvas, unscaled.
void software_string(int x, int y, const char *s)
{
	const grs_font &f = *grd_curcanv->cv_font;
	grs_bitmap &bm = grd_curcanv->cv_bitmap;
	auto put = [&bm](int px, int py, int color) {
		if (px >= 0 && py >= 0 && px < bm.bm_w && py < bm.bm_h)
			bm.bm_data[static_cast<std::ptrdiff_t>(py) * bm.bm_rowsize + px] = static_cast<uint8_t>(color);
	};
	const int first_fg = grd_curcanv->cv_font_fg_color;
	const int bg = grd_curcanv->cv_font_bg_color;
	int fg = first_fg;
	const int step = static_cast<int>(line_step(f, 1.0f));
	int cx = line_start(f, x, s, 1.0f), cy = y;
	bool underline = false;
	for (const auto *p = reinterpret_cast<const uint8_t *>(s); *p;) {
		const uint8_t c = *p;
		if (c == '\n') {
			cy += step;
			cx = line_start(f, x, reinterpret_cast<const char *>(p + 1), 1.0f);
			++p;
			continue;
		}
		// Codes are taken before any glyph lookup, so they neither draw nor advance.
		const colour_code code = take_colour_code(p, fg, first_fg);
		if (code == colour_code::end)
			break;
		if (code == colour_code::taken)
			continue;
		if (c == CC_UNDERLINE) {
			// Holds for the next character only; it is cleared once that one is done.
			underline = true;
			++p;
			continue;
		}
		float width, spacing;
		char_width(f, c, p[1], 1.0f, width, spacing);
		if (in_range(f, c)) {
			const int i = c - f.ft_minchar;
			const int w = glyph_width(f, i);
			const uint8_t *g = glyph_data(f, i);
			const int rb = row_bytes(f, w);
			// Only the rows and columns that land on the canvas.
			const int r_end = std::min<int>(f.ft_h, bm.bm_h - cy), col_end = std::min(w, bm.bm_w - cx);
			for (int r = std::max(0, -cy); r < r_end; ++r)
				for (int col = std::max(0, -cx); col < col_end; ++col) {
					// The underline replaces the glyph's own pixels in these two rows and shows
					// only if the font is tall enough to have them.
					if (underline && (r == f.ft_baseline + 2 || r == f.ft_baseline + 3)) {
						put(cx + col, cy + r, fg);
						continue;
					}
					// Colour glyphs hold a palette index per pixel. One-colour glyphs hold bits,
					// leftmost highest: column 9 is bit 0x40 of the row's second byte. A
					// background of -1 leaves the canvas showing through.
					if (f.ft_flags & FT_COLOR) {
						uint8_t v = g[r * rb + col];
						if (v != 255)
							put(cx + col, cy + r, v);
						else if (bg != -1)
							put(cx + col, cy + r, bg);
					} else if (g[r * rb + (col >> 3)] & (0x80 >> (col & 7))) {
						put(cx + col, cy + r, fg);
					} else if (bg != -1) {
						put(cx + col, cy + r, bg);
					}
				}
		}
		underline = false;
		cx += static_cast<int>(spacing);
		++p;
	}
}

// Lays the glyphs out left to right with the gap; false when they do not fit w x h.
bool atlas_fits(const grs_font &f, int gap, int w, int h)
{
	int x = 0, y = 0;
	for (int i = 0, n = char_count(f); i < n; ++i) {
		const int gw = glyph_width(f, i);
		// No row can take this glyph, so starting a new one would not help.
		if (gw + gap > w)
			return false;
		if (x + gw + gap > w) {
			x = 0;
			y += f.ft_h + gap;
		}
		x += gw + gap;
	}
	return y + f.ft_h + gap <= h;
}

} // namespace

grs_font *gr_init_font(const char *fontfile)
{
	open_font *slot = nullptr;
	for (open_font &s : open_fonts)
		if (!s.font) {
			slot = &s;
			break;
		}
	if (!slot) {
		con_printf(CON_URGENT, "Cannot load font %s: %d fonts are open\n", fontfile, MAX_OPEN_FONTS);
		return nullptr;
	}
	PHYSFSX_file f(PHYSFSX_openReadBuffered(fontfile));
	if (!f) {
		con_printf(CON_VERBOSE, "Can't open font file %s\n", fontfile);
		return nullptr;
	}
	// Built aside, so that a font the atlas cannot take (fatal) leaves the table as it was.
	font_file file;
	open_font fresh;
	const bool good = read_font_file(f.get(), file);
	fresh.font = std::make_unique<grs_font>();
	// The record is created just before because build_tables fills it in place.
	if (!good || !build_tables(fresh, file)) {
		con_printf(CON_NORMAL, "File %s is not a font file\n", fontfile);
		return nullptr;
	}
	int tw, th;
	// The size itself is not used here; the call runs the fatal check early, and ogl_init_font
	// chooses again.
	ogl_font_choose_size(fresh.font.get(), ATLAS_GAP, &tw, &th);
	fresh.filename = fontfile;
	*slot = std::move(fresh);
	// Moving keeps the font record and the vectors' buffers at their addresses, so the pointers
	// set by build_tables still hold.
	grs_font *font = slot->font.get();
	if (grd_curcanv) {
		// A newly loaded font becomes the current one, with both colours reset to 0.
		grd_curcanv->cv_font = font;
		grd_curcanv->cv_font_fg_color = 0;
		grd_curcanv->cv_font_bg_color = 0;
	}
	// Must come after the move into the table: ogl_init_font looks the font up there and does
	// nothing if it is absent.
	ogl_init_font(font);
	return font;
}

void gr_close_font(grs_font *font)
{
	open_font *slot = slot_of(font);
	if (!slot)
		return;
	ogl_freebmtexture(&font->ft_parent_bitmap);
	// Canvases that still name the font would draw from freed memory.
	if (grd_curcanv && grd_curcanv->cv_font == font)
		grd_curcanv->cv_font = nullptr;
	if (grd_curscreen && grd_curscreen->sc_canvas.cv_font == font)
		grd_curscreen->sc_canvas.cv_font = nullptr;
	// The hook runs while the record still exists; resetting the slot afterwards frees it.
	if (font_hooks.font_closed)
		font_hooks.font_closed(font);
	*slot = open_font{};
}

// The file is parsed into new memory: the one it replaces may have had another size.
static void gr_remap_font(open_font &slot)
{
	const char *name = slot.filename.c_str();
	PHYSFSX_file f(PHYSFSX_openReadBuffered(name));
	if (!f)
		Error("Can't open font file %s", name);
	font_file file;
	open_font fresh;
	fresh.font = std::make_unique<grs_font>();
	// Fatal here, unlike in gr_init_font, because the font is already in use.
	if (!read_font_file(f.get(), file) || !build_tables(fresh, file))
		Error("File %s is not a font file", name);
	// The texture must go before the record is overwritten, or its handle would be lost. The
	// record keeps its address, so callers' font pointers stay good.
	ogl_freebmtexture(&slot.font->ft_parent_bitmap);
	*slot.font = *fresh.font;
	slot.data = std::move(fresh.data);
	slot.chars = std::move(fresh.chars);
	slot.widths = std::move(fresh.widths);
	// Rebuilds the atlas and the glyph bitmaps, which were not taken over from the new parse.
	ogl_init_font(slot.font.get());
}

void gr_remap_color_fonts()
{
	// Colour glyphs were mapped to the game palette when loaded, so they are read and mapped
	// afresh from their files.
	for (open_font &slot : open_fonts)
		if (slot.font && (slot.font->ft_flags & FT_COLOR))
			gr_remap_font(slot);
}

void gr_remap_mono_fonts()
{
	// Only logs: one-colour glyphs get their colour at each draw.
	con_printf(CON_DEBUG, "gr_remap_mono_fonts ()\n");
}

void gr_set_curfont(grs_font *font)
{
	grd_curcanv->cv_font = font;
}

void gr_set_fontcolor(int fg, int bg)
{
	grd_curcanv->cv_font_fg_color = static_cast<int16_t>(fg);
	grd_curcanv->cv_font_bg_color = static_cast<int16_t>(bg);
}

void get_char_width_f(uint8_t c, uint8_t c2, float *width, float *spacing)
{
	// Needs a current font; there is no null check.
	char_width(*current_font(), c, c2, FNTScaleX, *width, *spacing);
}

void get_char_width(uint8_t c, uint8_t c2, int *width, int *spacing)
{
	// Each character is cut to whole pixels, so adding these up can fall short of
	// gr_get_string_size: two spacings of 7.5 sum to 14 here and to 15 there.
	float w, s;
	get_char_width_f(c, c2, &w, &s);
	*width = static_cast<int>(w);
	*spacing = static_cast<int>(s);
}

void gr_get_string_size(const char *s, int *string_width, int *string_height, int *average_width)
{
	const grs_font *f = current_font();
	if (!f) {
		*string_width = *string_height = *average_width = 0;
		return;
	}
	// Null or empty text still has the height of one line.
	float longest = 0, line = 0, height = FNTScaleY * static_cast<float>(f->ft_h);
	if (s)
		for (const auto *p = reinterpret_cast<const uint8_t *>(s); *p; ++p) {
			if (*p == '\n') {
				longest = std::max(longest, line);
				line = 0;
				height += line_step(*f, FNTScaleY);
				continue;
			}
			float w, spacing;
			char_width(*f, p[0], p[1], FNTScaleX, w, spacing);
			line += spacing;
		}
	*string_width = static_cast<int>(std::max(longest, line));
	*string_height = static_cast<int>(height);
	*average_width = f->ft_w;
}

int get_centered_x(const char *s)
{
	const grs_font *f = current_font();
	// With no font there is no width to centre, so the middle of the canvas is returned.
	if (!f)
		return grd_curcanv->cv_bitmap.bm_w / 2;
	return line_start(*f, CENTERED, s, FNTScaleX);
}

int get_font_total_width(const grs_font *font)
{
	const int n = char_count(*font);
	if (!(font->ft_flags & FT_PROPORTIONAL))
		return n * font->ft_w;
	int total = 0;
	for (int i = 0; i < n; ++i) {
		// build_tables refuses negative widths, so a loaded font does not get here.
		if (font->ft_widths[i] < 0)
			Error("heh?\n");
		total += font->ft_widths[i];
	}
	return total;
}

void ogl_font_choose_size(const grs_font *font, int gap, int *rw, int *rh)
{
	const int n = char_count(*font);
	const int total = get_font_total_width(font);
	int best_w = -1, best_h = -1;
	int64_t best_area = -1;
	int tie_ratio = -1;
	// Tries heights 32 to 256 and keeps the smallest area. For 96 glyphs 8 wide and 15 high with
	// gap 1, the candidates 512x32, 256x64, 128x128 and 64x256 all have area 16384, and the tie
	// rule picks the square one.
	for (int h = 32; h <= 256; h *= 2) {
		if (h < font->ft_h)
			continue;
		const int rows = h / (font->ft_h + gap);
		if (rows == 0)
			continue;
		// A first guess that shares the total width evenly among the rows. It ignores the space
		// lost at row ends, so up to four doublings are checked against the real layout.
		int w = pow2ize((total + gap * (n - rows)) / rows);
		bool fits = false;
		for (int tries = 0; tries < 4 && w <= ATLAS_MAX_WIDTH; ++tries, w *= 2)
			if (atlas_fits(*font, gap, w, h)) {
				fits = true;
				break;
			}
		if (!fits)
			continue;
		const int64_t area = int64_t{w} * h;
		const int ratio = w > h ? w / h : h / w;
		// An equal area replaces the best unless an earlier tie winner was no more elongated.
		if (best_area < 0 || area < best_area) {
			best_area = area;
			best_w = w;
			best_h = h;
		} else if (area == best_area && (tie_ratio < 0 || tie_ratio > ratio)) {
			tie_ratio = ratio;
			best_w = w;
			best_h = h;
		}
	}
	if (best_area < 0)
		Error("couldn't fit font?\n");
	*rw = best_w;
	*rh = best_h;
}

void ogl_init_font(grs_font *font)
{
	open_font *slot = slot_of(font);
	if (!slot)
		return;
	int tw, th;
	ogl_font_choose_size(font, ATLAS_GAP, &tw, &th);
	// Lets the function be called again for the same font without leaking its texture.
	if (font->ft_parent_bitmap.gltexture)
		ogl_freebmtexture(&font->ft_parent_bitmap);
	// Everything starts transparent, including the gaps.
	slot->atlas.assign(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th), 255);
	grs_bitmap &atlas = font->ft_parent_bitmap;
	gr_init_bitmap(&atlas, BM_LINEAR, 0, 0, tw, th, tw, slot->atlas.data());
	gr_set_transparent(&atlas, 1);
	const bool color = font->ft_flags & FT_COLOR;
	// One-colour glyphs carry coverage only; the colour comes with each draw.
	atlas.gltexture = ogl_get_free_texture();
	ogl_init_texture(atlas.gltexture, tw, th, color ? OGL_FLAG_ALPHA : OGL_FLAG_ALPHA | OGL_FLAG_NOCOLOR);

	const int n = char_count(*font);
	const int white = color ? 0 : gr_find_closest_color(63, 63, 63);
	slot->bitmaps.assign(static_cast<std::size_t>(n), grs_bitmap{});
	int curx = 0, cury = 0;
	for (int i = 0; i < n; ++i) {
		const int w = glyph_width(*font, i);
		// Such a glyph keeps its zeroed bitmap, and ogl_internal_string takes the width of 0 as
		// nothing to draw.
		if (w < 1 || w > GLYPH_MAX_WIDTH)
			continue;
		// With a gap of 1 this is the same wrap test as in atlas_fits; the two must change
		// together or the chosen size may not hold the glyphs.
		if (curx + w >= tw) {
			curx = 0;
			cury += font->ft_h + ATLAS_GAP;
		}
		if (cury + font->ft_h > th || w >= tw)
			Error("font doesn't really fit (%i/%i)?\n", i, n);
		const uint8_t *g = glyph_data(*font, i);
		uint8_t *dst = slot->atlas.data() + static_cast<std::ptrdiff_t>(cury) * tw + curx;
		for (int r = 0; r < font->ft_h; ++r, dst += tw) {
			if (color) {
				std::memcpy(dst, g + r * w, static_cast<std::size_t>(w));
				// The slider's pieces are drawn edge to edge: their edge columns reach into the gaps.
				if ((i == 100 || i == 101) && curx > 0)
					dst[-1] = dst[0];
				if (i == 99 || i == 101 || i == 102)
					dst[w] = dst[w - 1];
			} else {
				const uint8_t *row = g + r * row_bytes(*font, w);
				for (int col = 0; col < w; ++col)
					dst[col] = row[col >> 3] & (0x80 >> (col & 7)) ? static_cast<uint8_t>(white) : 255;
			}
		}
		// Covers the glyph's own w columns, without the spare edge columns.
		gr_init_sub_bitmap(&slot->bitmaps[static_cast<std::size_t>(i)], &atlas, curx, cury, w, font->ft_h);
		curx += w + ATLAS_GAP;
	}
	// The font points into the slot's vector, which must not be resized while the font is in use.
	font->ft_bitmaps = slot->bitmaps.data();
	// The upload comes last, once every glyph is in the atlas.
	ogl_loadbmtexture_f(&atlas, GameCfg.TexFilt);
}

void ogl_internal_string(int x, int y, const char *s)
{
	if (!grd_curscreen || grd_curscreen->sc_canvas.cv_bitmap.bm_type != BM_OGL)
		Error("carp.\n");
	const grs_font &f = *grd_curcanv->cv_font;
	const int first_fg = grd_curcanv->cv_font_fg_color;
	int fg = first_fg;
	const float step = line_step(f, FNTScaleY);
	const int glyph_h = static_cast<int>(FNTScaleY * static_cast<float>(f.ft_h));
	// Kept as a float so that fractions add up: spacings of 7.5 put glyphs at 0, 7 and 15 instead
	// of 0, 7 and 14.
	float xx = static_cast<float>(line_start(f, x, s, FNTScaleX));
	int yy = y;
	for (const auto *p = reinterpret_cast<const uint8_t *>(s); *p;) {
		const uint8_t c = *p;
		if (c == '\n') {
			yy = static_cast<int>(static_cast<float>(yy) + step);
			xx = static_cast<float>(line_start(f, x, reinterpret_cast<const char *>(p + 1), FNTScaleX));
			++p;
			continue;
		}
		const colour_code code = take_colour_code(p, fg, first_fg);
		if (code == colour_code::end)
			break;
		if (code == colour_code::taken)
			continue;
		if (c == CC_UNDERLINE) {
			// The canvas colour is borrowed for the bar and put back. The bar is one font width
			// long at the place of the next character, and the pen does not move.
			const int saved = grd_curcanv->cv_color;
			gr_setcolor(fg);
			const int ux = static_cast<int>(xx);
			gr_rect(ux, yy + f.ft_baseline + 2, ux + f.ft_w, yy + f.ft_baseline + 3);
			gr_setcolor(saved);
			++p;
			continue;
		}
		float width, spacing;
		char_width(f, c, p[1], FNTScaleX, width, spacing);
		if (in_range(f, c)) {
			grs_bitmap &glyph = f.ft_bitmaps[c - f.ft_minchar];
			// A glyph without a place in the atlas (0 or more than 256 wide) only advances.
			if (glyph.bm_w > 0) {
				const int w = static_cast<int>(FNTScaleX * static_cast<float>(glyph.bm_w));
				if (f.ft_flags & FT_COLOR) {
					// Colour glyphs pass -1 because their colours are in the texture; one-colour
					// glyphs pass the current foreground instead.
					ogl_ubitmapm_cs(static_cast<int>(xx), yy, w, glyph_h, &glyph, -1, F1_0);
				} else {
					if (grd_curcanv->cv_bitmap.bm_type != BM_OGL)
						Error("ogl_internal_string: non-color string to non-ogl dest\n");
					ogl_ubitmapm_cs(static_cast<int>(xx), yy, w, glyph_h, &glyph, fg, F1_0);
				}
			}
		}
		xx += spacing;
		++p;
	}
}

// Memory canvases draw in software, also colour fonts: the OpenGL path would draw them on the
// screen instead.
int gr_ustring(int x, int y, const char *s)
{
	if (!current_font() || !s)
		return 0;
	if (grd_curcanv->cv_bitmap.bm_type == BM_OGL)
		ogl_internal_string(x, y, s);
	else if (grd_curcanv->cv_bitmap.bm_type == BM_LINEAR)
		software_string(x, y, s);
	return 0;
}

int gr_string(int x, int y, const char *s)
{
	if (!current_font() || !s)
		return 0;
	int w, h, aw;
	gr_get_string_size(s, &w, &h, &aw);
	const int cw = grd_curcanv->cv_bitmap.bm_w, ch = grd_curcanv->cv_bitmap.bm_h;
	// A centred x is a marker and not a position, so only the vertical extent can be tested.
	const bool outside = x == CENTERED ? y + h <= 0 || y >= ch : x + w <= 0 || y + h <= 0 || x >= cw || y >= ch;
	if (outside)
		return 0;
	// Text partly outside needs no path of its own: OpenGL draws whole glyphs and the window
	// cuts them, the software path clips every pixel.
	return gr_ustring(x, y, s);
}

int gr_printf(int x, int y, const char *format, ...)
{
	char buffer[1000];
	va_list args;
	va_start(args, format);
	// Longer text is cut to 999 characters and the terminator.
	std::vsnprintf(buffer, sizeof buffer, format, args);
	va_end(args);
	return gr_string(x, y, buffer);
}
