/*
 * Grows a polygon model into shape point by point and draws it meanwhile. morph_start claims a
 * slot of morph_objects, saves the object's control, movement and physics and sends the points of
 * sub-model 0 off. do_morph_frame moves them by FrameTime, starts the children of a sub-model that
 * completes, and hands the saved state back when none is growing. draw_morph_object reads the same
 * record, so moving and drawing share one point numbering, the model's own.
 */
#include "combat/morph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "graphics/interp.h"
#include "platform/game_clock.h"
#include "world/demo_hooks.h"
#include "world/lighting.h"

morph_data morph_objects[MAX_MORPH_OBJECTS];
const vms_vector morph_rotvel = {16384, 8192, 4096};

namespace {

// The points of a sub-model with the index of the first; 0 points when the stream starts
// with none or they would pass the record or the interpreter's buffer.
struct submodel_points {
	int first = 0;
	int count = 0;
	vms_vector v[MAX_POLYGON_VECS];
};

// False when the points do not fit; pts is filled in either case, so a caller that ignores the
// result has to limit count itself, as find_min_max does.
bool read_points(const polymodel *pm, int submodel, submodel_points &pts)
{
	int first = 0;
	const int n = polymodel_submodel_points(*pm, submodel, first, pts.v, MAX_POLYGON_VECS);
	pts.first = first;
	pts.count = n;
	return first + n <= std::min(MAX_VECS, MAX_POLYGON_VECS);
}

// Every sub-model's points fit the record and the interpreter's buffer.
bool model_fits(const polymodel *pm)
{
	if (!pm->model_data || pm->n_models < 1 || pm->n_models > MAX_SUBMODELS)
		return false;
	static submodel_points pts;
	for (int m = 0; m < pm->n_models; ++m)
		if (!read_points(pm, m, pts))
			return false;
	return true;
}

const polymodel *model_of(const object *obj)
{
	const int n = obj->rtype.pobj_info.model_num;
	return n >= 0 && n < N_polygon_models ? &Polygon_models[n] : nullptr;
}

// A robot that dies while morphing needs no clean-up: its record counts as free once the object is
// gone or another object, with another signature, has taken its place.
bool slot_free(const morph_data &md)
{
	return !md.obj || md.obj->type == OBJ_NONE || md.obj->signature != md.obj_signature;
}

void draw_model(const polymodel *pm, int submodel, const vms_angles *anim_angles, const g3_lrgb &light,
                morph_data *md)
{
	int sort_list[MAX_SUBMODELS];
	int sort_n = 1;
	sort_list[0] = submodel;
	// Children facing the viewer are drawn first, the ones facing away after the parent.
	for (int mn = 0; mn < pm->n_models; ++mn)
		if (mn != submodel && md->submodel_active[mn] != MORPH_NOT_STARTED && pm->submodel_parents[mn] == submodel) {
			// With children 1 and 3 facing the viewer and 2 facing away, the list for parent 0
			// grows from 0 to 1 0, then 1 0 2, then 3 1 0 2, and is drawn in that order.
			if (g3_check_normal_facing(pm->submodel_pnts[mn], pm->submodel_norms[mn])) {
				std::memmove(sort_list + 1, sort_list, sizeof(int) * static_cast<std::size_t>(sort_n));
				sort_list[0] = mn;
			} else {
				sort_list[sort_n] = mn;
			}
			++sort_n;
		}

	for (int i = 0; i < sort_n; ++i) {
		const int mn = sort_list[i];
		if (mn == submodel) {
			const std::span<grs_bitmap *const> textures = page_in_model_textures(*pm, nullptr);
			const int start = md->submodel_startpoints[submodel];
			g3_draw_morphing_model(pm->model_data + pm->submodel_ptrs[submodel], textures,
			                       std::span<const vms_angles>(anim_angles, MAX_SUBMODELS), light,
			                       std::span<const vms_vector>(md->vecs + start, static_cast<std::size_t>(MAX_VECS - start)));
		} else {
			g3_start_instance_angles(pm->submodel_offsets[mn], &anim_angles[mn]);
			draw_model(pm, mn, anim_angles, light, md);
			g3_done_instance();
		}
	}
}

} // namespace

void find_min_max(const polymodel *pm, int submodel, vms_vector &minv, vms_vector &maxv)
{
	static submodel_points pts;
	read_points(pm, submodel, pts);
	minv = maxv = {0, 0, 0};
	const int n = std::min(pts.count, MAX_POLYGON_VECS);
	for (int i = 0; i < n; ++i) {
		const vms_vector &v = pts.v[i];
		if (i == 0) {
			minv = maxv = v;
			continue;
		}
		minv = {std::min(minv.x, v.x), std::min(minv.y, v.y), std::min(minv.z, v.z)};
		maxv = {std::max(maxv.x, v.x), std::max(maxv.y, v.y), std::max(maxv.z, v.z)};
	}
}

void init_points(const polymodel *pm, const vms_vector *box_size, int submodel, morph_data *md)
{
	static submodel_points pts;
	md->n_morphing_points[submodel] = 0;
	if (!read_points(pm, submodel, pts)) {
		md->submodel_startpoints[submodel] = 0;
		return;
	}
	md->submodel_startpoints[submodel] = pts.first;
	for (int i = 0; i < pts.count; ++i) {
		const vms_vector &v = pts.v[i];
		const int at = pts.first + i;
		fix k = 0;
		// Without a box k stays 0 and the points start at the origin. With a box wall at 2.0, a
		// point at x 4.0 and 0 on y and z gets k 0.5, starts at 2.0 and needs about 2.0 / 3.0 of a
		// second; a point at x 1.0 gets k 2.0 and moves inwards instead.
		if (box_size) {
			// The largest scale that puts the point inside the box, over the axes where the
			// quotient stays within range.
			fix best = 0x7fffffff;
			const fix comps[3][2] = {{v.x, box_size->x}, {v.y, box_size->y}, {v.z, box_size->z}};
			// The test compares whole units of the box with half the raw coordinate, which leaves
			// out quotients of 32768 or more that a fix cannot hold.
			for (const auto &c : comps)
				if (c[0] != 0 && f2i(c[1]) < std::abs(c[0]) / 2) {
					const fix t = fixdiv(c[1], std::abs(c[0]));
					best = std::min(best, t);
				}
			k = best == 0x7fffffff ? 0 : best;
		}
		vm_vec_copy_scale(md->vecs[at], v, k);
		const fix dist = vm_vec_normalized_dir_quick(md->deltas[at], v, md->vecs[at]);
		md->times[at] = fixdiv(dist, morph_rate);
		// A point that starts in place, or so near that its time rounds to 0, is not counted, or
		// the sub-model would wait for it and never complete.
		if (md->times[at] != 0)
			++md->n_morphing_points[submodel];
		else
			md->deltas[at] = {0, 0, 0};
		vm_vec_scale(md->deltas[at], morph_rate);
	}
}

void update_points(const polymodel *pm, int submodel, morph_data *md)
{
	static submodel_points pts;
	if (!read_points(pm, submodel, pts))
		return;
	for (int i = 0; i < pts.count; ++i) {
		const int at = pts.first + i;
		if (!md->times[at])
			continue;
		md->times[at] -= FrameTime;
		if (md->times[at] > 0) {
			vm_vec_scale_add2(md->vecs[at], md->deltas[at], FrameTime);
		} else {
			// The last step puts the exact model point in place, so rounding and a long frame
			// leave no error behind.
			md->vecs[at] = pts.v[i];
			md->times[at] = 0;
			--md->n_morphing_points[submodel];
		}
	}
}

void init_morphs()
{
	for (morph_data &md : morph_objects)
		md.obj = nullptr;
}

morph_data *find_morph_data(object *obj)
{
	if (Newdemo_state == ND_STATE_PLAYBACK) {
		morph_objects[0].obj = obj;
		return &morph_objects[0];
	}
	for (morph_data &md : morph_objects)
		if (md.obj == obj)
			return &md;
	return nullptr;
}

void morph_start(object *obj)
{
	const polymodel *pm = model_of(obj);
	// A model whose points would not fit is whole at once.
	if (!pm || !model_fits(pm))
		return;
	morph_data *md = nullptr;
	for (morph_data &m : morph_objects)
		if (slot_free(m)) {
			md = &m;
			break;
		}
	if (!md)
		return;

	md->obj = obj;
	md->obj_signature = obj->signature;
	// Saved before the morph types are written below; do_morph_frame restores them.
	md->saved_control_type = obj->control_type;
	md->saved_movement_type = obj->movement_type;
	md->saved_movement = obj->mtype.phys_info;

	obj->control_type = CT_MORPH;
	obj->render_type = RT_MORPH;
	obj->movement_type = MT_PHYSICS;
	obj->mtype.phys_info.rotvel = morph_rotvel;

	vms_vector pmmin, pmmax;
	find_min_max(pm, 0, pmmin, pmmax);
	// Half the larger reach on each axis: bounds of -2.0 and 4.0 give 2.0, a box from -2.0 to 2.0
	// around the origin.
	const vms_vector box_size = {std::max(-pmmin.x, pmmax.x) / 2, std::max(-pmmin.y, pmmax.y) / 2,
	                             std::max(-pmmin.z, pmmax.z) / 2};

	std::fill(std::begin(md->times), std::end(md->times), 0);
	std::fill(std::begin(md->submodel_active), std::end(md->submodel_active), MORPH_NOT_STARTED);
	md->submodel_active[0] = MORPH_GROWING;
	md->n_submodels_active = 1;
	init_points(pm, &box_size, 0, md);
}

void do_morph_frame(object *obj)
{
	morph_data *md = find_morph_data(obj);
	if (!md) {
		obj->flags |= OF_SHOULD_BE_DEAD;
		return;
	}
	const polymodel *pm = model_of(obj);
	if (!pm) {
		md->n_submodels_active = 0;
	} else {
		// A child numbered above its parent is started and stepped in the same pass, a lower one
		// from the next frame. A child without points completes as soon as the loop reaches it and
		// so passes the growth on to its own children.
		for (int i = 0; i < pm->n_models; ++i) {
			if (md->submodel_active[i] != MORPH_GROWING)
				continue;
			update_points(pm, i, md);
			if (md->n_morphing_points[i] != 0)
				continue;
			md->submodel_active[i] = MORPH_DONE;
			--md->n_submodels_active;
			// Children grow from where they attach once their parent is complete.
			for (int t = 0; t < pm->n_models; ++t)
				if (t != i && pm->submodel_parents[t] == i && md->submodel_active[t] == MORPH_NOT_STARTED) {
					init_points(pm, nullptr, t, md);
					md->submodel_active[t] = MORPH_GROWING;
					++md->n_submodels_active;
				}
		}
	}

	if (!md->n_submodels_active) {
		obj->control_type = md->saved_control_type;
		obj->movement_type = md->saved_movement_type;
		obj->render_type = RT_POLYOBJ;
		// The whole physics record goes back, so the morphing spin and whatever motion was gained
		// meanwhile are dropped.
		obj->mtype.phys_info = md->saved_movement;
		md->obj = nullptr;
	}
}

void draw_morph_object(object *obj)
{
	morph_data *md = find_morph_data(obj);
	const polymodel *pm = model_of(obj);
	if (!md || !pm || !pm->model_data)
		return;
	g3_lrgb light;
	compute_object_light(&light, obj, nullptr);
	g3_start_instance_matrix(obj->pos, &obj->orient);
	g3_set_interp_points(robot_points, MAX_POLYGON_VECS);
	draw_model(pm, 0, obj->rtype.pobj_info.anim_angles, light, md);
	g3_done_instance();
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_morph_frame(obj);
}
