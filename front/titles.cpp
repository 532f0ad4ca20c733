/*
 * Runs the start-up sequence of movies and stills, and the closing picture, one full-screen window
 * at a time. show_title_screen loads a picture, hands it to a window and pumps events until that
 * window is gone, while title_handler decides when to close and then frees the picture. Callers
 * choose pictures by testing which files exist, so absent data leads to a fallback or to nothing
 * shown. Whether the title song has been started travels through show_titles as a local flag.
 */
#include "front/titles.h"

#include <cstdio>
#include <cstdlib>

#include "audio/songs.h"
#include "graphics/bitblt.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "movie/movie.h"
#include "movie/subtitles.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"

int intro_played = 0;

namespace {

// The publisher's opening movie and its stills, and the fallback logo pictures.
constexpr const char *PUBLISHER_MOVIE = "pubintro.mve";
constexpr const char *PUBLISHER_STILL = "pubst%d%s.pcx";
constexpr const char *PUBLISHER_LOGO = "publogo%s.pcx";
constexpr const char *PUBLISHER_FALLBACK_LOGO = "pubalt.pcx";
constexpr const char *DEVELOPER_FALLBACK_LOGO = "devalt.pcx";

// State of one picture on screen. Once the window exists, its handler owns this block and the
// bitmap data in it.
struct title_screen {
	grs_bitmap title_bm;
	// A deadline on the timer_query clock, not a duration.
	fix64 timer;
	int allow_keys;
};

int title_handler(window *wind, const event_record *event, void *data)
{
	auto *ts = static_cast<title_screen *>(data);
	switch (event->type) {
	case EVENT_MOUSE_BUTTON_DOWN:
		if (event_mouse_get_button(event) != MBTN_LEFT)
			return 0;
		if (ts->allow_keys)
			window_close(wind);
		return 1;
	case EVENT_KEY_COMMAND:
		// The default handler goes first, so a key it takes for itself does not also dismiss the
		// picture.
		if (!call_default_handler(*event) && ts->allow_keys)
			window_close(wind);
		return 1;
	case EVENT_IDLE:
		timer_delay2(50);
		if (timer_query() > ts->timer)
			window_close(wind);
		return 0;
	case EVENT_WINDOW_DRAW:
		gr_set_current_canvas(nullptr);
		show_fullscr(&ts->title_bm);
		return 1;
	case EVENT_WINDOW_CLOSE:
		// Both ways of closing above end here, so ts must not be touched after window_close.
		gr_free_bitmap_data(&ts->title_bm);
		std::free(ts);
		return 0;
	default:
		return 0;
	}
}

// Pictures with a "b" variant use it on screens of 640 x 480 and more with high-resolution
// graphics allowed.
bool hires_pictures()
{
	return SWIDTH >= 640 && SHEIGHT >= 480 && GameArg.GfxHiresGraphics;
}

bool exists(const char *name)
{
	return PHYSFSX_exists(name, 1);
}

void play_title_song(bool &song_playing)
{
	con_printf(CON_DEBUG, "\nPlaying title song...");
	songs_play_song(SONG_TITLE, 1);
	song_playing = true;
}

// Pictures numbered from 1, shown while the next number exists.
void show_numbered(const char *format)
{
	for (int i = 1;; ++i) {
		char name[32];
		// With high-resolution pictures "oem%d%s.pcx" gives oem1b.pcx, then oem2b.pcx; a gap in
		// the numbering ends the run.
		std::snprintf(name, sizeof name, format, i, hires_pictures() ? "b" : "");
		if (!exists(name))
			return;
		show_title_screen(name, 1, 0);
	}
}

// The first of the names that exists, archive-only.
void show_first_of(std::initializer_list<const char *> names)
{
	for (const char *name : names)
		if (exists(name)) {
			show_title_screen(name, 1, 1);
			return;
		}
}

} // namespace

void show_title_screen(const char *filename, int allow_keys, int archive_only)
{
	auto *ts = static_cast<title_screen *>(std::calloc(1, sizeof(title_screen)));
	if (!ts)
		return;
	char name[PATH_MAX_Q + 1];
	std::snprintf(name, sizeof name, "%s%s", archive_only ? "\x01" : "", filename);
	gr_init_bitmap_data(&ts->title_bm);
	if (int pcx_error = pcx_read_bitmap(name, &ts->title_bm, BM_LINEAR, gr_palette); pcx_error != PCX_ERROR_NONE) {
		// The code below still uses ts, so this path relies on Error not returning.
		std::free(ts);
		Error("Error loading briefing screen <%s>, PCX load error: %s (%i)\n", filename, pcx_errormsg(pcx_error), pcx_error);
	}
	// Taken after the picture is loaded, so a slow read does not shorten its second on screen.
	ts->timer = timer_query() + F1_0;
	ts->allow_keys = allow_keys;
	gr_palette_load(gr_palette);

	window *wind = window_create(&grd_curscreen->sc_canvas, 0, 0, SWIDTH, SHEIGHT, title_handler, ts);
	if (!wind) {
		// Without a window no close event will come, so the picture and its state are released
		// here.
		gr_free_bitmap_data(&ts->title_bm);
		std::free(ts);
		return;
	}
	// The window closes inside event_process, so the loop asks through a reference instead of the
	// pointer.
	const window_ref ref = window_get_ref(wind);
	while (window_exists(ref))
		event_process();
}

void show_titles()
{
	const char *b = hires_pictures() ? "b" : "";
	char name[32];

	if (!PlayMovie(PUBLISHER_MOVIE, 0))
		show_numbered(PUBLISHER_STILL);

	bool song_playing = false;
	init_subtitles("intro.tex");
	const int intro = PlayMovie("intro.mve", 0);
	close_subtitles();
	if (intro) {
		intro_played = 1;
	} else if (!PlayMovie("titles.mve", 0)) {
		play_title_song(song_playing);
		con_printf(CON_DEBUG, "\nShowing logo screens...");
		char plain[32];
		std::snprintf(name, sizeof name, PUBLISHER_LOGO, b);
		std::snprintf(plain, sizeof plain, PUBLISHER_LOGO, "");
		// In high resolution the order is publogob.pcx, publogo.pcx, pubalt.pcx; in low resolution
		// the first two are the same name.
		show_first_of({name, plain, PUBLISHER_FALLBACK_LOGO});
		show_first_of({hires_pictures() ? "logob.pcx" : "logo.pcx", "logo.pcx", DEVELOPER_FALLBACK_LOGO});
	}

	bool oem_played = false;
	if (exists("oem.mve")) {
		if (PlayMovie("oem.mve", 0)) {
			play_title_song(song_playing);
			oem_played = true;
		} else {
			// Clearing the flag makes the title song start again after the numbered pictures
			// below.
			song_playing = false;
		}
	}
	if (!oem_played) {
		show_numbered("oem%d%s.pcx");
		// The song is still unstarted here when, for example, the intro movie played and there is
		// no oem.mve.
		if (!song_playing)
			play_title_song(song_playing);
	}

	con_printf(CON_DEBUG, "\nShowing logo screen...");
	show_first_of({hires_pictures() ? "quelvorb.pcx" : "quelvor.pcx"});
}

void show_order_form()
{
	// A key pressed earlier would otherwise close the picture at once.
	key_flush();
	const bool hires = hires_pictures();
	const char *order = hires ? "orderq2b.pcx" : "orderq2.pcx";
	const char *other = hires ? "orderq2.pcx" : "orderq2b.pcx";
	for (const char *name : {hires ? "ordrq2ob.pcx" : "ordrq2o.pcx", order, other, hires ? "warningb.pcx" : "warning.pcx"})
		if (exists(name)) {
			show_title_screen(name, 1, 0);
			return;
		}
}
