#pragma once
// Writers of the data missions and levels bring over the game data, little-endian:
//   a mission's extra game data (".ham"): kind 2 starts with "MAHX" and a version (s32); then
//     each an s32 count and its records: weapons (the game data's version-3 layout), robot
//     types, robot joints, models (the records, each model's byte code, then as many dying and
//     dead models, s32), object bitmaps (u16), texture slots (s16);
//   robot replacements (".HXM"): "HMX!", the version (s32), then each an s32 count and as many
//     entries of an s32 number and its record: robot types, joints, models (record, byte code,
//     dying and dead model), object bitmaps (u16), texture slots (s16);
//   bitmap replacements (".POG"): "QPOG", version 1 (s32), the count (s32), the target bitmap
//     of each (u16), the 18-byte headers of the bitmap archive (offsets counted from the start
//     of the data), then the data;
//   the exit models ("exit.ham"): two model records, then both models' byte code.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ham_writer.h"
#include "pig_writer.h"
#include "record_writer.h"

namespace qtools {

struct mission_ham {
	int kind = 1;
	std::string signature = "MAHX";  // kind 2 only
	int32_t version = 1;
	std::vector<record_values> weapons, robots, joints;
	std::vector<ham_model> models;
	std::vector<int64_t> dying_models, dead_models;  // as many as models
	std::vector<int64_t> obj_bitmaps, obj_bitmap_ptrs;
	// Written instead of the true counts, in the order above (bad-input fixtures).
	std::optional<int32_t> weapon_count, robot_count, joint_count, model_count, obj_bitmap_count, obj_bitmap_ptr_count;
};
std::string write_mission_ham(const mission_ham &m);

struct hxm_model {
	int32_t number;
	ham_model model;
	int32_t dying = -1, dead = -1;
};
struct hxm_file {
	std::string signature = "HMX!";
	int32_t version = 1;
	std::vector<std::pair<int32_t, record_values>> robots, joints;
	std::vector<hxm_model> models;
	std::vector<std::pair<int32_t, int64_t>> obj_bitmaps, obj_bitmap_ptrs;
};
std::string write_hxm(const hxm_file &h);

struct pog_result {
	std::string bytes;
	std::vector<pig_entry> entries;  // file_offset counted from the start of the data
};
// One target per bitmap. Throws std::invalid_argument when the lists differ in length.
pog_result write_pog(const std::vector<int> &targets, const std::vector<pig_bitmap> &bitmaps,
                     const std::string &signature = "QPOG", int32_t version = 1);

std::string write_exit_ham(const ham_model &tower, const ham_model &destroyed);

} // namespace qtools
