#pragma once
// The five game fonts, each loaded in the largest of its versions (high resolution for 640 by
// 480, low for 320 by 200) that fits the screen, with the text scale that stretches it to the
// screen; and palettes loaded by name, each switching the bitmap archive of the same name.
// A palette change remaps the game's screen while the game window is open, and lets the layers
// above drop what they made in the old palette: both through palette_change_hooks.
#include "graphics/font.h"

enum gamefont_index {
	GFONT_BIG_1 = 0,   // titles
	GFONT_MEDIUM_1,    // menu items
	GFONT_MEDIUM_2,    // the current menu item
	GFONT_MEDIUM_3,    // subtitles and list-box lines
	GFONT_SMALL,
	MAX_FONTS,
};

// The loaded game fonts, each null when not loaded.
extern grs_font *Gamefonts[MAX_FONTS];

constexpr int MAX_FONT_CONF = 10;
struct a_gamefont_conf {
	int x, y;       // the screen size the file is made for
	char name[64];
};
struct a_gamefont {
	int cur;        // the loaded configuration; -1 when the low-resolution file stands in
	int num;
	a_gamefont_conf font[MAX_FONT_CONF];
};
// Each game font's configurations.
extern a_gamefont font_conf[MAX_FONTS];
// Whether the game fonts are set up.
extern int Gamefont_installed;

// Sets the fonts up once: the configurations whose files exist (the high-resolution one unless
// "-lowresfont"), then the fonts for the current screen.
void gamefont_init();
// Loads the fonts for a screen of w x h and sets FNTScaleX and FNTScaleY (unless
// "-gl_fixedfont"); a font whose chosen file does not load takes its low-resolution file. Fatal
// when no configuration fits, or a font loads from neither file. Nothing before gamefont_init.
void gamefont_choose_game_font(int w, int h);
void gamefont_close();

constexpr int PALETTE_NAME_LEN = 13;
// The palette last loaded, and the one whose bitmap archive is in use; both empty at start.
extern char last_palette_loaded[PALETTE_NAME_LEN];
extern char last_palette_loaded_pig[PALETTE_NAME_LEN];

// What a palette change asks of the layers above; start-up fills it (install_layer_hooks). An
// entry not filled counts as no game window, and as nothing made in the old palette.
struct palette_change_hooks_t {
	bool (*game_window_open)();  // the game's screen is remapped to the new palette
	void (*palette_changed)();   // the menus' background picture and the gauges' colour go
};
extern palette_change_hooks_t palette_change_hooks;

// Loads a palette file (null: the one whose bitmap archive is in use). For a level the bitmap
// archive of the same name comes with it. Unless no_change_screen, the screen palette is
// installed too (a running game's screen is remapped to it first). Returns 1.
int load_palette(const char *name, int used_for_level, int no_change_screen);

// Text-screen spacing: n sevenths of the small font's cell width, n fifths of its height, at
// the text scale.
float space_x(int n);
float space_y(int n);
