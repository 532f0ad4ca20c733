#pragma once
// What the view resets when a level starts.

// No HUD message, nothing of the mine seen on the map.
void view_new_level();
