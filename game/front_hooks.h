#pragma once
// What the game flow asks of the front end: the pilot file, which keeps the highest level the
// pilot reached in each mission, and the saved games. The front end fills front_hooks at
// start-up (playsave_install_hooks, state_install_hooks, menu_install_hooks); an entry it has not filled is skipped,
// so the game runs without a front end.

struct front_hooks_t {
	// Reads the current pilot's file again: 0 read, 2 the pilot has none, -1 refused.
	int (*read_player_file)();
	// Writes the current pilot's settings to its files: 0, or -1.
	int (*write_player_file)();
	// Raises the pilot's highest level of the current mission to level and writes the pilot
	// file: 0, or the read's or the write's failure.
	int (*set_highest_level)(int level);
	// A new game starts with no quick-save slot.
	void (*forget_quick_save)();
	// The in-game keys' saved games: a save (blind: into the quick-save slot without asking),
	// and a restore with the slot menu; 1 done, 0 not.
	int (*state_save_all)(int secret_save, const char *filename_override, int blind_save);
	int (*state_restore_all)(int in_game, int secret_restore, const char *filename_override);
	// The options menu over the game.
	void (*do_options_menu)();
};
extern front_hooks_t front_hooks;
