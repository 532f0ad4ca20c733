#include "combat/ai.h"

ai_local Ai_local_info[MAX_OBJECTS];
int Ai_last_missile_camera = -1;

void make_random_vector(vms_vector &vec)
{
	vec.x = (d_rand() - 16384) | 1;
	vec.y = d_rand() - 16384;
	vec.z = d_rand() - 16384;
	vm_vec_normalize(vec);
}

void init_ai_for_ship() {}
