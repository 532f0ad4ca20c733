#pragma once
// Reactor types: the model and the guns of each kind of reactor.
#include <physfs.h>

#include <cstdint>

#include "math/vecmat.h"

constexpr int MAX_REACTORS = 7;
constexpr int MAX_CONTROLCEN_GUNS = 8;

struct reactor {
	int32_t model_num;
	int32_t n_guns;  // 0 to MAX_CONTROLCEN_GUNS
	vms_vector gun_points[MAX_CONTROLCEN_GUNS];  // model space
	vms_vector gun_dirs[MAX_CONTROLCEN_GUNS];
};

// The reactor types and how many are in use.
extern reactor Reactors[MAX_REACTORS];
extern int Num_reactors;

// Reads n records. A gun count outside 0 to 8 is kept within it, so that no user indexes past
// the gun slots. Returns n; a short read is fatal.
int reactor_read_n(reactor *r, int n, PHYSFS_File *fp);
