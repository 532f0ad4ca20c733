/*
 * Packs an object's placement and motion into one of two small records and unpacks it again. The
 * short record trades precision for size, storing offsets from a vertex of the object's segment,
 * so writer and reader need the same mine geometry. The quaternion record keeps full-width
 * vectors. A reader runs the matching validity check before extracting, because the extract
 * functions index the object and segment tables unchecked.
 */
#include "world/compact_position.h"

#include <algorithm>

#include "util/console.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

// Reverses the bytes of a value of whatever width it has; a second call restores it, so packing
// and unpacking share it.
template <typename T> T swapped(T v, int swap)
{
	if (!swap)
		return v;
	auto *b = reinterpret_cast<uint8_t *>(&v);
	std::reverse(b, b + sizeof v);
	return v;
}

void swap_vector(vms_vector &v, int swap)
{
	v = {swapped(v.x, swap), swapped(v.y, swap), swapped(v.z, swap)};
}

// Indexes the tables directly, so the segment number must already be in range.
const vms_vector &first_vertex(int segnum)
{
	return Vertices[Segments[segnum].verts[0]];
}

// Keeps the low 16 bits after the shift: by 10 the range is -512 up to 512 units, by 12 it is
// -2048 up to 2048; values beyond it wrap.
int16_t shifted16(fix v, int shift)
{
	return static_cast<int16_t>(v >> shift);
}

} // namespace

int8_t convert_to_byte(fix f)
{
	if (f >= 0x00010000)
		return 127;
	if (f < -0xffff)
		return -127;
	return static_cast<int8_t>(f >> 9);
}

void create_shortpos(shortpos *spp, const object *objp, int swap)
{
	const vms_matrix &m = objp->orient;
	const fix entries[9] = {m.rvec.x, m.uvec.x, m.fvec.x, m.rvec.y, m.uvec.y, m.fvec.y, m.rvec.z, m.uvec.z, m.fvec.z};
	for (int i = 0; i < 9; ++i)
		spp->bytemat[i] = convert_to_byte(entries[i]);
	const vms_vector &v0 = first_vertex(objp->segnum);
	const vms_vector &vel = objp->mtype.phys_info.velocity;
	// Differences wrap as the fixed-point sums do.
	auto minus = [](fix a, fix b) { return static_cast<fix>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); };
	// The shift rounds down: an offset of 5000 is stored as 4 and returns as 4096, while -5000 is
	// stored as -5 and returns as -5120.
	spp->xo = swapped(shifted16(minus(objp->pos.x, v0.x), 10), swap);
	spp->yo = swapped(shifted16(minus(objp->pos.y, v0.y), 10), swap);
	spp->zo = swapped(shifted16(minus(objp->pos.z, v0.z), 10), swap);
	spp->segment = swapped(objp->segnum, swap);
	spp->velx = swapped(shifted16(vel.x, 12), swap);
	spp->vely = swapped(shifted16(vel.y, 12), swap);
	spp->velz = swapped(shifted16(vel.z, 12), swap);
}

// Rotational velocity is left as it was, since the record has none.
void extract_shortpos(object *objp, const shortpos *spp, int swap)
{
	vms_matrix &m = objp->orient;
	fix *entries[9] = {&m.rvec.x, &m.uvec.x, &m.fvec.x, &m.rvec.y, &m.uvec.y, &m.fvec.y, &m.rvec.z, &m.uvec.z, &m.fvec.z};
	for (int i = 0; i < 9; ++i)
		*entries[i] = static_cast<fix>(spp->bytemat[i]) * 512;
	const int segnum = swapped(spp->segment, swap);
	const vms_vector &v0 = first_vertex(segnum);
	// Unsigned addition wraps without undefined behaviour, mirroring the subtraction in
	// create_shortpos.
	auto plus = [](int16_t offset, fix base) {
		return static_cast<fix>(static_cast<uint32_t>(offset * 1024) + static_cast<uint32_t>(base));
	};
	objp->pos.x = plus(swapped(spp->xo, swap), v0.x);
	objp->pos.y = plus(swapped(spp->yo, swap), v0.y);
	objp->pos.z = plus(swapped(spp->zo, swap), v0.z);
	vms_vector &vel = objp->mtype.phys_info.velocity;
	vel.x = swapped(spp->velx, swap) * 4096;
	vel.y = swapped(spp->vely, swap) * 4096;
	vel.z = swapped(spp->velz, swap) * 4096;
	// Comes last, once the position belongs to the new segment.
	obj_relink(objnum_of(objp), segnum);
}

// The records may lie anywhere in a message buffer: their fields go through aligned copies.
void create_quaternionpos(quaternionpos *qpp, const object *objp, int swap)
{
	vms_quaternion q;
	vms_quaternion_from_matrix(q, objp->orient);
	q = {swapped(q.w, swap), swapped(q.x, swap), swapped(q.y, swap), swapped(q.z, swap)};
	vms_vector pos = objp->pos, vel = objp->mtype.phys_info.velocity, rotvel = objp->mtype.phys_info.rotvel;
	swap_vector(pos, swap);
	swap_vector(vel, swap);
	swap_vector(rotvel, swap);
	qpp->orient = q;
	qpp->pos = pos;
	qpp->vel = vel;
	qpp->rotvel = rotvel;
}

void extract_quaternionpos(object *objp, const quaternionpos *qpp, int swap)
{
	vms_quaternion q = qpp->orient;
	q = {swapped(q.w, swap), swapped(q.x, swap), swapped(q.y, swap), swapped(q.z, swap)};
	vms_vector pos = qpp->pos, vel = qpp->vel, rotvel = qpp->rotvel;
	swap_vector(pos, swap);
	swap_vector(vel, swap);
	swap_vector(rotvel, swap);
	vms_matrix_from_quaternion(objp->orient, q);
	objp->pos = pos;
	objp->mtype.phys_info.velocity = vel;
	objp->mtype.phys_info.rotvel = rotvel;
	// Needs the new position in place, as the segment is found from it.
	update_object_seg(objp);
}

namespace {

bool target_ok(int objnum, const char *where)
{
	const char *field = nullptr;
	long value = objnum;
	// The range test comes first because the later branches index Objects with this number.
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		field = "object";
	else if (Objects[objnum].type == OBJ_NONE)
		field = "free object";
	else if (Objects[objnum].segnum < 0 || Objects[objnum].segnum > Highest_segment_index) {
		field = "object segment";
		value = Objects[objnum].segnum;
	}
	if (!field)
		return true;
	con_printf(CON_URGENT, "%s: position refused: %s %ld\n", where, field, value);
	return false;
}

} // namespace

int shortpos_valid(const shortpos &sp, int objnum, int swap, const char *where)
{
	if (!target_ok(objnum, where))
		return 0;
	// Swapped before the range test: segment 5 in the other byte order would read as 1280.
	const int segnum = swapped(sp.segment, swap);
	if (segnum < 0 || segnum > Highest_segment_index) {
		con_printf(CON_URGENT, "%s: position refused: segment %d\n", where, segnum);
		return 0;
	}
	return 1;
}

int quaternionpos_valid(int objnum, const char *where)
{
	return target_ok(objnum, where) ? 1 : 0;
}
