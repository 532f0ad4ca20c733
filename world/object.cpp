#include "world/object.h"

void reset_objects(int) {}
