#pragma once
// The powerups a network game replaces as the level starts: those of the second game while it
// plays with the first game's weapons, and those it does not allow.

// A second-game powerup becomes its first-game equivalent while the network game plays with the
// first game's weapons (the id's cap and count in the mine go to 0 first): 1 when replaced or
// removed, 0 otherwise.
int bash_to_first(int objnum);
// A powerup the network game does not allow: its first-game equivalent, else a shield boost.
void bash_to_shield(int objnum, const char *name);
