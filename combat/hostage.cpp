#include "combat/hostage.h"

// stand-in until the hostages are built
void draw_hostage(object *) {}
