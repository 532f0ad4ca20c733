#pragma once
// Special effects: the animated textures of the mine (effect clips). Running them comes with the
// effects work; until then the clips stand still on their first frame.

// Every clip's time left becomes its frame time; once at start-up.
void init_special_effects();
// Advances the clips by the frame time.
void do_special_effects();
// Restarts every clip at a level start.
void reset_special_effects();
// Puts the first frame of every clip that is not critical back into the texture tables.
void restore_effect_bitmap_icons();
