#pragma once
// The guide-bot. Stand-ins until the guide-bot work is built: its goal's renewal and its marker
// are logged. Its number, messages and reached goals are the AI's (combat/ai.h).
struct object;

// A key was picked up: the guide-bot's goal is looked for again.
void invalidate_escort_goal();
// Marker 10 at the dead guide-bot (stand-in until the automap markers are built).
void DropBuddyMarker(object *objp);
