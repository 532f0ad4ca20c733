#include "platform/msgbox.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "graphics/ogl_video.h"
#include "platform/window.h"
#include "util/error.h"

extern char **environ;

static bool dialog_wanted()
{
	const char *display = std::getenv("DISPLAY");
	const char *off = std::getenv("QUELVOR_NO_DIALOG");
	return display && *display && !(off && *off);
}

// A box of the X display's own, waited for: it needs nothing of our window, which may be what failed.
static void xmessage_dialog(const char *caption, const char *text, int)
{
	if (!dialog_wanted())
		return;
	char *argv[] = {const_cast<char *>("xmessage"), const_cast<char *>("-center"), const_cast<char *>("-title"),
	                const_cast<char *>(caption), const_cast<char *>(text), nullptr};
	pid_t pid;
	if (posix_spawnp(&pid, "xmessage", nullptr, nullptr, argv, environ) != 0)
		return;
	int status;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
}

static msgbox_dialog_func dialog = xmessage_dialog;

void msgbox_set_dialog(msgbox_dialog_func func)
{
	dialog = func ? func : xmessage_dialog;
}

void display_win32_alert(const char *text, int fatal)
{
	const char *caption = fatal ? "Sorry, a critical error has occurred." : "Attention!";
	// First, so the text is out even when leaving the screen fails.
	std::fprintf(stderr, "%s\n%s\n", caption, text);
	std::fflush(stderr);

	if (window *front = window_get_front())
		window_send_logged(front, EVENT_WINDOW_DEACTIVATED);
	if (gl_initialized && gr_check_fullscreen())
		gr_toggle_fullscreen();
	// A grabbed keyboard and mouse would leave the box unanswerable.
	if (SDL_WasInit(SDL_INIT_VIDEO))
		SDL_WM_GrabInput(SDL_GRAB_OFF);

	dialog(caption, text, fatal);

	if (window *front = window_get_front())
		window_send_logged(front, EVENT_WINDOW_ACTIVATED);
}

void msgbox_error(const char *text)
{
	display_win32_alert(text, 1);
}

void msgbox_warning(const char *text)
{
	warn_printf(text);
	display_win32_alert(text, 0);
}
