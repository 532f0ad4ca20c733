#pragma once
// What the game asks of the pilot files, which the front end keeps (front/playsave.h): start-up
// fills pilot_hooks (install_layer_hooks); an entry not filled does nothing.
struct pilot_hooks_t {
	int (*write_player_file)();  // the current pilot's settings to its files: 0, or -1
};
extern pilot_hooks_t pilot_hooks;
