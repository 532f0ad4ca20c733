#pragma once
// Weapon objects: shots in flight, whose id is a weapon type. For now the robots' muzzle flashes
// that the dynamic light reads; firing comes with the weapon work.
#include <cstdint>

#include "math/vecmat.h"

constexpr int MUZZLE_QUEUE_MAX = 8;

// A muzzle flash: when it flashed on the run-time clock (0 none), where.
struct muzzle_info {
	fix64 create_time;
	int16_t segnum;
	vms_vector pos;
};

// The latest flashes.
extern muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];
