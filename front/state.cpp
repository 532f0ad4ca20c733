#include "front/state.h"

// Stand-in until saved games are built.
int state_quick_item = -1;
