#pragma once
// The thief. Stand-in until the thief work is built: dropping its store is logged.
struct object;

void drop_stolen_items(object *objp);
