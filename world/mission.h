#pragma once
// The current mission.

void free_mission();
