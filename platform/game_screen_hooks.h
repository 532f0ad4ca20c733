#pragma once
// What the windows that take the screen from the game (movies, menus, list boxes, the console)
// ask of it: the screen mode they are drawn in, and the game's pending input dropped when they
// come in front. The game's screen is above them: start-up fills game_screen_hooks
// (install_layer_hooks); an entry not filled does nothing.
struct game_screen_hooks_t {
	void (*set_screen_mode)(int mode);  // 0 menus, 1 the game, 3 movies
	void (*forget_screen_mode)();        // the next set_screen_mode sets its video mode again
	void (*flush_inputs)();              // the devices' queued input and the game's controls
};
extern game_screen_hooks_t game_screen_hooks;
