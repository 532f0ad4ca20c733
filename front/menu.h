#pragma once
// The main menu and the new game's menus.

struct newmenu_item;

// Opens the main menu as a non-modal menu window over its background picture: 0, or -1 when
// its item memory or its window cannot be had.
int DoMenu();
// The main menu's items and the option code of each.
void create_main_menu(newmenu_item *items, int *codes, int *nitems);
// Runs the action of an option code: 1 keeps the menu open, 0 lets it close.
int do_option(int select);
// The notice and version lines under the main menu.
void draw_copyright();

// The chosen mission's start: asks for the level and the difficulty and starts the game; 1 when
// a game was started.
int do_new_game_menu();
// The difficulty menu on the current difficulty: 1 with the choice in Difficulty_level (a new
// one kept in the pilot file), 0 on Esc.
int do_difficulty_menu();

// Fills the menus' entries of front_hooks (game/front_hooks.h); once at start-up.
void menu_install_hooks();
