#pragma once
// Assembler of polygon-model byte code: little-endian 16-bit operations, each starting with its
// opcode, a stream ending with opcode 0. Sub-streams (the two halves of a sort normal, the body
// of a sub-object) are laid out after the END of the stream that refers to them, each in turn
// followed by its own sub-streams, and found by an s16 offset counted from the referring
// operation's start.
//
//   1 define points       n u16, n vectors                                   4 + 12n bytes
//   2 flat polygon        n u16, point, normal, colour u16, n vertex u16     32 + 2 (n & ~1)
//   3 textured polygon    as 2 with a texture u16 for the colour, then n uvls (+ 12n)
//   4 sort normal         u16 unused, normal, point, front s16, back s16     32
//   5 rod                 texture u16, point a, width b (s16 + 2), point b, width a (s16 + 2)  36
//   6 sub-object          animation u16, offset vector, body s16, u16 unused 20
//   7 define points from  n u16, first u16, u16 unused, n vectors           8 + 12n
//   8 glow                glow number u16                                    4
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

// 16.16 fixed point, rounded to the nearest.
int32_t fx(double v);

struct mvec {
	int32_t x, y, z;
};

struct muvl {
	int32_t u, v, l;
};

class model_stream;

// A sub-stream and the field of its operation that holds its offset.
struct model_child;

struct model_op {
	uint16_t opcode;
	std::string bytes;                 // the whole operation, offsets of sub-streams left 0
	std::vector<model_child> children;
};

class model_stream {
public:
	model_stream &define_points(const std::vector<mvec> &points);
	model_stream &define_points_from(uint16_t first, const std::vector<mvec> &points);
	model_stream &flat_polygon(mvec point, mvec normal, uint16_t rgb15, const std::vector<uint16_t> &vertices);
	// One uvl per vertex.
	model_stream &textured_polygon(mvec point, mvec normal, uint16_t texture, const std::vector<uint16_t> &vertices,
	                               const std::vector<muvl> &uvls);
	model_stream &sort_normal(mvec normal, mvec point, model_stream front, model_stream back);
	model_stream &rod(uint16_t texture, mvec a, int32_t width_a, mvec b, int32_t width_b);
	model_stream &sub_object(uint16_t animation, mvec offset, model_stream body);
	model_stream &glow(uint16_t glow);
	// An operation taken as it is: an opcode and the bytes after it, for malformed models.
	model_stream &raw(uint16_t opcode, const std::string &rest);
	// All of another stream's operations, appended.
	model_stream &append(const model_stream &other);

	const std::vector<model_op> &ops() const { return ops_; }

private:
	std::vector<model_op> ops_;
};

struct model_child {
	std::size_t field;  // offset of the s16 within its operation
	model_stream stream;
};

struct op_record {
	uint32_t offset;
	uint16_t opcode;
	int sub_object;  // the number of the sub-object whose stream holds it
};

struct sub_object_record {
	uint32_t offset;    // of its stream
	int parent;         // -1 for the root
	uint16_t animation;
	mvec position;      // the sub-object operation's offset, in its parent
	int points;         // of the point definition that begins its stream, 0 for none
	mvec min, max;      // of those points
};

// What assemble wrote, in byte order.
struct model_manifest {
	uint32_t size = 0;
	std::vector<op_record> ops;
	// Sub-objects numbered in the order their streams are laid out, the root stream first.
	std::vector<sub_object_record> sub_objects;
	int flat_polygons = 0, textured_polygons = 0, sort_normals = 0, rods = 0, glows = 0;
	int highest_texture = -1;  // of the textured polygons
	int points = 0;            // highest point number defined + 1
	// The model's bounds: the union of those points of every sub-object, each moved by its own
	// position (not its parents').
	mvec min{0, 0, 0}, max{0, 0, 0};
};

struct assembled_model {
	std::string bytes;
	model_manifest manifest;
};

// Throws std::length_error when a sub-stream lies beyond the reach of its s16 offset.
assembled_model assemble(const model_stream &root);

void put_u16(std::string &bytes, std::size_t at, uint16_t v);
void put_s16(std::string &bytes, std::size_t at, int16_t v);

// Shapes. Each defines its points from first on, then its polygons, each facing outward: a
// polygon faces the viewer when its points wind clockwise as seen. Face i of a shape gets the
// colour or texture paint + i, or paint itself when uniform.

struct paint {
	bool textured;
	uint16_t value;  // 15-bit colour, or texture number
	bool uniform = false;  // every face the value itself
};

// Faces in order: -z, +z, -x, +x, -y, +y; corner c is (x of bit 0, y of bit 1, z of bit 2).
model_stream box(mvec min, mvec max, paint p, uint16_t first = 0);
// A square base of half side s on y = 0 facing -y, then four triangles up to (0, h, 0): the -z,
// +x, +z and -x sides.
model_stream pyramid(int32_t s, int32_t h, paint p, uint16_t first = 0);

} // namespace qtools
