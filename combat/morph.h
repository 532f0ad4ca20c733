#pragma once
// Robots morphing in: a new robot's model grows out of a small box, one sub-model at a time,
// each point flying to its place at a fixed rate while the robot spins; at most five at once.
// When every sub-model is in place the robot gets its control and movement back.
#include <cstdint>

#include "data/polyobj.h"
#include "math/vecmat.h"
#include "world/object.h"

constexpr int MAX_MORPH_OBJECTS = 5;
// Points of one morphing model.
constexpr int MAX_VECS = 5000;
// Units a second each point moves.
constexpr fix morph_rate = F1_0 * 3;

enum : int32_t { MORPH_NOT_STARTED = 0, MORPH_GROWING = 1, MORPH_DONE = 2 };

struct morph_data {
	object *obj;  // null while the slot is free
	vms_vector vecs[MAX_VECS];    // each model point's position now
	vms_vector deltas[MAX_VECS];  // its velocity toward its place
	fix times[MAX_VECS];          // time it still moves, 0 in place
	int32_t submodel_active[MAX_SUBMODELS];  // MORPH_*
	int32_t n_morphing_points[MAX_SUBMODELS];
	int32_t submodel_startpoints[MAX_SUBMODELS];
	int32_t n_submodels_active;
	uint8_t saved_control_type;
	uint8_t saved_movement_type;
	physics_info saved_movement;
	int32_t obj_signature;
};

extern morph_data morph_objects[MAX_MORPH_OBJECTS];
// Turns a second about x, y and z while morphing.
extern const vms_vector morph_rotvel;

// Every slot free (level start).
void init_morphs();
// Starts the object morphing in; without a free slot, or for a model whose points do not fit,
// it stays whole.
void morph_start(object *obj);
// The step of an object under morph control; when it completes the object is handed back.
void do_morph_frame(object *obj);
void draw_morph_object(object *obj);
// The object's record, or null; during demo playback slot 0 is given the object.
morph_data *find_morph_data(object *obj);
// The bounds of a sub-model's points.
void find_min_max(const polymodel *pm, int submodel, vms_vector &minv, vms_vector &maxv);
// The sub-model's points start toward their places: from inside the box (scaled toward the
// origin) or, without one, from the sub-model's origin.
void init_points(const polymodel *pm, const vms_vector *box_size, int submodel, morph_data *md);
void update_points(const polymodel *pm, int submodel, morph_data *md);
