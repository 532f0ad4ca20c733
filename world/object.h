#pragma once
// Objects: the things in the mine that move, are drawn or can be hit. For now the record holds
// what the drawing and the robots' guns read; the object table completes it.
#include <cstdint>

#include "data/polyobj.h"
#include "math/vecmat.h"

// Render part of objects drawn as polygon models.
struct polyobj_info {
	int32_t model_num;
	vms_angles anim_angles[MAX_SUBMODELS];  // the current angles of each sub-model
	int32_t subobj_flags;
	int32_t tmap_override;  // -1 none
	int32_t alt_textures;
};

// Render part of objects drawn as sprite clips.
struct vclip_info {
	int32_t vclip_num;
	fix frametime;
	uint8_t framenum;
};

struct object {
	uint8_t type;
	uint8_t id;  // robot type, weapon type, powerup type, player number ...
	uint8_t render_type;
	vms_vector pos;
	vms_matrix orient;  // rows right, up, forward
	fix size;
	union {
		polyobj_info pobj_info;
		::vclip_info vclip_info;
	} rtype;
};

// Makes the slots from n on free, after a level filled the first n. The object table comes with
// its own work; until then there is nothing to free.
void reset_objects(int n);
