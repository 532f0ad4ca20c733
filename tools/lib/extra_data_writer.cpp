/*
 * Serializes the data that missions and levels lay over the game data into byte strings; nothing
 * here opens a file. Small helpers write the counts, record lists and model records, and the
 * public functions put these in the order of each format. The formats share their record layouts
 * and differ mainly in where the models' byte code goes and in whether entries carry a number.
 */
#include "extra_data_writer.h"

#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

// With instead set, the count no longer matches what follows: three records with instead = 5 are
// written as a count of 5 and then three records.
void put_count(std::string &out, std::size_t n, const std::optional<int32_t> &instead)
{
	put_le32(out, static_cast<uint32_t>(instead ? *instead : static_cast<int32_t>(n)));
}

void put_records(std::string &out, const record_layout &layout, const std::vector<record_values> &records,
                 const std::optional<int32_t> &count)
{
	put_count(out, records.size(), count);
	out += write_records(layout, records);
}

// Writes the record alone. The byte code is left to the caller, because its place differs: after
// all the records in a mission's data, directly after its own record in an HXM file.
void put_model(std::string &out, const ham_model &m)
{
	out += write_records(polymodel_layout(), {m.record});
}

} // namespace

std::string write_mission_ham(const mission_ham &m)
{
	// The dying and dead lists are written without counts of their own, so their lengths must
	// follow from the model count.
	if (m.dying_models.size() != m.models.size() || m.dead_models.size() != m.models.size())
		throw std::invalid_argument("dying and dead models must match the models");
	std::string out;
	// Other kinds start directly with the weapon count.
	if (m.kind == 2) {
		out += m.signature;
		put_le32(out, static_cast<uint32_t>(m.version));
	}
	put_records(out, weapon_layout(3), m.weapons, m.weapon_count);
	put_records(out, robot_info_layout(), m.robots, m.robot_count);
	put_records(out, jointpos_layout(), m.joints, m.joint_count);
	put_count(out, m.models.size(), m.model_count);
	for (const ham_model &model : m.models)
		put_model(out, model);
	for (const ham_model &model : m.models)
		out += model.code;
	// The cast wraps modulo 2^32, so -1 is written as FF FF FF FF.
	for (int64_t v : m.dying_models)
		put_le32(out, static_cast<uint32_t>(v));
	for (int64_t v : m.dead_models)
		put_le32(out, static_cast<uint32_t>(v));
	put_count(out, m.obj_bitmaps.size(), m.obj_bitmap_count);
	for (int64_t v : m.obj_bitmaps)
		put_le16(out, static_cast<uint32_t>(v));
	put_count(out, m.obj_bitmap_ptrs.size(), m.obj_bitmap_ptr_count);
	for (int64_t v : m.obj_bitmap_ptrs)
		put_le16(out, static_cast<uint32_t>(v));
	return out;
}

std::string write_hxm(const hxm_file &h)
{
	std::string out = h.signature;
	put_le32(out, static_cast<uint32_t>(h.version));
	// Each record is preceded by the number of the entry it replaces, so the entries need not be
	// consecutive.
	auto numbered = [&](const std::vector<std::pair<int32_t, record_values>> &entries, const record_layout &layout) {
		put_le32(out, static_cast<uint32_t>(entries.size()));
		for (const auto &[number, record] : entries) {
			put_le32(out, static_cast<uint32_t>(number));
			out += write_records(layout, {record});
		}
	};
	numbered(h.robots, robot_info_layout());
	numbered(h.joints, jointpos_layout());
	put_le32(out, static_cast<uint32_t>(h.models.size()));
	for (const hxm_model &m : h.models) {
		put_le32(out, static_cast<uint32_t>(m.number));
		put_model(out, m.model);
		out += m.model.code;
		put_le32(out, static_cast<uint32_t>(m.dying));
		put_le32(out, static_cast<uint32_t>(m.dead));
	}
	// Both lists have the same type and form, a 32-bit number and a 16-bit value, so one loop
	// writes them in turn.
	for (const auto *list : {&h.obj_bitmaps, &h.obj_bitmap_ptrs}) {
		put_le32(out, static_cast<uint32_t>(list->size()));
		for (const auto &[number, value] : *list) {
			put_le32(out, static_cast<uint32_t>(number));
			put_le16(out, static_cast<uint32_t>(value));
		}
	}
	return out;
}

pog_result write_pog(const std::vector<int> &targets, const std::vector<pig_bitmap> &bitmaps, const std::string &signature,
                     int32_t version)
{
	if (targets.size() != bitmaps.size())
		throw std::invalid_argument("one target per bitmap");
	// The archive's headers and data as they are; only the start differs.
	const pig_result pig = write_pig(bitmaps);
	constexpr std::size_t PIG_START = 12;
	// Where the bitmap data starts in write_pig's output: for two bitmaps with headers of 18
	// bytes, 12 + 36 = 48.
	const std::size_t data_start = PIG_START + PIG_HEADER_SIZE * bitmaps.size();
	pog_result r;
	r.bytes = signature;
	put_le32(r.bytes, static_cast<uint32_t>(version));
	put_le32(r.bytes, static_cast<uint32_t>(bitmaps.size()));
	for (int t : targets)
		put_le16(r.bytes, static_cast<uint32_t>(t));
	r.bytes += pig.bytes.substr(PIG_START);
	r.entries = pig.entries;
	// Only the returned entries are shifted, so one at file offset 48 in that example becomes 0.
	// The headers inside the bytes stay as write_pig made them.
	for (pig_entry &e : r.entries)
		e.file_offset -= static_cast<int32_t>(data_start);
	return r;
}

// Both records come before either byte code, so the two codes cannot be appended inside put_model.
std::string write_exit_ham(const ham_model &tower, const ham_model &destroyed)
{
	std::string out;
	put_model(out, tower);
	put_model(out, destroyed);
	return out + tower.code + destroyed.code;
}

} // namespace qtools
