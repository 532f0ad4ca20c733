/*
 * Sets a robot's joint angles from an animation state and turns them into gun positions:
 * set_robot_state writes anim_angles and calc_gun_point reads them at every call, so a new state
 * moves the guns at the next call.
 */
#include "world/robot_pose.h"

#include "data/polyobj.h"
#include "data/robot.h"
#include "world/object.h"

void calc_gun_point(vms_vector *gun_point, const object *obj, int gun_num)
{
	const robot_info &r = Robot_info[obj->id < MAX_ROBOT_TYPES ? obj->id : 0];
	if (gun_num < 0 || gun_num >= r.n_guns)
		gun_num = 0;
	vms_vector pnt = r.gun_points[gun_num];
	int mn = r.gun_submodels[gun_num];
	if (r.model_num >= 0 && r.model_num < N_polygon_models) {
		const polymodel &pm = Polygon_models[r.model_num];
		// The model's sub-object tree was checked when it was read; the count keeps a model
		// that was not from a walk without end.
		for (int steps = 0; mn != 0 && mn < pm.n_models && steps < MAX_SUBMODELS; ++steps) {
			// The transposed matrix turns the point from the submodel's frame to its parent's,
			// where the offset applies, so the turn comes before the add.
			vms_matrix m;
			vm_angles_2_matrix(m, obj->rtype.pobj_info.anim_angles[mn]);
			vm_transpose_matrix(m);
			vms_vector turned;
			vm_vec_rotate(turned, pnt, m);
			vm_vec_add(pnt, turned, pm.submodel_offsets[mn]);
			mn = pm.submodel_parents[mn];
		}
	}
	vms_matrix m;
	vm_copy_transpose_matrix(m, obj->orient);
	vm_vec_rotate(*gun_point, pnt, m);
	vm_vec_add2(*gun_point, obj->pos);
}

void set_robot_state(object *obj, int state)
{
	const int type = obj->id;
	if (type >= MAX_ROBOT_TYPES || Robot_info[type].n_guns < 0)
		return;
	// With two guns, lists 0, 1 and 2 are read. Joints in none of them keep their angles.
	for (int g = 0; g <= Robot_info[type].n_guns; ++g) {
		jointpos *jl;
		const int n = robot_get_anim_state(&jl, type, g, state);
		for (int j = 0; j < n; ++j)
			if (jl[j].jointnum >= 0 && jl[j].jointnum < MAX_SUBMODELS)
				obj->rtype.pobj_info.anim_angles[jl[j].jointnum] = jl[j].angles;
	}
}
