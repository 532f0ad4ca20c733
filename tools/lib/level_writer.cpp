/*
 * Turns a level described in memory into the bytes of a level file, with text listings of what was
 * stored. Each value goes through one emitter, which range-checks it, appends it and can note its
 * name and offset. The header is written first with zeros for the two section offsets, then the
 * mine, then the game data; the offsets are patched once the positions are known. Game-data
 * records are written by layouts that depend on the version and, for objects, on the record's own
 * types. The writer and the mine listing share decode, so they agree on which children, walls and
 * textures are present.
 */
#include "level_writer.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace qtools {

using lk = level_kind;

int level_kind_size(level_kind kind)
{
	// There is no default case, so a kind added to the enum reaches the 0 below until it is given
	// a size here.
	switch (kind) {
	case lk::s8:
	case lk::u8:
		return 1;
	case lk::s16:
	case lk::u16:
		return 2;
	case lk::s32:
	case lk::u32:
	case lk::fix:
		return 4;
	}
	return 0;
}

// The range check behind each stored number. A fix is held to the s32 range because it is stored
// as a raw 32-bit integer.
static bool fits(level_kind kind, int64_t v)
{
	switch (kind) {
	case lk::s8:
		return v >= INT8_MIN && v <= INT8_MAX;
	case lk::u8:
		return v >= 0 && v <= UINT8_MAX;
	case lk::s16:
		return v >= INT16_MIN && v <= INT16_MAX;
	case lk::u16:
		return v >= 0 && v <= UINT16_MAX;
	case lk::s32:
	case lk::fix:
		return v >= INT32_MIN && v <= INT32_MAX;
	case lk::u32:
		return v >= 0 && v <= UINT32_MAX;
	}
	return false;
}

level_record &level_record::set(const std::string &name, int64_t v, int k)
{
	std::vector<int64_t> &e = values[name];
	if (k < 0)
		throw std::invalid_argument("negative element of " + name);
	// Elements skipped over are filled with INT64_MIN, which get() takes as not set. Setting
	// element 2 of a new field to 5 gives two markers and then 5, so elements 0 and 1 still read
	// as the layout's fill. INT64_MIN itself can therefore not be stored as a value.
	if (e.size() <= static_cast<std::size_t>(k))
		e.resize(static_cast<std::size_t>(k) + 1, INT64_MIN);
	e[static_cast<std::size_t>(k)] = v;
	return *this;
}

// Element i of the vector goes to element k + i, so earlier elements keep what they had. An empty
// vector changes nothing.
level_record &level_record::set(const std::string &name, const std::vector<int64_t> &v, int k)
{
	for (std::size_t i = 0; i < v.size(); ++i)
		set(name, v[i], k + static_cast<int>(i));
	return *this;
}

// The layout decides what exists and the record only what was set. A name or element outside the
// layout throws, while one inside it that was not set gives the field's fill.
int64_t level_record::get(const level_layout &layout, const std::string &name, int k) const
{
	auto f = std::find_if(layout.begin(), layout.end(), [&](const level_field &x) { return x.name == name; });
	if (f == layout.end() || k < 0 || k >= f->count)
		throw std::invalid_argument("no element " + std::to_string(k) + " of field " + name);
	auto it = values.find(name);
	if (it == values.end() || static_cast<std::size_t>(k) >= it->second.size() || it->second[static_cast<std::size_t>(k)] == INT64_MIN)
		return f->fill;
	return it->second[static_cast<std::size_t>(k)];
}

// The order here is the order in the file, as record() walks the layout from front to back. Four
// 4-byte fields and eight single bytes make 24. The fill of -1 makes an unset link, trigger or
// clip read as none rather than as number 0.
level_layout wall_record_layout()
{
	return {{"segnum", lk::s32},      {"sidenum", lk::s32},         {"hps", lk::fix},
	        {"linked_wall", lk::s32, 1, -1}, {"type", lk::u8},       {"flags", lk::u8},
	        {"state", lk::u8},        {"trigger", lk::s8, 1, -1},   {"clip_num", lk::s8, 1, -1},
	        {"keys", lk::u8, 1, 1},   {"controlling_trigger", lk::s8, 1, -1}, {"cloak_value", lk::s8}};
}

// The three forms share value, time and the ten seg and side entries, 48 bytes in all, and differ
// in what stands around them. That leaves 4 bytes from version 30 on and 6 below it.
level_layout trigger_record_layout(int version)
{
	const level_field value{"value", lk::fix}, time{"time", lk::fix}, seg{"seg", lk::s16, 10}, side{"side", lk::s16, 10};
	if (version >= 31)
		return {{"type", lk::u8}, {"flags", lk::u8}, {"num_links", lk::s8}, {"pad", lk::u8}, value, time, seg, side};
	if (version == 30)
		return {{"flags", lk::s16}, {"num_links", lk::s8}, {"pad", lk::u8}, value, time, seg, side};
	return {{"type", lk::u8}, {"flags", lk::s16}, value, time, {"link_num", lk::u8}, {"num_links", lk::s16}, seg, side};
}

level_layout reactor_triggers_layout()
{
	return {{"num_links", lk::s16}, {"seg", lk::s16, 10}, {"side", lk::s16, 10}};
}

// Versions above 26 have two robot_flags words. A second element set for an older version is
// outside the layout, and get() throws if asked for it.
level_layout matcen_record_layout(int version)
{
	return {{"robot_flags", lk::u32, version > 26 ? 2 : 1},
	        {"hit_points", lk::fix},
	        {"interval", lk::fix},
	        {"segnum", lk::s16},
	        {"fuelcen_num", lk::s16}};
}

level_layout dl_index_layout()
{
	return {{"segnum", lk::s16}, {"sidenum", lk::u8}, {"count", lk::u8}, {"index", lk::s16}};
}

level_layout delta_light_layout()
{
	return {{"segnum", lk::s16}, {"sidenum", lk::u8}, {"dummy", lk::u8}, {"vert_light", lk::u8, 4}};
}

level_layout flickering_light_layout()
{
	return {{"segnum", lk::s16}, {"sidenum", lk::s16}, {"mask", lk::u32}, {"timer", lk::fix}, {"delay", lk::fix}};
}

namespace {

// The part common to objects of all types, 79 bytes. The three type bytes in it decide which parts
// object_record_layout adds.
level_layout object_base_layout()
{
	return {{"type", lk::u8},          {"id", lk::u8},          {"control_type", lk::u8},
	        {"movement_type", lk::u8}, {"render_type", lk::u8}, {"flags", lk::u8},
	        {"segnum", lk::s16},       {"pos", lk::fix, 3},     {"orient", lk::fix, 9},
	        {"size", lk::fix},         {"shields", lk::fix},    {"last_pos", lk::fix, 3},
	        {"contains_type", lk::u8}, {"contains_id", lk::u8}, {"contains_count", lk::u8}};
}

level_layout physics_layout()
{
	return {{"velocity", lk::fix, 3}, {"thrust", lk::fix, 3},    {"mass", lk::fix},
	        {"drag", lk::fix},        {"brakes", lk::fix},       {"rotvel", lk::fix, 3},
	        {"rotthrust", lk::fix, 3}, {"turnroll", lk::s16},    {"phys_flags", lk::u16}};
}

level_layout ai_layout(int version)
{
	level_layout l = {{"behavior", lk::u8},      {"ai_flags", lk::u8, 11},    {"hide_segment", lk::s16},
	                  {"hide_index", lk::s16},   {"path_length", lk::s16},    {"cur_path_index", lk::s16}};
	// The two path segment numbers exist only up to version 25, making this part 24 bytes there
	// and 20 from version 26 on.
	if (version <= 25) {
		l.push_back({"follow_path_start_seg", lk::s16});
		l.push_back({"follow_path_end_seg", lk::s16});
	}
	return l;
}

// Every field an object may have, for checking the names a record sets.
const std::set<std::string> &object_field_names()
{
	// Built once, on the first call, by collecting the names from sample objects of each type that
	// adds fields. Version 25 is used because it alone has both the path segments (up to 25) and
	// the count of control type 13 (from 25). A type with new fields in object_record_layout needs
	// a value in these loops, or check_names will reject its fields.
	static const std::set<std::string> names = [] {
		std::set<std::string> n;
		level_record any;
		for (int m : {1, 3})
			for (int c : {1, 2, 9, 13, 14})
				for (int r : {1, 2}) {
					any.values.clear();
					any.set("movement_type", m).set("control_type", c).set("render_type", r);
					for (const level_field &f : object_record_layout(any, 25))
						n.insert(f.name);
				}
		return n;
	}();
	return names;
}

} // namespace

// Builds the layout in file order: base, movement part, control part, render part. For example
// movement 1, control 1 and render 1 at version 31 give 79 + 64 + 20 + 72 = 235 bytes. Types
// without a case add nothing. Types not set in the record count as 0, the fill of the base layout.
level_layout object_record_layout(const level_record &object, int version)
{
	level_layout l = object_base_layout();
	const level_layout base = l;
	const int64_t movement = object.get(base, "movement_type"), control = object.get(base, "control_type"),
	              render = object.get(base, "render_type");
	auto add = [&](const level_layout &part) { l.insert(l.end(), part.begin(), part.end()); };
	if (movement == 1)
		add(physics_layout());
	else if (movement == 3)
		add({{"spinrate", lk::fix, 3}});
	switch (control) {
	case 1:
		add(ai_layout(version));
		break;
	case 2:
		add({{"spawn_time", lk::fix}, {"delete_time", lk::fix}, {"delete_objnum", lk::s16, 1, -1}});
		break;
	case 9:
		add({{"parent_type", lk::s16}, {"parent_num", lk::s16, 1, -1}, {"parent_signature", lk::s32, 1, -1}});
		break;
	case 13:
		// Below version 25 the file holds no count for this control type, so a count set in the
		// record passes the name check but is not written.
		if (version >= 25)
			add({{"count", lk::s32, 1, 1}});
		break;
	case 14:
		add({{"intensity", lk::fix}});
		break;
	default:
		break;
	}
	// Render types 1 and 6 share one part and 2, 4, 5 and 7 another, which is why
	// object_field_names needs to sample only types 1 and 2.
	if (render == 1 || render == 6)
		add({{"model_num", lk::s32}, {"anim_angles", lk::s16, 30}, {"subobj_flags", lk::s32}, {"tmap_override", lk::s32, 1, -1}});
	else if (render == 2 || render == 4 || render == 5 || render == 7)
		add({{"vclip_num", lk::s32}, {"frametime", lk::fix}, {"framenum", lk::u8}});
	return l;
}

std::size_t level_layout_size(const level_layout &layout)
{
	std::size_t n = 0;
	for (const level_field &f : layout)
		n += static_cast<std::size_t>(level_kind_size(f.kind) * f.count);
	return n;
}

namespace {

// The bytes of the file with every field it writes.
class emitter {
public:
	std::string bytes;
	// Filled only when list is true. Overrides find their bytes through it.
	std::vector<level_field_entry> fields;
	bool list;
	uint8_t gap_fill;
	// Put before each field name as it is, so it must carry its own trailing dot. Callers set it
	// before writing and it stays until changed.
	std::string scope;

	emitter(bool list_fields, uint8_t fill) : list(list_fields), gap_fill(fill) {}

	std::size_t pos() const { return bytes.size(); }

	// Checks the range before appending, so a value that does not fit throws with the full field
	// name and leaves the bytes as they were. An index of -1 means the name gets no brackets.
	void num(level_kind k, int64_t v, std::string_view field, int index = -1, std::string_view suffix = {})
	{
		if (!fits(k, v))
			throw std::invalid_argument("value " + std::to_string(v) + " does not fit " + name(field, index, suffix));
		const std::size_t at = pos();
		// The unsigned conversion gives two's complement bits, taken lowest byte first. As an s16,
		// -2 is stored as fe ff.
		const auto u = static_cast<uint64_t>(v);
		for (int b = 0; b < level_kind_size(k); ++b)
			bytes += static_cast<char>((u >> (8 * b)) & 0xff);
		if (list)
			fields.push_back({name(field, index, suffix), at, level_kind_size(k), v});
	}

	void text(const std::string &s, std::string_view field)
	{
		// The entry is made before the bytes are appended so that pos() is still the start of the
		// text.
		if (list)
			fields.push_back({scope + std::string(field), pos(), static_cast<int>(s.size()), 0});
		bytes += s;
	}

	// Filler gets no entry in the field list, so it cannot be overridden by name.
	void gap(std::size_t n) { bytes.append(n, static_cast<char>(gap_fill)); }

	// Overwrites bytes already written, without a range check; only the low size bytes of v are
	// kept. Nothing moves, so positions taken earlier stay valid.
	void patch(std::size_t at, int64_t v, int size)
	{
		const auto u = static_cast<uint64_t>(v);
		for (int b = 0; b < size; ++b)
			bytes[at + static_cast<std::size_t>(b)] = static_cast<char>((u >> (8 * b)) & 0xff);
		// Keeps the list in step with the patched bytes. Size is compared as well as offset
		// because an empty text field starts at the same offset as the field after it.
		if (list)
			for (level_field_entry &f : fields)
				if (f.offset == at && f.size == size)
					f.value = v;
	}

	// Writes every element the layout names, set or not, so a record has the same length however
	// little of it is filled in. Fields with one element are listed without an index, as "type"
	// beside "pos[2]".
	void record(const level_layout &layout, const level_record &r)
	{
		for (const level_field &f : layout)
			for (int e = 0; e < f.count; ++e)
				num(f.kind, r.get(layout, f.name, e), f.name, f.count > 1 ? e : -1);
	}

private:
	std::string name(std::string_view field, int index, std::string_view suffix) const
	{
		std::string n = scope;
		n += field;
		if (index >= 0)
			n += "[" + std::to_string(index) + "]";
		n += suffix;
		return n;
	}
};

std::string indexed(const char *table, std::size_t i)
{
	return std::string(table) + "[" + std::to_string(i) + "].";
}

// record() looks only at names from the layout, so without this check a misspelt name would be
// dropped silently and the fill written in its place.
void check_names(const level_record &r, const std::set<std::string> &allowed, const std::string &what)
{
	for (const auto &[name, v] : r.values)
		if (!allowed.count(name))
			throw std::invalid_argument(what + " has no field " + name);
}

std::set<std::string> names_of(const level_layout &l)
{
	std::set<std::string> n;
	for (const level_field &f : l)
		n.insert(f.name);
	return n;
}

// Tells whether the mine's segment entries can hold special data. Versions 2 to 4 have none, and
// from version 6 it moves to the segment2 records.
bool reads_special(int version)
{
	return version == 5 || version <= 1;
}

// Compares with the defaults of level_segment. Ambient is left out because only the segment2
// records store it.
bool has_special_data(const level_segment &s)
{
	return s.special != 0 || s.matcen != -1 || s.value != 0;
}

// What a reader finds for one segment: its masks, children and wall numbers.
struct decoded_segment {
	uint8_t mask;   // children mask (0x7f in the old form)
	uint8_t wmask;  // wall mask (0x3f in the old form)
	int children[6];
	int wall_byte[6];  // the byte stored, -1 when none is
	int wall[6];       // the wall number read
};

// Works out the masks once so that the writer and the listings make the same choices. An explicit
// children_mask wins over the children; a child outside the mask reads as -1 even if the segment
// names one.
decoded_segment decode(const level_data &level, const level_segment &s)
{
	// Zeroed because both masks are built up by or-ing in bits.
	decoded_segment d{};
	const bool old = level.form == mine_form::old;
	if (old)
		d.mask = 0x7f;
	else if (s.children_mask)
		d.mask = *s.children_mask;
	else {
		// A child of -2 (outside) also sets its bit. Children 4, -1, -2, -1, -1, -1 give mask
		// 0x05, and special data in version 5 makes it 0x45.
		for (int k = 0; k < 6; ++k)
			if (s.children[k] != -1)
				d.mask |= static_cast<uint8_t>(1 << k);
		if (reads_special(level.header.version) && has_special_data(s))
			d.mask |= 0x40;
	}
	for (int k = 0; k < 6; ++k) {
		d.children[k] = d.mask & (1 << k) ? s.children[k] : -1;
		const level_side &side = s.sides[k];
		// The old form has no wall mask, so all six bits are set and a side without a wall stores
		// 255. In the current form a side is left out only if it has neither a wall number nor an
		// explicit byte.
		if (old || side.wall_byte || side.wall != -1) {
			d.wmask |= static_cast<uint8_t>(1 << k);
			d.wall_byte[k] = side.wall_byte ? *side.wall_byte : side.wall == -1 ? 255 : side.wall;
		} else
			d.wall_byte[k] = -1;
		// 254 would be one past the 254 walls: no wall, like 255.
		d.wall[k] = d.wall_byte[k] < 0 || d.wall_byte[k] >= 254 ? -1 : d.wall_byte[k];
	}
	return d;
}

// Uses the decoded values, not the segment's own, because an explicit mask or wall byte changes
// what a reader sees. A side with a child, wall 3 and wall_byte 255 counts as having no wall, and
// so has no textures.
bool decoded_has_textures(const decoded_segment &d, int k)
{
	return d.children[k] == -1 || d.wall[k] != -1;
}

// The sizes of the mine and of the header itself are not known yet, so both offsets are written as
// 0 and their positions handed back for write_level to patch.
void write_header(emitter &e, const level_data &level, std::size_t &mine_at, std::size_t &game_at)
{
	const level_header &h = level.header;
	if (h.version < 1 || h.version > 8)
		throw std::invalid_argument("level version " + std::to_string(h.version) + " is not 1 to 8");
	e.scope = "header.";
	e.num(lk::s32, h.signature, "signature");
	e.num(lk::s32, h.version, "version");
	mine_at = e.pos();
	e.num(lk::s32, 0, "mine_offset");
	game_at = e.pos();
	e.num(lk::s32, 0, "gamedata_offset");
	if (h.version >= 8) {
		e.num(lk::s32, 0, "reserved_int");
		e.num(lk::s16, 0, "reserved_short");
		e.num(lk::u8, 0, "reserved_byte");
	}
	if (h.version <= 4)
		e.num(lk::s32, 0, "reserved");
	if (h.version >= 2)
		e.text(h.palette + h.palette_end, "palette");
	if (h.version >= 3)
		e.num(lk::s32, h.reactor_time, "reactor_time");
	if (h.version >= 4)
		e.num(lk::s32, h.reactor_strength, "reactor_strength");
	if (h.version >= 7) {
		e.num(lk::s32, static_cast<int64_t>(h.flickering_lights.size()), "flicker_count");
		const level_layout fl = flickering_light_layout();
		const std::set<std::string> names = names_of(fl);
		for (std::size_t i = 0; i < h.flickering_lights.size(); ++i) {
			check_names(h.flickering_lights[i], names, "flickering light");
			e.scope = indexed("flicker", i);
			e.record(fl, h.flickering_lights[i]);
		}
		// Restores the scope so that the fields after the lights are not listed under the last
		// light.
		e.scope = "header.";
	} else if (!h.flickering_lights.empty())
		throw std::invalid_argument("flickering lights need level version 7");
	if (h.version >= 6) {
		// The rows that follow are listed by their index in secret_orient, not their place in the
		// file: elements 0 to 2 come first, then 6 to 8, then 3 to 5.
		e.num(lk::s32, h.secret_segment, "secret_segment");
		// Stored right, forward, up.
		for (int row : {0, 2, 1})
			for (int c = 0; c < 3; ++c)
				e.num(lk::fix, h.secret_orient[row * 3 + c], "secret_orient", row * 3 + c);
	}
}

// The segment's order of parts depends on both version and form, and a reader has no field markers
// to recover by. Each part must therefore appear exactly when the masks say so.
void write_mine(emitter &e, const level_data &level, level_result &r)
{
	const int version = level.header.version;
	const bool old = level.form == mine_form::old;
	if (level.vertices.size() % 3)
		throw std::invalid_argument("vertices need three coordinates each");
	const auto n_vertices = static_cast<int64_t>(level.vertices.size() / 3);
	const auto n_segments = static_cast<int64_t>(level.segments.size());
	e.scope = "mine.";
	e.num(lk::u8, level.compiled_version, "compiled_version");
	// The range check in num also limits the counts: in the current form more than 32767 vertices
	// or segments throw.
	e.num(old ? lk::s32 : lk::s16, n_vertices, "vertex_count");
	e.num(old ? lk::s32 : lk::s16, n_segments, "segment_count");
	for (int64_t i = 0; i < n_vertices; ++i) {
		e.scope = indexed("vertex", static_cast<std::size_t>(i));
		for (int c = 0; c < 3; ++c)
			e.num(lk::fix, level.vertices[static_cast<std::size_t>(i * 3 + c)], c == 0 ? "x" : c == 1 ? "y" : "z");
	}
	for (std::size_t i = 0; i < level.segments.size(); ++i) {
		const level_segment &s = level.segments[i];
		const decoded_segment d = decode(level, s);
		const std::size_t start = e.pos();
		e.scope = indexed("segment", i);
		if (!old)
			e.num(lk::u8, d.mask, "children_mask");
		// Mask bits choose which children are stored, but the numbers come from the segment. A bit
		// forced by children_mask on a side without a child therefore stores -1.
		auto children = [&] {
			for (int k = 0; k < 6; ++k)
				if (d.mask & (1 << k))
					e.num(lk::s16, s.children[k], "children", k);
		};
		auto verts = [&] {
			for (int k = 0; k < 8; ++k)
				e.num(lk::s16, s.verts[k], "verts", k);
		};
		// Written only if bit 6 of the mask is set, which the old form's 0x7f does for each
		// segment. Callers also limit it by version, so a forced bit 6 in version 8 adds no bytes.
		auto special = [&] {
			if (!(d.mask & 0x40))
				return;
			e.num(lk::u8, s.special, "special");
			// The field is unsigned here, so -1 has to be turned into 255 to pass the range check.
			// The segment2 record uses s8 and takes -1 directly.
			e.num(lk::u8, s.matcen == -1 ? 255 : s.matcen, "matcen");
			e.num(lk::s16, s.value, "value");
		};
		if (version == 5) {
			special();
			verts();
			children();
		} else {
			children();
			verts();
			if (version <= 1)
				special();
		}
		if (version <= 5) {
			// The low 4 bits are lost in the shift, so 0x1234 is stored as 0x123 and reads back as
			// 0x1230. The largest light that fits is 0xfffff.
			if (s.static_light < 0 || (s.static_light >> 4) > UINT16_MAX)
				throw std::invalid_argument("static light " + std::to_string(s.static_light) + " does not fit");
			e.num(lk::u16, s.static_light >> 4, "static_light");
		}
		if (!old)
			e.num(lk::u8, d.wmask, "wall_mask");
		for (int k = 0; k < 6; ++k)
			if (d.wmask & (1 << k))
				e.num(lk::u8, d.wall_byte[k], "wall", k);
		for (int k = 0; k < 6; ++k) {
			if (!decoded_has_textures(d, k))
				continue;
			const level_side &side = s.sides[k];
			e.scope = indexed("segment", i) + "side[" + std::to_string(k) + "].";
			if (old) {
				e.num(lk::s16, side.base, "base");
				e.num(lk::s16, side.overlay, "overlay");
			} else {
				// Bit 15 of the stored word says whether an overlay follows, so a base texture
				// that reached it would change how the next bytes are read.
				if (side.base < 0 || side.base > 0x7fff)
					throw std::invalid_argument("base texture " + std::to_string(side.base) + " does not fit 15 bits");
				// overlay_word forces the word out even for overlay 0. Base 5 with overlay 3 is
				// stored as 0x8005 and then 3; without an overlay it is just 0x0005.
				const bool overlay = side.overlay != 0 || side.overlay_word;
				e.num(lk::u16, side.base | (overlay ? 0x8000 : 0), "base");
				if (overlay)
					e.num(lk::s16, side.overlay, "overlay");
			}
			for (int c = 0; c < 4; ++c) {
				const level_uvl &uvl = side.uvls[c];
				if (uvl.l < 0)
					throw std::invalid_argument("negative corner light");
				// The shifts drop the low 5 bits of u and v and the lowest bit of l. The range
				// check applies to the shifted value, so u may run from -1048576 to 1048575 and l
				// up to 131071.
				e.num(lk::s16, uvl.u >> 5, "uvl", c, ".u");
				e.num(lk::s16, uvl.v >> 5, "uvl", c, ".v");
				e.num(lk::u16, uvl.l >> 1, "uvl", c, ".l");
			}
			e.scope = indexed("segment", i);
		}
		// One map entry per segment is costly in a big mine, so these are kept only along with the
		// field list.
		if (e.list)
			r.blocks["segment[" + std::to_string(i) + "]"] = {start, e.pos() - start};
	}
	// These records come after all segments, not within them. The light is stored whole here,
	// while matcen and value must fit a signed byte.
	if (version >= 6) {
		const std::size_t start = e.pos();
		for (std::size_t i = 0; i < level.segments.size(); ++i) {
			const level_segment &s = level.segments[i];
			e.scope = indexed("segment2", i);
			e.num(lk::u8, s.special, "special");
			e.num(lk::s8, s.matcen, "matcen");
			e.num(lk::s8, s.value, "value");
			e.num(lk::u8, s.ambient, "ambient");
			e.num(lk::fix, s.static_light, "static_light");
		}
		r.blocks["segment2"] = {start, e.pos() - start};
	}
}

// Holds a pointer to the records, so the vector must outlive the table.
struct table_ref {
	const char *name;
	const std::vector<level_record> *records;
	level_layout layout;
};

// Counts sit at fixed offsets from the start of the section, so the gaps below are part of the
// format: changing one moves every count after it.
void write_gamedata(emitter &e, const level_data &level, level_result &r)
{
	const level_gamedata &g = level.game;
	const int v = g.version;
	const std::size_t start = e.pos();
	e.scope = "gamedata.";
	e.num(lk::s16, g.signature, "signature");
	e.num(lk::s16, v, "version");
	// 4 bytes of signature and version plus these 31 put the object offset at 35. The later gaps
	// work the same way: 35 + 4 + 4 + 8 = 51 for the wall count.
	e.gap(31);
	const std::size_t object_offset_at = e.pos();
	e.num(lk::s32, 0, "object_offset");
	e.num(lk::s32, static_cast<int64_t>(g.objects.size()), "object_count");
	e.gap(8);
	e.num(lk::s32, static_cast<int64_t>(g.walls.size()), "wall_count");
	e.gap(20);
	e.num(lk::s32, static_cast<int64_t>(g.triggers.size()), "trigger_count");
	e.gap(24);
	e.num(lk::s32, 0, "unused");
	e.gap(4);
	e.num(lk::s32, static_cast<int64_t>(g.matcens.size()), "matcen_count");
	e.gap(4);
	if (v >= 29) {
		e.gap(4);
		e.num(lk::s32, static_cast<int64_t>(g.dl_indices.size()), "dl_index_count");
		e.gap(8);
		e.num(lk::s32, static_cast<int64_t>(g.delta_lights.size()), "delta_light_count");
		e.gap(4);
	} else if (!g.dl_indices.empty() || !g.delta_lights.empty())
		throw std::invalid_argument("light source indices and delta lights need game-data version 29");
	e.text(g.level_name + (v >= 31 ? g.level_name_end : std::string(1, '\0')), "level_name");
	e.num(lk::s16, static_cast<int64_t>(g.pof_names.size()), "pof_count");
	for (std::size_t i = 0; i < g.pof_names.size(); ++i) {
		const std::string &n = g.pof_names[i];
		// Each name takes 13 bytes, so 12 characters leave room for at least one NUL. A
		// 9-character name is followed by four.
		if (n.size() > 12)
			throw std::invalid_argument("model-file name " + n + " is longer than 12 characters");
		e.text(n + std::string(13 - n.size(), '\0'), "pof_name[" + std::to_string(i) + "]");
	}
	e.gap(static_cast<std::size_t>(g.objects_gap));
	if (g.no_objects && !g.objects.empty())
		throw std::invalid_argument("objects with no object offset");
	// Patched only after the optional gap, so the offset points at the first object. It counts
	// from the start of the file, not of this section.
	e.patch(object_offset_at, g.no_objects ? -1 : static_cast<int64_t>(e.pos()), 4);

	std::size_t at = e.pos();
	for (std::size_t i = 0; i < g.objects.size(); ++i) {
		check_names(g.objects[i], object_field_names(), "object");
		e.scope = indexed("object", i);
		e.record(object_record_layout(g.objects[i], v), g.objects[i]);
	}
	r.blocks["objects"] = {at, e.pos() - at};

	// Wrapped in a vector of one so that it can go through the same loop as the tables. It has no
	// count in the file and is written even when nothing in it is set.
	const std::vector<level_record> reactor{g.reactor_triggers};
	const table_ref tables[] = {
		{"wall", &g.walls, wall_record_layout()},
		{"trigger", &g.triggers, trigger_record_layout(v)},
		{"reactor_triggers", &reactor, reactor_triggers_layout()},
		{"matcen", &g.matcens, matcen_record_layout(v)},
		{"dl_index", &g.dl_indices, dl_index_layout()},
		{"delta_light", &g.delta_lights, delta_light_layout()},
	};
	// The tables follow one another without gaps or offsets, so their order in the array is the
	// order in the file.
	for (const table_ref &t : tables) {
		const std::string block = t.name == std::string("reactor_triggers") ? t.name : std::string(t.name) + "s";
		// Nothing is lost by skipping: records in these two tables have already thrown above when
		// the version is below 29.
		if (v < 29 && (block == "dl_indexs" || block == "delta_lights"))
			continue;
		const std::set<std::string> names = names_of(t.layout);
		at = e.pos();
		for (std::size_t i = 0; i < t.records->size(); ++i) {
			check_names((*t.records)[i], names, t.name);
			// The address of the vector tells the single reactor record apart, giving names such
			// as "reactor_triggers.num_links" without an index.
			e.scope = t.records == &reactor ? std::string("reactor_triggers.") : indexed(t.name, i);
			e.record(t.layout, (*t.records)[i]);
		}
		r.blocks[block == "dl_indexs" ? "dl_indices" : block] = {at, e.pos() - at};
	}
	r.blocks["gamedata"] = {start, e.pos() - start};
}

std::string joined(const int *v, int n)
{
	std::string s;
	for (int i = 0; i < n; ++i)
		s += " " + std::to_string(v[i]);
	return s;
}

// Needs one layout per record, since objects differ in theirs. Values come through get(), so unset
// elements show their fill, and single fields are shown with [0] here, unlike in the field list.
void list_records(std::string &out, const char *table, const std::vector<level_record> &records,
                  const std::vector<level_layout> &layouts)
{
	out += std::string("table ") + table + " " + std::to_string(records.size()) + "\n";
	for (std::size_t i = 0; i < records.size(); ++i)
		for (const level_field &f : layouts[i])
			for (int e = 0; e < f.count; ++e)
				out += std::to_string(i) + " " + f.name + "[" + std::to_string(e) + "] " +
				       std::to_string(records[i].get(layouts[i], f.name, e)) + "\n";
}

} // namespace

// Runs without a field list; the range checks of num still apply.
std::string level_record_bytes(const level_layout &layout, const level_record &record)
{
	check_names(record, names_of(layout), "record");
	emitter e(false, 0);
	e.record(layout, record);
	return e.bytes;
}

bool side_has_textures(const level_data &level, const level_segment &seg, int side)
{
	return decoded_has_textures(decode(level, seg), side);
}

// Computes from the level itself, by the same decode and shifts as the writer, what a reader would
// get. It does no range checks of its own, and overrides given to write_level do not show in it.
std::string mine_listing(const level_data &level)
{
	const int version = level.header.version;
	std::string out = "vertices " + std::to_string(level.vertices.size() / 3) + "\n";
	for (std::size_t i = 0; i + 2 < level.vertices.size(); i += 3)
		out += "vertex " + std::to_string(i / 3) + " " + std::to_string(level.vertices[i]) + " " +
		       std::to_string(level.vertices[i + 1]) + " " + std::to_string(level.vertices[i + 2]) + "\n";
	out += "segments " + std::to_string(level.segments.size()) + "\n";
	for (std::size_t i = 0; i < level.segments.size(); ++i) {
		const level_segment &s = level.segments[i];
		const decoded_segment d = decode(level, s);
		int special = 0, matcen = -1, value = 0;
		if (version >= 6) {
			special = s.special;
			matcen = static_cast<int8_t>(s.matcen);
			value = static_cast<int8_t>(s.value);
		} else if (reads_special(version) && (d.mask & 0x40)) {
			special = s.special;
			// Goes through the stored byte and back to a signed one, so -1 becomes 255 and then -1
			// again, while 200 shows as -56.
			matcen = static_cast<int8_t>(static_cast<uint8_t>(s.matcen == -1 ? 255 : s.matcen));
			value = static_cast<int8_t>(s.value & 0xff);
		}
		// Up to version 5 this undoes the stored shift, so 0x1234 shows as 0x1230.
		const int32_t light = version >= 6 ? s.static_light : ((s.static_light >> 4) & 0xffff) << 4;
		out += "segment " + std::to_string(i) + " children" + joined(d.children, 6) + " verts" + joined(s.verts, 8) +
		       " special " + std::to_string(special) + " matcen " + std::to_string(matcen) + " value " +
		       std::to_string(value) + " light " + std::to_string(light) + "\n";
		for (int k = 0; k < 6; ++k) {
			const level_side &side = s.sides[k];
			int base = 0, overlay = 0;
			int32_t uvl[12] = {};
			if (decoded_has_textures(d, k)) {
				if (level.form == mine_form::old) {
					base = static_cast<int16_t>(side.base);
					overlay = static_cast<int16_t>(side.overlay);
				} else {
					base = side.base & 0x7fff;
					overlay = side.overlay;
				}
				for (int c = 0; c < 4; ++c) {
					// Shifts down as the writer does and scales back up, so the listing shows the
					// lost precision: a u of 100 is stored as 3 and shows as 96, and an l of 101
					// shows as 100.
					uvl[c * 3] = static_cast<int16_t>(side.uvls[c].u >> 5) * 32;
					uvl[c * 3 + 1] = static_cast<int16_t>(side.uvls[c].v >> 5) * 32;
					uvl[c * 3 + 2] = ((side.uvls[c].l >> 1) & 0xffff) << 1;
				}
			}
			out += "side " + std::to_string(i) + " " + std::to_string(k) + " wall " + std::to_string(d.wall[k]) +
			       " base " + std::to_string(base) + " overlay " + std::to_string(overlay) + " uvl" + joined(uvl, 12) + "\n";
		}
	}
	return out;
}

// The sections must be written in this order, as each offset is the length of the bytes so far.
// Exceptions from any step leave the caller without a result.
level_result write_level(const level_data &level, const level_options &options)
{
	level_result r;
	// Overrides are looked up by name, so they need the field list even if the caller did not ask
	// for it.
	emitter e(options.list_fields || !options.overrides.empty(), options.gap_fill);
	std::size_t mine_at = 0, game_at = 0;
	write_header(e, level, mine_at, game_at);
	r.blocks["header"] = {0, e.pos()};

	const std::size_t mine = e.pos();
	e.patch(mine_at, static_cast<int64_t>(mine), 4);
	write_mine(e, level, r);
	r.blocks["mine"] = {mine, e.pos() - mine};

	e.patch(game_at, static_cast<int64_t>(e.pos()), 4);
	write_gamedata(e, level, r);

	// Applied after both offsets are patched, so they can replace those too. Changing a count or
	// version this way alters only its own bytes; the rest stays laid out as before.
	for (const auto &o : options.overrides) {
		const std::string &name = o.first;
		const int64_t value = o.second;
		auto f = std::find_if(e.fields.begin(), e.fields.end(), [&](const level_field_entry &x) { return x.name == name; });
		if (f == e.fields.end() || f->size > 4 || name.find("palette") != std::string::npos)
			throw std::invalid_argument("no numeric field " + name + " to override");
		e.patch(f->offset, value, f->size);
	}
	if (options.pad_to) {
		if (e.bytes.size() > options.pad_to)
			throw std::invalid_argument("the level is longer than " + std::to_string(options.pad_to) + " bytes");
		e.bytes.resize(options.pad_to, '\0');
	}
	r.bytes = std::move(e.bytes);
	// A list built only for the overrides is not handed on.
	if (options.list_fields)
		r.fields = std::move(e.fields);
	r.mine = mine_listing(level);

	// The manifest text needs the records; keep what it lists.
	std::string head = "level " + std::to_string(level.header.version) + " " +
	                   (level.form == mine_form::old ? "old" : "current") + "\n";
	const level_header &h = level.header;
	const level_gamedata &g = level.game;
	head += "header signature " + std::to_string(h.signature) + " palette " + h.palette + " reactor_time " +
	        std::to_string(h.reactor_time) + " reactor_strength " + std::to_string(h.reactor_strength) +
	        " secret_segment " + std::to_string(h.secret_segment) + " secret_orient";
	for (int32_t x : h.secret_orient)
		head += " " + std::to_string(x);
	head += "\ngamedata version " + std::to_string(g.version) + " name " + g.level_name + "\n";
	for (std::size_t i = 0; i < g.pof_names.size(); ++i)
		head += "pof " + std::to_string(i) + " " + g.pof_names[i] + "\n";
	head += "count vertices " + std::to_string(level.vertices.size() / 3) + "\n";
	head += "count segments " + std::to_string(level.segments.size()) + "\n";
	const std::pair<const char *, std::size_t> counts[] = {
		{"flickering_lights", h.flickering_lights.size()}, {"objects", g.objects.size()},
		{"walls", g.walls.size()},                         {"triggers", g.triggers.size()},
		{"matcens", g.matcens.size()},                     {"dl_indices", g.dl_indices.size()},
		{"delta_lights", g.delta_lights.size()}};
	for (const auto &[name, n] : counts)
		head += std::string("count ") + name + " " + std::to_string(n) + "\n";
	std::string tables;
	// Gives each record of a table its own copy of the one layout, as list_records expects.
	auto same = [](const std::vector<level_record> &v, const level_layout &l) { return std::vector<level_layout>(v.size(), l); };
	list_records(tables, "flickering_lights", h.flickering_lights, same(h.flickering_lights, flickering_light_layout()));
	// Must be built from the same records and version as in write_gamedata, so that the listing
	// names the fields that were written.
	std::vector<level_layout> object_layouts;
	for (const level_record &o : g.objects)
		object_layouts.push_back(object_record_layout(o, g.version));
	list_records(tables, "objects", g.objects, object_layouts);
	list_records(tables, "walls", g.walls, same(g.walls, wall_record_layout()));
	list_records(tables, "triggers", g.triggers, same(g.triggers, trigger_record_layout(g.version)));
	list_records(tables, "reactor_triggers", {g.reactor_triggers}, {reactor_triggers_layout()});
	list_records(tables, "matcens", g.matcens, same(g.matcens, matcen_record_layout(g.version)));
	list_records(tables, "dl_indices", g.dl_indices, same(g.dl_indices, dl_index_layout()));
	list_records(tables, "delta_lights", g.delta_lights, same(g.delta_lights, delta_light_layout()));
	r.manifest_head = head;
	r.manifest_tables = tables;
	return r;
}

// Blocks come out in the map's name order, not in file order. Field lines appear only if the list
// was kept.
std::string level_result::manifest() const
{
	std::string out = manifest_head;
	// The test for a leading "segment[" leaves out the entries for single segments but keeps
	// "segment2", as the bracket is part of the prefix.
	for (const auto &[name, b] : blocks)
		if (name.rfind("segment[", 0) != 0)
			out += "block " + name + " " + std::to_string(b.first) + " " + std::to_string(b.second) + "\n";
	out += mine;
	out += manifest_tables;
	for (const level_field_entry &f : fields)
		out += "field " + f.name + " " + std::to_string(f.offset) + " " + std::to_string(f.size) + " " + std::to_string(f.value) + "\n";
	return out;
}

} // namespace qtools
