#pragma once
// The mine renderer's settings that the world's drawing reads.

// A model farther than this many times its radius (more for each further step) is drawn as its
// simpler model.
extern int Simple_model_threshhold_scale;
