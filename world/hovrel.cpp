#include "world/hovrel.h"

#include "math/fix.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "world/object.h"

void hovrel_do_friction(object *obj)
{
	if (obj->type != OBJ_DEBRIS)
		return;
	vm_vec_scale(obj->mtype.phys_info.velocity, F0_5);
	// A number is drawn and not used: the random sequence depends on it.
	d_rand();
}

void weapon_drag_orientation(object *obj)
{
	if (obj->mtype.phys_info.velocity.y == 0 || obj->movement_type != MT_PHYSICS ||
	    obj->ctype.laser_info.track_goal > 0)
		return;
	vms_vector d;
	vm_vec_copy_scale(d, obj->mtype.phys_info.velocity, FrameTime);
	vm_vec_add2(d, obj->orient.fvec);
	vm_vec_normalize_quick(d);
	vm_vector_2_matrix(obj->orient, d, nullptr, nullptr);
}

// Stand-ins until the side-scrolling mode with gravity is built.

void hovrel_check_for_grounded(object *obj, int segnum, int sidenum)
{
	call_trace("hovrel_check_for_grounded %d %d %d\n", objnum_of(obj), segnum, sidenum);
}

void do_wall_damage() {}
