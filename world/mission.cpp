#include "world/mission.h"

// Missions come with the mission work.
void free_mission() {}
