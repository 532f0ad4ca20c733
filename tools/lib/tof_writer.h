#pragma once
// Writer of polygon model files (".tof"), little-endian: "TMPO", the version (s16, 6 to 8), then
// chunks, each a 4-byte identifier, the s32 length of what follows and that many bytes:
//   OHDR  sub-object count s32, radius (fix), min and max vectors
//   SOBJ  number s16, parent s16, normal, point and offset vectors, radius (fix), the offset of
//         its stream in the byte code s32
//   GUNS  count s32, then per gun: number s16, sub-object s16, point, and from version 7 on a
//         direction
//   ANIM  frame count s16, then for each sub-object in order, for each frame, angles (3 x s16)
//   TXTR  count s16, then the texture names, each ending in a zero byte
//   IDTA  the byte code
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model_assembler.h"

namespace qtools {

struct tof_chunk {
	std::string id;        // 4 characters
	std::string bytes;     // its fields
	std::string padding;   // bytes after the fields, counted in its length
	std::optional<int32_t> declared_length = std::nullopt;  // written instead of the real length
	std::string manifest;  // what the fields hold
};

struct tof_angles {
	int16_t p, b, h;
};

struct tof_gun {
	int16_t number, sub_object;
	mvec point, dir;
};

tof_chunk tof_header(int32_t n_models, int32_t rad, mvec min, mvec max);
tof_chunk tof_sub_object(int16_t number, int16_t parent, mvec norm, mvec pnt, mvec offset, int32_t rad, int32_t ptr);
tof_chunk tof_guns(const std::vector<tof_gun> &guns, int version);
// angles[m][f]: sub-object m in frame f; every sub-object has the same number of frames.
tof_chunk tof_animation(const std::vector<std::vector<tof_angles>> &angles);
tof_chunk tof_textures(const std::vector<std::string> &names);
tof_chunk tof_model_data(const std::string &code);

struct tof_result {
	std::string bytes;
	// "tof VERSION", then per chunk "chunk ID AT LENGTH" (AT where its identifier is) and the
	// chunk's own lines.
	std::string manifest;
};

tof_result write_tof(int version, const std::vector<tof_chunk> &chunks, const std::string &magic = "TMPO");

// The chunks of a whole model file for assembled byte code: its header (radius `rad`, bounds
// as the assembler found them), a sub-object chunk for each sub-object as laid out, texture
// names "tex0" ... for n_textures textures, the byte code, and guns and animation when given.
std::vector<tof_chunk> tof_model_chunks(const assembled_model &m, int version, int32_t rad, int n_textures,
                                        const std::vector<tof_gun> &guns = {},
                                        const std::vector<std::vector<tof_angles>> &angles = {});

} // namespace qtools
