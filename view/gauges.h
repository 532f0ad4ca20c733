#pragma once
// The cockpit gauges.

// The palette index nearest to (0, 31, 0), looked up on first use; -1 until then and after
// every palette change.
extern int Color_0_31_0;
