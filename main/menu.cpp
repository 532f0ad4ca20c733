#include "main/menu.h"

#include "platform/window.h"

constexpr int MAX_HIDDEN = 15;
static window *hidden_windows[MAX_HIDDEN];
static int num_hidden = 0;

// The main menu comes with the menus; until then there is nothing to open.
int DoMenu()
{
	return 0;
}

int hide_menus()
{
	if (num_hidden)
		return 0;
	for (window *w = window_get_front(); w && num_hidden < MAX_HIDDEN; w = window_get_front()) {
		hidden_windows[num_hidden++] = w;
		window_set_visible(w, 0);
	}
	return 1;
}

void show_menus()
{
	// Front first: the last hidden was the oldest.
	for (int i = 0; i < num_hidden; ++i)
		if (window_exists(hidden_windows[i]))
			window_set_visible(hidden_windows[i], 1);
	num_hidden = 0;
}
