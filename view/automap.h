#pragma once
// The automap. For now the segments it may show: the renderer marks each segment it draws.
#include <cstdint>

#include "world/markers.h"
#include "world/segment.h"

// Per segment: 1 once the segment has been drawn in a view.
extern uint8_t Automap_visited[MAX_SEGMENTS];

// Stand-ins until the markers are built: the marker text being typed and the marker each cockpit
// window shows (-1 none).
extern int DefiningMarkerMessage;
extern char Marker_input[40];
extern int Marker_viewer_num[2];

// Refused until the automap and the markers are built: the automap window (1 when it opened),
// the start of a marker's text, and a key of that text (1 when it was taken).
int do_automap(int key_code);
void InitMarkerInput();
int MarkerInputMessage(int key);
