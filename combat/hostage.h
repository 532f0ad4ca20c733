#pragma once
// Hostages.
struct object;

// stand-in until the hostages are built: draws nothing.
void draw_hostage(object *obj);
