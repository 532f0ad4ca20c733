/*
 * Builds a table of usable font files, picks from it by screen size, and switches palettes by
 * name. gamefont_init fills font_conf, hands the chooser and the remapping to the video code as
 * hooks, and makes the first choice itself. Each later choice settles an index for every font and
 * the shared text scale before gamefont_loadfont touches a loaded font. load_palette works from
 * two remembered names, one for the colours and one for the bitmap archive, so either can change
 * without the other.
 */
#include "data/gamefont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/piggy.h"
#include "data/texmerge.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "util/args.h"
#include "util/config.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "util/strutil.h"

grs_font *Gamefonts[MAX_FONTS];
a_gamefont font_conf[MAX_FONTS];
int Gamefont_installed = 0;
char last_palette_loaded[PALETTE_NAME_LEN] = "";
char last_palette_loaded_pig[PALETTE_NAME_LEN] = "";
palette_change_hooks_t palette_change_hooks{};

static const char *const Gamefont_filenames_l[MAX_FONTS] = {"font1-1.fnt", "font2-1.fnt", "font2-2.fnt", "font2-3.fnt", "font3-1.fnt"};
static const char *const Gamefont_filenames_h[MAX_FONTS] = {"font1-1h.fnt", "font2-1h.fnt", "font2-2h.fnt", "font2-3h.fnt", "font3-1h.fnt"};

static void gamefont_unloadfont(int gf)
{
	if (!Gamefonts[gf])
		return;
	font_conf[gf].cur = -1;
	gr_close_font(Gamefonts[gf]);
	Gamefonts[gf] = nullptr;
}

// A configuration index the font does not have counts as a file that is not there. A file that
// is there but does not load gives way to the low-resolution file; fatal when that fails too.
static void gamefont_loadfont(int gf, int fi)
{
	a_gamefont &conf = font_conf[gf];
	const char *tried = nullptr;
	if (fi >= 0 && fi < conf.num && PHYSFSX_exists(conf.font[fi].name, 1)) {
		// The old font goes before the new one is read, so a failed load leaves the slot null and
		// falls through to the low-resolution file.
		gamefont_unloadfont(gf);
		Gamefonts[gf] = gr_init_font(conf.font[fi].name);
		if (Gamefonts[gf]) {
			conf.cur = fi;
			return;
		}
		tried = conf.font[fi].name;
	} else if (Gamefonts[gf]) {
		// With no file to switch to, a font that is already loaded stays, and so does its cur.
		return;
	}
	const char *low = Gamefont_filenames_l[gf];
	// When the file that just failed is the low-resolution one, it is not tried again; the slot is
	// still null and the second Error below reports the single name.
	if (!tried || std::strcmp(tried, low) != 0)
		Gamefonts[gf] = gr_init_font(low);
	conf.cur = -1;
	if (Gamefonts[gf])
		return;
	if (tried && std::strcmp(tried, low) != 0)
		Error("Cannot load game font %s or %s\n", tried, low);
	Error("Cannot load game font %s\n", low);
}

// Adds a file for screen size x by y, or renames the entry that has this size already. A missing
// file and a full table are both passed over silently.
static void addfontconf(int gf, int x, int y, const char *name)
{
	if (!PHYSFSX_exists(name, 1))
		return;
	a_gamefont &conf = font_conf[gf];
	for (int i = 0; i < conf.num; ++i)
		if (conf.font[i].x == x && conf.font[i].y == y) {
			// Taken before the unload, which resets cur to -1 and would hide that this entry was
			// in use.
			const bool loaded = i == conf.cur;
			if (loaded)
				gamefont_unloadfont(gf);
			std::snprintf(conf.font[i].name, sizeof conf.font[i].name, "%s", name);
			if (loaded)
				gamefont_loadfont(gf, i);
			return;
		}
	if (conf.num >= MAX_FONT_CONF)
		return;
	a_gamefont_conf &c = conf.font[conf.num++];
	c.x = x;
	c.y = y;
	std::snprintf(c.name, sizeof c.name, "%s", name);
}

static void remap_fonts()
{
	gr_remap_color_fonts();
	gr_remap_mono_fonts();
}

// "-renderstats": the lines at the left edge of the whole screen, one font line apart.
static void draw_render_stats(const char *const lines[4])
{
	grs_font *font = Gamefonts[GFONT_SMALL];
	if (!font)
		return;
	gr_set_current_canvas(nullptr);
	gr_set_curfont(font);
	gr_set_fontcolor(gr_find_closest_color(510, 510, 510), -1);
	const float line = FNTScaleY * static_cast<float>(font->ft_h + font->ft_h / 5);
	const int x = static_cast<int>(space_x(2));
	for (int i = 0; i < 4; ++i)
		gr_string(x, static_cast<int>(space_y(1) + line * static_cast<float>(i)), lines[i]);
}

void gamefont_init()
{
	if (Gamefont_installed)
		return;
	// Set before the fonts are chosen, because gamefont_choose_game_font returns at once while it
	// is 0.
	Gamefont_installed = 1;
	for (int gf = 0; gf < MAX_FONTS; ++gf) {
		Gamefonts[gf] = nullptr;
		font_conf[gf].num = 0;
		font_conf[gf].cur = -1;
		if (GameArg.GfxHiresFonts)
			addfontconf(gf, 640, 480, Gamefont_filenames_h[gf]);
		addfontconf(gf, 320, 200, Gamefont_filenames_l[gf]);
	}
	// Looks the font up at each call, so the hook follows later reloads.
	font_hooks.small_font = [] { return static_cast<const grs_font *>(Gamefonts[GFONT_SMALL]); };
	gr_video_hooks.choose_game_fonts = gamefont_choose_game_font;
	gr_video_hooks.remap_fonts = remap_fonts;
	screen_hooks.draw_render_stats = draw_render_stats;
	gamefont_choose_game_font(grd_curscreen->sc_w, grd_curscreen->sc_h);
}

void gamefont_choose_game_font(int w, int h)
{
	if (!Gamefont_installed)
		return;
	// The choice and the best width carry over from font to font: a later font takes the same
	// configuration index unless one of its own is larger still. The configuration that made the
	// last choice sets the scale for all: a font without it keeps the size the others chose.
	int close = -1, best = -1;
	int chosen[MAX_FONTS];
	const a_gamefont_conf *scale_from = nullptr;
	for (int gf = 0; gf < MAX_FONTS; ++gf) {
		const a_gamefont &conf = font_conf[gf];
		for (int i = 0; i < conf.num; ++i)
			if (conf.font[i].x <= w && conf.font[i].y <= h && conf.font[i].x > best && conf.font[i].y > best) {
				best = conf.font[i].x;
				close = i;
				scale_from = &conf.font[i];
			}
		// May be -1, or an index past this font's own list; gamefont_loadfont treats both as a
		// missing file.
		chosen[gf] = close;
	}
	if (!scale_from)
		Error("no gamefont found for %ix%i\n", w, h);
	// At 1920 by 1080 with the 640 by 480 files, filtering gives 3.0 and 2.25, so both scales
	// become 2.25; without it the integer quotients 3 and 2 give 2. The configuration fits the
	// screen, so a quotient is at least 1.
	if (!GameArg.GfxFixedFont) {
		if (GameCfg.TexFilt) {
			FNTScaleX = static_cast<float>(w) / static_cast<float>(scale_from->x);
			FNTScaleY = static_cast<float>(h) / static_cast<float>(scale_from->y);
		} else {
			FNTScaleX = static_cast<float>(w / scale_from->x);
			FNTScaleY = static_cast<float>(h / scale_from->y);
		}
		FNTScaleX = FNTScaleY = std::min(FNTScaleX, FNTScaleY);
	}
	for (int gf = 0; gf < MAX_FONTS; ++gf)
		gamefont_loadfont(gf, chosen[gf]);
}

void gamefont_close()
{
	if (!Gamefont_installed)
		return;
	Gamefont_installed = 0;
	for (int gf = 0; gf < MAX_FONTS; ++gf)
		gamefont_unloadfont(gf);
}

// The division by 7 drops its remainder before n multiplies it: a width of 15 gives 2 per unit, so
// space_x(2) is 4 times the scale. Without a small font the spacing is 0.
float space_x(int n)
{
	const grs_font *f = Gamefonts[GFONT_SMALL];
	return f ? static_cast<float>(n * (f->ft_w / 7)) * FNTScaleX : 0.0f;
}

float space_y(int n)
{
	const grs_font *f = Gamefonts[GFONT_SMALL];
	return f ? static_cast<float>(n * (f->ft_h / 5)) * FNTScaleY : 0.0f;
}

int load_palette(const char *name, int used_for_level, int no_change_screen)
{
	if (!name)
		name = last_palette_loaded_pig;
	// The name may be last_palette_loaded_pig itself: compare before anything is copied.
	const bool new_archive = used_for_level && d_stricmp(last_palette_loaded_pig, name) != 0;
	// The archive takes the palette's base name with ".pig" in place of its extension.
	if (new_archive) {
		char base[PATH_MAX_Q], pigname[PATH_MAX_Q + 4];
		removeext(name, base, sizeof base);
		std::snprintf(pigname, sizeof pigname, "%s.pig", base);
		piggy_new_pigfile(pigname);
	}

	if (d_stricmp(last_palette_loaded, name) != 0) {
		uint8_t old_pal[PALETTE_BYTES];
		// The remap below needs the outgoing colours, so they are saved before the new table
		// replaces them.
		std::memcpy(old_pal, gr_palette, sizeof old_pal);
		std::snprintf(last_palette_loaded, sizeof last_palette_loaded, "%s", name);
		gr_use_palette_table(name);
		if (!no_change_screen) {
			grs_bitmap &screen = grd_curscreen->sc_canvas.cv_bitmap;
			if (palette_change_hooks.game_window_open && palette_change_hooks.game_window_open() && screen.bm_data)
				gr_remap_bitmap_good(&screen, old_pal, -1, -1);
			gr_palette_load(gr_palette);
		}
		if (palette_change_hooks.palette_changed)
			palette_change_hooks.palette_changed();
		// Done even with no_change_screen set, since the fonts must match the new table whether or
		// not the screen shows it yet.
		gr_remap_color_fonts();
		gr_remap_mono_fonts();
	}

	// piggy_new_pigfile returns without flushing when that archive is already open, so both caches
	// are emptied here in every case.
	if (new_archive) {
		std::snprintf(last_palette_loaded_pig, sizeof last_palette_loaded_pig, "%s", name);
		texmerge_flush();
		rle_cache_flush();
	}
	return 1;
}
