#include "view/automap.h"

#include "util/hudmsg.h"

uint8_t Automap_visited[MAX_SEGMENTS];

// Stand-ins until the markers are built.
int DefiningMarkerMessage = 0;
char Marker_input[40];
int Marker_viewer_num[2] = {-1, -1};

int do_automap(int)
{
	HUD_init_message(HUD_MSG_GENERAL, "The automap is not available.");
	return 0;
}

void InitMarkerInput()
{
	HUD_init_message(HUD_MSG_GENERAL, "Markers are not available.");
}

// No marker text is ever being typed: the key is not taken.
int MarkerInputMessage(int)
{
	DefiningMarkerMessage = 0;
	return 0;
}
