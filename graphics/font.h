#pragma once
// Bitmap fonts: one-colour fonts (a bit per pixel, drawn in the canvas's font colour) and colour
// fonts (palette indices, 255 see-through). Each loaded font is packed into one picture, the
// glyph atlas, from which the screen draws every character as a textured quad scaled by
// FNTScaleX and FNTScaleY; memory canvases get the glyphs in software, unscaled.
//
// Strings carry control bytes: 1 or 2 and a colour byte set the foreground colour (when
// gr_message_color_level is at least the code), 3 underlines the next character, 4 to 6 bring
// back the foreground colour the call started with (when the level is at least code - 3), 10
// starts a new line. An x of 0x8000 centres each line on the current canvas.
#include <cstdint>

#include "graphics/gr.h"
#include "util/error.h"

enum font_flags : int16_t {
	FT_COLOR = 1,
	FT_PROPORTIONAL = 2,
	FT_KERNED = 4,
};

struct grs_font {
	int16_t ft_w;          // cell width: every glyph's in a fixed-width font; spaces, underlines
	int16_t ft_h;          // height of every glyph
	int16_t ft_flags;      // font_flags
	int16_t ft_baseline;   // row of the base line, from the top
	uint8_t ft_minchar, ft_maxchar;
	int16_t ft_bytewidth;  // as the file says; not used
	uint8_t *ft_data;      // the first glyph
	uint8_t **ft_chars;    // each character's glyph (proportional fonts), else null
	int16_t *ft_widths;    // each character's width (proportional fonts), else null
	uint8_t *ft_kerndata;  // triples {first, second, spacing}, ended by a first byte of 255; or null
	grs_bitmap *ft_bitmaps;       // each character's view of the atlas; w = 0 for one without a place
	grs_bitmap ft_parent_bitmap;  // the atlas
};

constexpr int MAX_OPEN_FONTS = 50;

// The scale every text is drawn and measured with; the game fonts set it from the screen size.
extern float FNTScaleX, FNTScaleY;
// Gates the colour control codes; 1.
extern int gr_message_color_level;

// What fonts need from higher layers; each may be null.
struct font_hooks_t {
	// The small font, whose height sets the gap between lines (a fifth of it); may return null,
	// and the current font stands in.
	const grs_font *(*small_font)();
	// Told of every font gr_close_font frees, by whoever keeps canvases beyond the screen's and
	// the current one (the window stack), so that none of them goes on naming it.
	void (*font_closed)(const grs_font *font);
};
extern font_hooks_t font_hooks;

// Loads a font file, makes it the current canvas's font with colours 0 and builds its atlas.
// Returns null, after a log line, when the file cannot be opened, is not a font file (wrong
// magic, or sizes, offsets and tables that do not fit the file) or all table slots are taken.
grs_font *gr_init_font(const char *fontfile);
// Frees the font; no canvas names it afterwards (the screen's, the current one and those of
// font_hooks.font_closed). A font not loaded by gr_init_font (or null) is left alone.
void gr_close_font(grs_font *font);
// Reloads every colour font from its file against the current game palette and rebuilds its
// atlas; fatal when a file has gone or is no longer a font.
void gr_remap_color_fonts();
void gr_remap_mono_fonts();
void gr_set_curfont(grs_font *font);
// bg -1 draws no background.
void gr_set_fontcolor(int fg, int bg);

// Draw with the current font (nothing without one).
int gr_string(int x, int y, const char *s);
int gr_ustring(int x, int y, const char *s);
// Formats into a 1000-byte buffer (a longer text is cut), then gr_string.
int gr_printf(int x, int y, const char *format, ...) Q_PRINTF(3, 4);

void gr_get_string_size(const char *s, int *string_width, int *string_height, int *average_width);
void get_char_width(uint8_t c, uint8_t c2, int *width, int *spacing);
void get_char_width_f(uint8_t c, uint8_t c2, float *width, float *spacing);
int get_centered_x(const char *s);
int get_font_total_width(const grs_font *font);

// Packs the glyphs into the atlas, gives each placed character its view of it, and uploads it
// (once there is a window; else at its first use).
void ogl_init_font(grs_font *font);
// Draws text on the screen as textured quads at the text scale; fatal when the screen is not an
// OpenGL canvas, or when a one-colour font is asked to draw on another canvas.
void ogl_internal_string(int x, int y, const char *s);
// The atlas size for a font: the smallest area from heights 32 to 256; fatal when none fits.
void ogl_font_choose_size(const grs_font *font, int gap, int *rw, int *rh);
