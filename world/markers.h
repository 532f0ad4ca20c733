#pragma once
// The markers a player drops: each marker's object and the text shown when a ship touches it.
// Placing and drawing them come with the automap's markers.

constexpr int NUM_MARKERS = 16;
constexpr int MARKER_MESSAGE_LEN = 40;
extern char MarkerMessage[NUM_MARKERS][MARKER_MESSAGE_LEN];
// Each marker's object, -1 none.
extern int MarkerObject[NUM_MARKERS];
