#include "platform/msgbox.h"

#include <cstdio>

#include "graphics/ogl_video.h"
#include "platform/window.h"

void display_win32_alert(const char *text, int fatal)
{
	if (window *front = window_get_front())
		window_send_logged(front, EVENT_WINDOW_DEACTIVATED);
	if (gr_check_fullscreen())
		gr_toggle_fullscreen();

	std::fprintf(stderr, "%s\n%s\n", fatal ? "Sorry, a critical error has occurred." : "Attention!", text);
	std::fflush(stderr);

	if (window *front = window_get_front())
		window_send_logged(front, EVENT_WINDOW_ACTIVATED);
}

void msgbox_error(const char *text)
{
	display_win32_alert(text, 1);
}

void msgbox_warning(const char *text)
{
	display_win32_alert(text, 0);
}
