#pragma once
// The guide-bot. Least forms until the guide-bot work is built: its messages and goals are
// logged; its number is kept.
struct object;

// The guide-bot's object number (0 none).
extern int Buddy_objnum;

// A guide-bot message.
void buddy_message(const char *format, ...);
// A key was picked up: the guide-bot's goal is looked for again.
void invalidate_escort_goal();
// The local player picked up the object: whether it was the guide-bot's goal.
void detect_escort_goal_accomplished(int index);
// Marker 10 at the dead guide-bot (least form until the automap markers are built).
void DropBuddyMarker(object *objp);
