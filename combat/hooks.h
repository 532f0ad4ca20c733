#pragma once
// Combat's answers to the world: fills world/combat_hooks.h's table with the control steps,
// explosions and guide-bot goals. Once at start-up, before anything runs (install_layer_hooks).
void combat_install_hooks();
