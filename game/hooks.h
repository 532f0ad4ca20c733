#pragma once
// The game's entries in the hook tables of the layers below it.

// Fills them; start-up calls it before anything runs.
void game_install_hooks();
