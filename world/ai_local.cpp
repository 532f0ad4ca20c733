/*
 * Defines the AI record of each object slot, zeroed at program start.
 */
#include "world/ai_local.h"

ai_local Ai_local_info[MAX_OBJECTS];
int Ai_last_missile_camera = -1;
