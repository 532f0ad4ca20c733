#include "front/state.h"

// Least form until saved games are built.
int state_quick_item = -1;
