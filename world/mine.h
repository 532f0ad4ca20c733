#pragma once
// The mine section of a level file, read into the segment and vertex tables. A first game's
// level has its texture numbers converted as it is read (data/q1_bitmaps.h).
#include <physfs.h>

#include "world/segment.h"

// Reads the mine section of the open level file (Gamesave_current_version and
// Gamesave_current_filename say which): the vertices, the segments with their sides and
// segment2 records, side types and normals, and the stations of special segments. Returns 0,
// or -1 when the section is refused (a count, vertex number, child or number of stations out of
// range, with a console line naming the file, the record and the value); a short read is fatal.
int load_mine_data_compiled(PHYSFS_File *fp);

// The pieces of one segment: its children by mask, its eight vertex numbers, its special data
// when mask bit 6 is set.
void read_children(int segnum, uint8_t bit_mask, PHYSFS_File *fp);
void read_verts(int segnum, PHYSFS_File *fp);
void read_special(int segnum, uint8_t bit_mask, PHYSFS_File *fp);
