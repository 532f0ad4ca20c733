#include "combat/ai.h"

#include "util/console.h"

ai_local Ai_local_info[MAX_OBJECTS];
int Ai_last_missile_camera = -1;

void make_random_vector(vms_vector &vec)
{
	vec.x = (d_rand() - 16384) | 1;
	vec.y = d_rand() - 16384;
	vec.z = d_rand() - 16384;
	vm_vec_normalize(vec);
}

void do_ai_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_ai_frame %d\n", objnum_of(obj));
}

void init_ai_for_ship() {}

void ai_do_cloak_stuff()
{
	con_printf(CON_DEBUG, "ai_do_cloak_stuff\n");
}
