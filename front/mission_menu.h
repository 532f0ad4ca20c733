#pragma once
// The mission menu: a list box of the missions there are, starting on the last one played.

// Lets the player choose a mission in a list box titled message; the callback runs once a
// mission is loaded (its answer 0 keeps the list box open). With fewer than two missions the
// first is loaded at once; returns whether that load succeeded, else 1 (0 without memory).
int select_mission(int anarchy_mode, const char *message, int (*when_selected)());
