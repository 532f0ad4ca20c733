#pragma once
// The game's answers to the world: fills world/game_hooks.h's table with the game flow's calls.
// Once at start-up, before anything runs (install_layer_hooks).
void game_install_hooks();
