#include "view/automap.h"

uint8_t Automap_visited[MAX_SEGMENTS];

// Stand-ins until the markers are built.
int DefiningMarkerMessage = 0;
char Marker_input[40];
int Marker_viewer_num[2] = {-1, -1};
