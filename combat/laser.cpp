#include "combat/laser.h"

muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];
