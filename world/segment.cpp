/*
 * Holds the mine's tables and moves three of their record types between memory and PhysicsFS
 * files, one field at a time. Each writer puts out the fields in the order its reader takes them,
 * so a change to one has to be made in both. The readers return nothing, while the writers report
 * success.
 */
#include "world/segment.h"

#include "util/physfsx.h"

vms_vector Vertices[MAX_VERTICES];
int Num_vertices = 0;
int Highest_vertex_index = -1;
segment Segments[MAX_SEGMENTS];
int Num_segments = 0;
// Starts at -1, so a loop up to and including it does nothing while the mine is empty.
int Highest_segment_index = -1;
segment2 Segment2s[MAX_SEGMENTS];
dl_index Dl_indices[MAX_DL_INDICES];
int Num_static_lights = 0;
delta_light Delta_lights[MAX_DELTA_LIGHTS];
int Num_delta_lights = 0;

void segment2_read(segment2 *s2, PHYSFS_File *fp)
{
	s2->special = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	s2->matcen_num = PHYSFSX_readByte(fp);
	s2->value = PHYSFSX_readByte(fp);
	s2->s2_flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	s2->static_light = PHYSFSX_readFix(fp);
}

void dl_index_read(dl_index *di, PHYSFS_File *fp)
{
	di->segnum = PHYSFSX_readShort(fp);
	di->sidenum = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	di->count = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	di->index = PHYSFSX_readShort(fp);
}

void delta_light_read(delta_light *dl, PHYSFS_File *fp)
{
	dl->segnum = PHYSFSX_readShort(fp);
	dl->sidenum = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	dl->dummy = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	PHYSFSX_readByteArray(fp, dl->vert_light, 4);
}

static bool write_byte(PHYSFS_File *fp, uint8_t b)
{
	return PHYSFS_writeBytes(fp, &b, 1) == 1;
}

int segment2_write(const segment2 *s2, PHYSFS_File *fp)
{
	// The first failed write ends the chain and gives 0. A matcen_num of -1 goes out as byte 255
	// and reads back as -1.
	return write_byte(fp, s2->special) && write_byte(fp, static_cast<uint8_t>(s2->matcen_num)) &&
	       write_byte(fp, static_cast<uint8_t>(s2->value)) && write_byte(fp, s2->s2_flags) &&
	       PHYSFS_writeSLE32(fp, s2->static_light);
}

int dl_index_write(const dl_index *di, PHYSFS_File *fp)
{
	return PHYSFS_writeSLE16(fp, di->segnum) && write_byte(fp, di->sidenum) && write_byte(fp, di->count) &&
	       PHYSFS_writeSLE16(fp, di->index);
}

int delta_light_write(const delta_light *dl, PHYSFS_File *fp)
{
	return PHYSFS_writeSLE16(fp, dl->segnum) && write_byte(fp, dl->sidenum) && write_byte(fp, dl->dummy) &&
	       PHYSFS_writeBytes(fp, dl->vert_light, 4) == 4;
}
