#pragma once
// A spatial index of the mine for point searches that start from no segment: a grid of cells
// over the mine, each listing the segments whose box, grown by a margin, meets it. Segments whose
// inside cannot be bounded by their box (a side facing away from the centre) are tried for every
// point. It gives the answer of the scan over every segment: the lowest-numbered segment whose
// centre mask is clear, or -1.
#include "math/vecmat.h"

// Made from the mine as it stands; the mine's load makes it.
void segment_grid_build();
// The mine's shape changed: the grid is made again at the next search.
void segment_grid_forget();
// The lowest-numbered segment holding `p`, or -1; -2 when the grid cannot answer (the point
// outside the grid, or a mine whose coordinates the face tests cannot span), for the scan to.
int segment_grid_find(const vms_vector &p);
