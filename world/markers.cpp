/*
 * Marker storage; -1 is spelled out because 0 could be an object.
 */
#include "world/markers.h"

char MarkerMessage[NUM_MARKERS][MARKER_MESSAGE_LEN];
int MarkerObject[NUM_MARKERS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
