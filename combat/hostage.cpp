#include "combat/hostage.h"

// least form until the hostages are built
void draw_hostage(object *) {}
