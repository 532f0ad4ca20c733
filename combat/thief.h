#pragma once
// The thief. Least form until the thief work is built: dropping its store is logged.
struct object;

void drop_stolen_items(object *objp);
