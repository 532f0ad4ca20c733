#pragma once
// The level's ambient sounds: each side with an animated texture whose effect has a sound hums
// from the side's centre for as long as the level lasts.

// Clears the level's sounds and links one to every animated side that has a sound; a wall seen
// from both segments with the same overlay gets one.
void set_sound_sources();
