#pragma once
// Hostages.
struct object;

// least form until the hostages are built: draws nothing.
void draw_hostage(object *obj);
