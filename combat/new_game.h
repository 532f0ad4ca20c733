#pragma once
// What the combat rules reset when a new game begins and when a level starts.

// No earthquake under way.
void combat_new_game();
// The robots' shared state and each robot's AI for the objects of the level, no mega-missile
// shaking, no robot morphing, the thief's bag as a level starts.
void combat_new_level();
