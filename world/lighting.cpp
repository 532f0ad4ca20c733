#include "world/lighting.h"

uint8_t Light_subtracted[MAX_SEGMENTS];

void clear_light_subtracted()
{
	for (int i = 0; i <= Highest_segment_index && i < MAX_SEGMENTS; ++i)
		Light_subtracted[i] = 0;
}
