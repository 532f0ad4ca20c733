#pragma once
// The mine's records: segments and their sides, the segment2 records beside them, the vertices,
// and the lighting records of level files (light-giving sides and the delta lights they cast).
// The tables are sized for the largest mine; their counts bound every walk over them.
#include <physfs.h>

#include <cstdint>

#include "math/vecmat.h"

constexpr int MAX_SEGMENTS = 9000;
constexpr int MAX_VERTICES = 36000;
constexpr int MAX_SIDES_PER_SEGMENT = 6;
constexpr int MAX_VERTICES_PER_SEGMENT = 8;
constexpr int MAX_DL_INDICES = 500;
constexpr int MAX_DELTA_LIGHTS = 10000;

// What lies beyond a side besides a segment.
constexpr int16_t segment_none = -1;
constexpr int16_t segment_exit = -2;  // the outside of the mine

// How a side is split into faces.
enum : int8_t {
	SIDE_IS_QUAD = 1,    // one plane
	SIDE_IS_TRI_02 = 2,  // faces 0-1-2 and 2-3-0
	SIDE_IS_TRI_13 = 3,  // faces 3-0-1 and 1-2-3
};

// segment2 specials.
enum : uint8_t {
	SEGMENT_IS_NOTHING = 0,
	SEGMENT_IS_FUELCEN = 1,
	SEGMENT_IS_REPAIRCEN = 2,
	SEGMENT_IS_CONTROLCEN = 3,
	SEGMENT_IS_ROBOTMAKER = 4,
	SEGMENT_IS_GOAL_BLUE = 5,
	SEGMENT_IS_GOAL_RED = 6,
};

// segment2 ambient flags.
enum : uint8_t {
	S2F_AMBIENT_WATER = 1,
	S2F_AMBIENT_LAVA = 2,
};

struct uvl {
	fix u, v, l;
};

struct side {
	int8_t type;  // SIDE_IS_*
	int16_t wall_num;   // index into Walls, -1 none
	int16_t tmap_num;   // base texture
	int16_t tmap_num2;  // overlay: bits 0-13 the texture (0 none), 14-15 its rotation
	uvl uvls[4];
	vms_vector normals[2];  // equal for a quad
};

struct segment {
	side sides[MAX_SIDES_PER_SEGMENT];
	int16_t children[MAX_SIDES_PER_SEGMENT];  // segment beyond each side, segment_none or segment_exit
	int32_t verts[MAX_VERTICES_PER_SEGMENT];  // indices into Vertices
	int32_t objects;                          // first object in the segment, -1 none
};

// 8 bytes, the same in memory and in level files.
struct segment2 {
	uint8_t special;
	int8_t matcen_num;  // robot maker, -1 none
	int8_t value;       // station number
	uint8_t s2_flags;   // S2F_*
	fix static_light;
};

// A light-giving side and the run of delta lights it casts (6 bytes in level files).
struct dl_index {
	int16_t segnum;
	uint8_t sidenum;
	uint8_t count;
	int16_t index;
};

// The light a source adds to the corners of one side (8 bytes in level files).
struct delta_light {
	int16_t segnum;
	uint8_t sidenum;
	uint8_t dummy;
	uint8_t vert_light[4];
};

// The vertices and their count; the highest index is the count - 1.
extern vms_vector Vertices[MAX_VERTICES];
extern int Num_vertices;
extern int Highest_vertex_index;
// The segments and their count; the highest index is the count - 1.
extern segment Segments[MAX_SEGMENTS];
extern int Num_segments;
extern int Highest_segment_index;
// One segment2 per segment, by the same index.
extern segment2 Segment2s[MAX_SEGMENTS];
// The level's light-giving sides and how many there are.
extern dl_index Dl_indices[MAX_DL_INDICES];
extern int Num_static_lights;
// The level's delta lights and how many there are.
extern delta_light Delta_lights[MAX_DELTA_LIGHTS];
extern int Num_delta_lights;

// One record each; a short read is fatal with the reader's message.
void segment2_read(segment2 *s2, PHYSFS_File *fp);
void dl_index_read(dl_index *di, PHYSFS_File *fp);
void delta_light_read(delta_light *dl, PHYSFS_File *fp);
// The same layouts written; 1 when every byte was written.
int segment2_write(const segment2 *s2, PHYSFS_File *fp);
int dl_index_write(const dl_index *di, PHYSFS_File *fp);
int delta_light_write(const delta_light *dl, PHYSFS_File *fp);
