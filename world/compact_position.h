#pragma once
// Compact positions: an object's position, orientation and motion in the small records of demos
// and network position messages. A shortpos (23 bytes) holds the position relative to the first
// vertex of the object's segment and the orientation in bytes; a quaternionpos (44 bytes) holds
// the orientation as a quaternion and no segment. Both are packed and little-endian; with the
// swap flag set they are written and read in the other byte order.
#include <cstdint>

#include "math/vecmat.h"

struct object;

#pragma pack(push, 1)
struct shortpos {
	// Orientation entries: right.x, up.x, forward.x, right.y, up.y, forward.y, right.z, up.z,
	// forward.z.
	int8_t bytemat[9];
	int16_t xo, yo, zo;  // position minus the segment's first vertex, shifted right by 10
	int16_t segment;
	int16_t velx, vely, velz;  // velocity shifted right by 12
};

struct quaternionpos {
	vms_quaternion orient;
	vms_vector pos;
	vms_vector vel;
	vms_vector rotvel;
};
#pragma pack(pop)

static_assert(sizeof(shortpos) == 23 && sizeof(quaternionpos) == 44);

// An orientation entry: 127 from 1.0 up, -127 below -0xffff, else the value shifted right by 9.
int8_t convert_to_byte(fix f);

void create_shortpos(shortpos *spp, const object *objp, int swap);
// Sets the position, orientation and velocity and relinks the object into the record's segment,
// which the caller has checked (shortpos_valid).
void extract_shortpos(object *objp, const shortpos *spp, int swap);
void create_quaternionpos(quaternionpos *qpp, const object *objp, int swap);
// Sets the orientation, position, velocity and rotational velocity; the object moves to the
// segment holding its new position, or stays where it was when none does.
void extract_quaternionpos(object *objp, const quaternionpos *qpp, int swap);

// Whether a received record may be put into object objnum: the object is in use and in the mine,
// and a shortpos (in the byte order the swap flag says) names a segment of the mine. A
// quaternionpos names nothing of its own. A refusal logs "<where>: position refused: <field>
// <value>" and gives 0.
int shortpos_valid(const shortpos &sp, int objnum, int swap, const char *where);
int quaternionpos_valid(int objnum, const char *where);
