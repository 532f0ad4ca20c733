#include "combat/effects.h"

// Stand-ins until the effects are built.
void init_special_effects() {}
void do_special_effects() {}
void reset_special_effects() {}
void restore_effect_bitmap_icons() {}
