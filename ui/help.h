#pragma once
// The help screens of the game window: the game's keys, a network game's keys and the demo
// playback's keys, each a tiny menu of text lines over the game.
struct newmenu;

// Each opens its menu window and returns it; null when its lines or its window cannot be had.
// The lines are freed when the menu closes.
newmenu *show_help();
newmenu *show_netgame_help();
newmenu *show_newdemo_help();
