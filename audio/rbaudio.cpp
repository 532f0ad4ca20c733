#include "audio/rbaudio.h"

// No CD track plays until CD audio is built.
void RBACheckFinishedHook() {}
