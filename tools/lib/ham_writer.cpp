/*
 * Turns a ham_data into the bytes of a game data file, a text manifest of the same values and a
 * map from section names to byte offsets, and also makes two sets of such data. write_ham checks
 * the parallel lists, appends the sections to one buffer in a fixed order and, below version 3,
 * goes back to fill in where the sound table landed. ham_tables gives the tables again for the
 * manifest, so the two must be kept in step. The data makers number bitmaps and sounds in order of
 * request, which makes the order of their calls part of the result.
 */
#include "ham_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

using k = field_kind;

// Picks the element width by table name. The writer and the manifest both come through here, so
// they agree on it; a name not listed gets 16 bits unsigned, so a new table that holds -1 needs
// its own case.
record_layout ham_number_layout(const std::string &table)
{
	if (table == "sounds" || table == "alt_sounds")
		return number_layout(k::u8);
	if (table == "dying_models" || table == "dead_models")
		return number_layout(k::s32);
	return number_layout(k::u16);
}

// Pairs each table with its layout in the order the manifest prints them. write_ham lays out the
// bytes by its own sequence of calls, so a new table has to be added in both places.
std::vector<ham_table> ham_tables(const ham_data &d)
{
	auto numbers = [](const std::string &name, const std::vector<int64_t> &v) {
		return ham_table{name, ham_number_layout(name), number_records(v)};
	};
	// Only the fixed-size records count as a table; the models' code goes into the file as one
	// block and does not appear in the manifest.
	std::vector<record_values> models;
	for (const ham_model &m : d.models)
		models.push_back(m.record);
	return {
		numbers("textures", d.textures),
		{"tmap_info", tmap_info_layout(), d.tmap_info},
		numbers("sounds", d.sounds),
		numbers("alt_sounds", d.alt_sounds),
		{"vclips", vclip_layout(), d.vclips},
		{"effects", eclip_layout(), d.effects},
		{"wall_anims", wclip_layout(), d.wall_anims},
		{"robots", robot_info_layout(), d.robots},
		{"joints", jointpos_layout(), d.joints},
		{"weapons", weapon_layout(d.version), d.weapons},
		{"powerups", powerup_layout(), d.powerups},
		{"models", polymodel_layout(), models},
		numbers("dying_models", d.dying_models),
		numbers("dead_models", d.dead_models),
		numbers("gauges", d.gauges),
		numbers("gauges_hires", d.gauges_hires),
		numbers("obj_bitmaps", d.obj_bitmaps),
		numbers("obj_bitmap_ptrs", d.obj_bitmap_ptrs),
		{"player_ship", player_ship_layout(), {d.player_ship}},
		numbers("cockpits", d.cockpits),
		{"reactors", reactor_layout(), d.reactors},
		numbers("bitmap_xlat", d.bitmap_xlat),
	};
}

namespace {

// The growing file and the place of each section in it. For a counted table the offset is that of
// its 32-bit count, four bytes before the first record; for a list without a count it is that of
// the first element.
struct ham_out {
	std::string bytes;
	std::map<std::string, std::size_t> offsets;

	// Must be called before the section's bytes are appended. Marking a name a second time
	// replaces its earlier offset.
	void mark(const std::string &name) { offsets[name] = bytes.size(); }
	void count(const std::string &name, std::size_t n)
	{
		mark(name);
		put_le32(bytes, static_cast<uint32_t>(n));
	}
	void records(const record_layout &layout, const std::vector<record_values> &r) { bytes += write_records(layout, r); }
	void numbers(const std::string &table, const std::vector<int64_t> &v)
	{
		bytes += write_records(ham_number_layout(table), number_records(v));
	}
	void value(const std::string &name, int32_t v)
	{
		mark(name);
		put_le32(bytes, static_cast<uint32_t>(v));
	}
};

// Guards lists that share one count in the file: the second list is written without a count of its
// own, so a different length would shift everything after it.
void same_length(std::size_t a, std::size_t b, const char *what)
{
	if (a != b)
		throw std::invalid_argument(std::string("the lists of ") + what + " differ in length");
}

} // namespace

ham_result write_ham(const ham_data &d)
{
	same_length(d.textures.size(), d.tmap_info.size(), "textures");
	same_length(d.sounds.size(), d.alt_sounds.size(), "sounds");
	same_length(d.models.size(), d.dying_models.size(), "dying models");
	same_length(d.models.size(), d.dead_models.size(), "dead models");
	same_length(d.gauges.size(), d.gauges_hires.size(), "gauges");
	same_length(d.obj_bitmaps.size(), d.obj_bitmap_ptrs.size(), "object bitmaps");
	// This table is also written without a count, and no other list gives its length.
	if (d.bitmap_xlat.empty())
		throw std::invalid_argument("a game data file holds at least one bitmap substitute");

	ham_out o;
	o.bytes = "HAM!";
	put_le32(o.bytes, static_cast<uint32_t>(d.version));
	// Holds the place of the sound table's offset, which is not known until everything before that
	// table is written. It is filled in near the end.
	if (d.version < 3)
		o.value("sound_offset", 0);
	o.count("textures", d.textures.size());
	o.numbers("textures", d.textures);
	o.mark("tmap_info");
	o.records(tmap_info_layout(), d.tmap_info);
	o.count("sounds", d.sounds.size());
	o.numbers("sounds", d.sounds);
	o.mark("alt_sounds");
	o.numbers("alt_sounds", d.alt_sounds);
	// Tables that all take the same form, a count and then the records. The pointers refer to
	// lists inside d, so nothing is copied but the layouts.
	const std::pair<const char *, std::pair<record_layout, const std::vector<record_values> *>> lists[] = {
		{"vclips", {vclip_layout(), &d.vclips}},          {"effects", {eclip_layout(), &d.effects}},
		{"wall_anims", {wclip_layout(), &d.wall_anims}},  {"robots", {robot_info_layout(), &d.robots}},
		{"joints", {jointpos_layout(), &d.joints}},       {"weapons", {weapon_layout(d.version), &d.weapons}},
		{"powerups", {powerup_layout(), &d.powerups}},
	};
	for (const auto &[name, table] : lists) {
		o.count(name, table.second->size());
		o.records(table.first, *table.second);
	}
	// First the records of all models, then all their code in the same order. The code blocks have
	// no separators; a block's length is the model_data_size that model_of stored in its record.
	o.count("models", d.models.size());
	for (const ham_model &m : d.models)
		o.records(polymodel_layout(), {m.record});
	o.mark("model_data");
	for (const ham_model &m : d.models)
		o.bytes += m.code;
	// Neither this list nor the next has a count; both have one entry per model, as checked at the
	// start.
	o.mark("dying_models");
	o.numbers("dying_models", d.dying_models);
	o.mark("dead_models");
	o.numbers("dead_models", d.dead_models);
	o.count("gauges", d.gauges.size());
	o.numbers("gauges", d.gauges);
	o.mark("gauges_hires");
	o.numbers("gauges_hires", d.gauges_hires);
	o.count("obj_bitmaps", d.obj_bitmaps.size());
	o.numbers("obj_bitmaps", d.obj_bitmaps);
	o.mark("obj_bitmap_ptrs");
	o.numbers("obj_bitmap_ptrs", d.obj_bitmap_ptrs);
	o.mark("player_ship");
	o.records(player_ship_layout(), {d.player_ship});
	o.count("cockpits", d.cockpits.size());
	o.numbers("cockpits", d.cockpits);
	o.value("first_multi_bitmap", d.first_multi_bitmap);
	o.count("reactors", d.reactors.size());
	o.records(reactor_layout(), d.reactors);
	o.value("marker_model", d.marker_model);
	// Two values under one mark: the destroyed exit's model number lies four bytes after the
	// offset of "exit_models".
	if (d.version < 3) {
		o.value("exit_models", d.exit_model);
		put_le32(o.bytes, static_cast<uint32_t>(d.destroyed_exit_model));
	}
	o.mark("bitmap_xlat");
	o.numbers("bitmap_xlat", d.bitmap_xlat);

	std::string manifest = "ham " + std::to_string(d.version) + "\n";
	sound_result own_table;
	if (d.version <= 2) {
		o.mark("sound_table");
		// Taken before the table is appended, since the table is built for the position where it
		// will start.
		const std::size_t at = o.bytes.size();
		own_table = write_sound_table(d.own_sounds, at);
		o.bytes += own_table.bytes;
		// Overwrites the four placeholder bytes, lowest byte first: a table at 0x1234 gives 34 12
		// 00 00.
		const auto u = static_cast<uint32_t>(at);
		for (int b = 0; b < 4; ++b)
			o.bytes[o.offsets.at("sound_offset") + static_cast<std::size_t>(b)] = static_cast<char>(u >> (8 * b));
		manifest += "table own_sounds\n" + own_table.manifest();
	}

	for (const ham_table &t : ham_tables(d))
		manifest += "table " + t.name + "\n" + records_manifest(t.layout, t.records);
	manifest += "value first_multi_bitmap " + std::to_string(d.first_multi_bitmap) + "\n";
	manifest += "value marker_model " + std::to_string(d.marker_model) + "\n";
	if (d.version < 3) {
		manifest += "value exit_model " + std::to_string(d.exit_model) + "\n";
		manifest += "value destroyed_exit_model " + std::to_string(d.destroyed_exit_model) + "\n";
	}
	// Bitmap and sound references go into the manifest alone; the file itself knows them by
	// number.
	for (const ham_bitmap_ref &b : d.bitmaps)
		manifest += "bitmap " + std::to_string(b.index) + " " + b.name + " " + std::to_string(b.frame) + " " +
		            std::to_string(b.width) + "x" + std::to_string(b.height) + "\n";
	for (const ham_sound_ref &s : d.archive_sounds)
		manifest += "sound " + std::to_string(s.index) + " " + s.name + "\n";
	// From version 3 on, the last member is an empty sound result.
	return {o.bytes, manifest, o.offsets, own_table};
}

// Makes the record from the assembler's manifest and keeps the code beside it. first_texture is
// the model's first texture slot, and simpler_model is a model number plus one, with 0 for none.
ham_model model_of(const assembled_model &m, int n_textures, int first_texture, int simpler_model)
{
	const model_manifest &mm = m.manifest;
	if (mm.sub_objects.size() > 10)
		throw std::invalid_argument("a polygon model has at most 10 sub-objects");
	// Texture numbers inside a model count from 0, so a model given 3 textures may use 0, 1 and 2.
	if (mm.highest_texture >= n_textures)
		throw std::invalid_argument("the model uses more textures than it is given");
	const record_layout l = polymodel_layout();
	record_values r = zero_values(l);
	set_value(r, l, "n_models", static_cast<int64_t>(mm.sub_objects.size()));
	set_value(r, l, "model_data_size", static_cast<int64_t>(m.bytes.size()));
	// Vector fields are flat lists of numbers, three to a vector: sub-object 2 fills elements 6, 7
	// and 8.
	auto put_vec = [&](const char *field, int i, mvec v) { set_values(r, l, field, {v.x, v.y, v.z}, 3 * i); };
	// The distance from the origin to the farthest corner of a box; the three bits of c choose low
	// or high on each axis. A box from (0, 0, 0) to (3, 4, 0) gives 5. Doubles keep the squares of
	// large coordinates from overflowing, and rounding up keeps the sphere from being smaller than
	// the box.
	auto radius = [](mvec lo, mvec hi) {
		double best = 0;
		for (int c = 0; c < 8; ++c) {
			const double x = c & 1 ? hi.x : lo.x, y = c & 2 ? hi.y : lo.y, z = c & 4 ? hi.z : lo.z;
			best = std::max(best, std::sqrt(x * x + y * y + z * z));
		}
		return static_cast<int64_t>(std::ceil(best));
	};
	for (std::size_t i = 0; i < mm.sub_objects.size(); ++i) {
		const sub_object_record &s = mm.sub_objects[i];
		const int n = static_cast<int>(i);
		set_value(r, l, "submodel_ptrs", s.offset, n);
		put_vec("submodel_offsets", n, s.position);
		// The middle of the sub-object's box, whereas the radius below is measured from the
		// sub-object's origin.
		put_vec("submodel_pnts", n, {(s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2, (s.min.z + s.max.z) / 2});
		set_value(r, l, "submodel_rads", radius(s.min, s.max), n);
		// A sub-object without a parent has a negative number here and is stored as 255.
		set_value(r, l, "submodel_parents", s.parent < 0 ? 255 : s.parent, n);
		put_vec("submodel_mins", n, s.min);
		put_vec("submodel_maxs", n, s.max);
	}
	put_vec("mins", 0, mm.min);
	put_vec("maxs", 0, mm.max);
	set_value(r, l, "rad", radius(mm.min, mm.max));
	set_value(r, l, "n_textures", n_textures);
	set_value(r, l, "first_texture", first_texture);
	set_value(r, l, "simpler_model", simpler_model);
	return {r, m.bytes};
}

namespace {

mvec mv(double x, double y, double z)
{
	return {fx(x), fx(y), fx(z)};
}

std::vector<record_values> samples(const record_layout &layout, int n)
{
	std::vector<record_values> v;
	for (int i = 0; i < n; ++i)
		v.push_back(sample_values(layout, i));
	return v;
}

// Consecutive numbers: first 0 and n 3 give 0, 1, 2. A count of zero or less gives an empty list.
std::vector<int64_t> iota(int first, int n)
{
	std::vector<int64_t> v;
	for (int i = 0; i < n; ++i)
		v.push_back(first + i);
	return v;
}

// Gives exactly n values and keeps at least the last one zero as a terminator. "door01.tga" in 13
// becomes its 10 characters and three zeros; a text of 13 characters would lose its last.
std::vector<int64_t> text_bytes(const std::string &text, std::size_t n)
{
	std::vector<int64_t> v(n, 0);
	for (std::size_t i = 0; i < text.size() && i + 1 < n; ++i)
		v[i] = static_cast<unsigned char>(text[i]);
	return v;
}

// Bitmaps and sounds in the order an archive will hold them.
struct references {
	std::vector<ham_bitmap_ref> bitmaps;
	std::vector<ham_sound_ref> sounds;

	int bitmap(const std::string &name, int frame, int w, int h)
	{
		// Bitmap numbers start at 1, so the first one asked for is 1 and number 0 is never handed
		// out.
		const int index = static_cast<int>(bitmaps.size()) + 1;
		bitmaps.push_back({index, name, frame, w, h});
		return index;
	}

	int sound(const std::string &name)
	{
		// Sounds, unlike bitmaps, are numbered from 0, so a sound's number is also its position in
		// the list.
		const int index = static_cast<int>(sounds.size());
		sounds.push_back({index, name});
		return index;
	}
};

// The format must hold exactly one int conversion. The buffer takes 15 characters and the
// terminator; a longer name is cut short.
std::string numbered(const char *format, int n)
{
	char name[16];
	std::snprintf(name, sizeof name, format, n);
	return name;
}

} // namespace

// A small set with a few entries per table. Most records are sample values, with some counts then
// set by hand, and the numbers in the lists are literals that have to fit the references made
// first.
ham_data minimal_ham(int version)
{
	ham_data d;
	d.version = version;
	references refs;
	// These get the numbers 1 to 16. The lists below use them directly, from textures 3 and 4 up
	// to cockpits 14 and 15, so fewer bitmaps here would leave some of those numbers without a
	// picture.
	for (int i = 0; i < 16; ++i)
		refs.bitmap(numbered("min%02d", i), -1, 8, 8);
	for (int i = 0; i < 3; ++i)
		refs.sound(numbered("msnd%d", i));

	d.textures = {3, 4};
	d.tmap_info = samples(tmap_info_layout(), 2);
	d.sounds = {0, 1, 2};
	d.alt_sounds = {255, 0, 1};

	const record_layout vc = vclip_layout();
	d.vclips = samples(vc, 2);
	set_value(d.vclips[0], vc, "num_frames", 30);
	set_value(d.vclips[1], vc, "num_frames", 3);
	const record_layout ec = eclip_layout();
	d.effects = samples(ec, 1);
	set_value(d.effects[0], ec, "vc.num_frames", 7);
	const record_layout wc = wclip_layout();
	d.wall_anims = samples(wc, 1);
	set_value(d.wall_anims[0], wc, "num_frames", 50);
	set_values(d.wall_anims[0], wc, "filename", text_bytes("door01.tga", 13));

	const record_layout ri = robot_info_layout();
	d.robots = samples(ri, 2);
	set_value(d.robots[0], ri, "n_guns", 2);
	set_value(d.robots[1], ri, "n_guns", 8);
	for (record_values &r : d.robots)
		set_values(r, ri, "gun_submodels", {1, 0, 2, 9, 3, 4, 5, 6});
	d.joints = samples(jointpos_layout(), 3);
	d.weapons = samples(weapon_layout(version), 2);
	d.powerups = samples(powerup_layout(), 2);

	// A textured box with a flat pyramid on a sub-object, whose simpler model is a pyramid alone.
	model_stream body = box(mv(-1, -1, -1), mv(1, 1, 1), {true, 0, true});
	// The sub-object's last argument starts at 8, the number of corners the box has already taken.
	body.sub_object(1, mv(0, 1, 0), pyramid(fx(0.5), fx(1), {false, 0x7c00}, 8));
	// The trailing 2 names model 1, the pyramid added next, because simpler models are stored plus
	// one.
	d.models.push_back(model_of(assemble(body), 1, 1, 2));
	d.models.push_back(model_of(assemble(pyramid(fx(1), fx(2), {true, 0, true})), 1, 2));
	// One entry per model, -1 for none: model 0 turns into model 1 while it dies, and model 1 has
	// no dying form.
	d.dying_models = {1, -1};
	d.dead_models = {-1, 0};

	d.gauges = {7, 8};
	d.gauges_hires = {9, 10};
	d.obj_bitmaps = {11, 12, 13};
	d.obj_bitmap_ptrs = {2, 1, 0};
	d.player_ship = sample_values(player_ship_layout(), 0);
	d.cockpits = {14, 15};
	d.first_multi_bitmap = 1;
	const record_layout re = reactor_layout();
	d.reactors = samples(re, 1);
	set_value(d.reactors[0], re, "n_guns", 3);
	d.marker_model = 1;
	d.exit_model = 0;
	d.destroyed_exit_model = 1;
	d.bitmap_xlat = {1, 0, 2};
	// write_ham puts a sound table into the file only for these versions. The names repeat the
	// first two sounds referenced above.
	if (version <= 2)
		d.own_sounds = {{"msnd0", numbered_tone(0, 40)}, {"msnd1", numbered_tone(1, 24)}};
	d.bitmaps = refs.bitmaps;
	d.archive_sounds = refs.sounds;
	return d;
}

namespace {

// The numbers of the complete data: the game's own counts, and every slot of the other tables.
constexpr int N_TEXTURES = 200, N_SOUNDS = 254, N_VCLIPS = 110, N_EFFECTS = 110, N_WALL_ANIMS = 60;
constexpr int FIRST_KIND_BOSS = 45, SHORT_ROLL_ROBOT = 53, LONG_ROLL_ROBOT = 62;
// Some of these are tied together: there is one model per robot, numbered alike, and the joints
// must hold what add_robots makes.
constexpr int N_ROBOTS = 66, N_JOINTS = 1145, N_WEAPONS = 62, N_POWERUPS = 50, N_MODELS = 166;
constexpr int N_GAUGES = 100, N_OBJ_TEXTURES = 422, N_OBJ_SLOTS = 502, N_COCKPITS = 10, N_REACTORS = 7;
constexpr int N_OBJ_PICTURES = 48;
constexpr int VCLIP_FRAMES = 4, EFFECT_FRAMES = 2, WALL_ANIM_FRAMES = 5;
// Model numbers.
constexpr int SIMPLER_MODELS = 66, N_SIMPLER = 10, SHIP_MODEL = 76, REACTOR_MODELS = 80, DEAD_REACTOR_MODELS = 87;
// The order in which add_models appends gives these numbers: robots 0 to 65, simpler robots 66 to
// 75, the ship 76 to 78, one filler, reactors 80 to 86, dead reactors 87 to 93, weapons 94 to 105,
// the marker 106, and fillers up to 165. Nothing compares the two, so a change to either must be
// carried over to the other.
constexpr int WEAPON_MODELS = 94, N_WEAPON_MODELS = 12, MARKER_MODEL = 106;
// Clip numbers.
constexpr int HIT_CLIP = 1, MUZZLE_CLIP = 2, ROBOT_HIT_CLIP = 10, ROBOT_DEATH_CLIP = 11, SHIP_EXPLOSION_CLIP = 58;
// Powerup p plays clip 50 + p, which is 50 to 99, and weapons in flight use 100 to 109, the last
// of the 110 clips.
constexpr int POWERUP_CLIPS = 50, FLIGHT_CLIPS = 100;
// Texture 140 + e belongs to effect e, for e from 0 to 59, which reaches exactly the last of the
// 200 textures. add_clips and add_textures each store one direction of this link.
constexpr int ANIMATED_WALLS = 140, N_ANIMATED_WALLS = 60;

int64_t f(double v)
{
	return fx(v);
}

// Five evenly spaced values from easiest to hardest: 3.0 and 1.0 give 3, 2.5, 2, 1.5, 1. The
// product with the double comes before the division, so no step is lost to integer division.
std::vector<int64_t> by_difficulty(double easiest, double hardest)
{
	std::vector<int64_t> v;
	for (int i = 0; i < 5; ++i)
		v.push_back(fx(easiest + (hardest - easiest) * i / 4));
	return v;
}

// Collects models and hands out texture slots in sequence, so that models added through add do not
// share any.
struct model_builder {
	std::vector<ham_model> models;
	int next_slot = 0;

	// Appends a model that takes n_textures texture slots of its own.
	int add(const model_stream &s, int n_textures, int simpler = 0)
	{
		// The model starts at the first free slot, and only then does the counter move on. With
		// three slots per robot, robot 2 starts at slot 6. The result is the new model's number.
		models.push_back(model_of(assemble(s), n_textures, next_slot, simpler));
		next_slot += n_textures;
		return static_cast<int>(models.size()) - 1;
	}
};

// A robot: a textured body, an arm for each gun, a head; sub-object n is the arm of gun n - 1,
// the head comes last.
model_stream robot_shape(double size, int n_guns)
{
	// Half the edge; arms and head are set 0.25, half their own thickness, beyond the body's faces
	// so that they touch it. The parts use textures 0, 1 and 2, which is why robots are added with
	// three slots.
	const double h = size / 2;
	model_stream s = box(mv(-h, -h, -h), mv(h, h, h), {true, 0, true});
	for (int g = 0; g < n_guns; ++g) {
		// Even guns go to the -x side and odd ones to +x. Each part's last argument moves on by 8,
		// a box's corner count: 8 for the first arm, 16 for the second.
		const double side = g % 2 ? 1 : -1;
		s.sub_object(static_cast<uint16_t>(g + 1), mv(side * (h + 0.25), 0, 0),
		             box(mv(-0.25, -0.25, -0.5), mv(0.25, 0.25, 1), {true, 1, true}, static_cast<uint16_t>(8 * (g + 1))));
	}
	// Comes after the arms so that its number is n_guns + 1; add_robots counts on this when it
	// gives the head its joints.
	s.sub_object(static_cast<uint16_t>(n_guns + 1), mv(0, h + 0.25, 0),
	             box(mv(-0.3, -0.25, -0.3), mv(0.3, 0.25, 0.3), {true, 2, true}, static_cast<uint16_t>(8 * (n_guns + 1))));
	return s;
}

// One to three guns. The model and the robot's record both ask here, so arms and guns match; body,
// three arms and head make five sub-objects, within the ten a model may have.
int robot_guns(int type)
{
	return 1 + type % 3;
}

// The body's edge in units, from 1.5 to 3.5, repeating every five types.
double robot_size(int type)
{
	return 1.5 + (type % 5) * 0.5;
}

// Appends the models strictly in the order of the model number constants, then fills the lists
// that point from one model to another.
void add_models(ham_data &d)
{
	model_builder b;
	for (int r = 0; r < N_ROBOTS; ++r) {
		// Stored plus one, with 0 for none: robot 0 gets 67, which means model 66.
		const int simpler = r < N_SIMPLER ? SIMPLER_MODELS + r + 1 : 0;
		b.add(robot_shape(robot_size(r), robot_guns(r)), 3, simpler);
	}
	// The simpler robots share the first texture slot of their robots.
	for (int r = 0; r < N_SIMPLER; ++r) {
		// Appended without add, because that would take a new slot; next_slot stays where the
		// robots left it.
		const double h = robot_size(r) / 2;
		b.models.push_back(model_of(assemble(box(mv(-h, -h, -h), mv(h, h, h), {true, 0, true})), 1,
		                            get_value(b.models[static_cast<std::size_t>(r)].record, polymodel_layout(), "first_texture")));
	}
	// The ship, as it flies, while it dies and after death.
	for (int i = 0; i < 3; ++i) {
		// The three forms differ in their side pyramids, whose height falls from 1.5 to 1 to 0.5.
		// Each form has two slots of its own.
		model_stream ship = box(mv(-1.5, -0.5, -2), mv(1.5, 0.5, 2), {true, 0, true});
		for (int side = 0; side < 2; ++side)
			ship.sub_object(static_cast<uint16_t>(side + 1), mv(side ? 2 : -2, 0, 0),
			                pyramid(fx(0.5), fx(1.5 - 0.5 * i), {true, 1, true}, static_cast<uint16_t>(8 + 8 * side)));
		b.add(ship, 2);
	}
	// Clutter up to the reactors.
	while (static_cast<int>(b.models.size()) < REACTOR_MODELS)
		b.add(box(mv(-1, -1, -1), mv(1, 1, 1), {false, static_cast<uint16_t>(0x2000 + b.models.size())}), 0);
	// All live reactors first, then all dead ones, so that dead reactor i is seven models after
	// live reactor i.
	for (int dead = 0; dead < 2; ++dead)
		for (int i = 0; i < N_REACTORS; ++i) {
			// A dead reactor is one unit smaller: the first is 3 alive and 2 dead. complete_ham
			// uses the live formula again to place the guns, so the two must change together.
			const double size = 3 + i * 0.5 - dead;
			model_stream reactor = box(mv(-size, -size, -size), mv(size, size, size), {true, 0, true});
			reactor.append(pyramid(fx(size / 2), fx(size * 1.5), {true, 1, true}, 8));
			b.add(reactor, 2);
		}
	for (int i = 0; i < N_WEAPON_MODELS; ++i)
		b.add(pyramid(fx(0.25 + 0.05 * i), fx(1.5), {true, 0, true}), 1);
	// Drawn in a flat colour, so it takes no texture slot.
	b.add(pyramid(fx(0.5), fx(2), {false, 0x03e0}), 0);
	while (static_cast<int>(b.models.size()) < N_MODELS) {
		const double size = 0.5 + static_cast<double>(b.models.size() % 7) * 0.25;
		b.add(box(mv(-size, 0, -size), mv(size, 2 * size, size), {true, 0, true}), 1);
	}
	// The models take 198 slots for robots, 6 for the ship, 28 for reactors, 12 for weapons and 59
	// for the last fillers, 303 of 502 in all.
	if (b.next_slot > N_OBJ_SLOTS)
		throw std::logic_error("the complete data's models take more texture slots than there are");

	d.models = b.models;
	// Both lists need an entry for every model, or write_ham refuses the data.
	d.dying_models.assign(N_MODELS, -1);
	d.dead_models.assign(N_MODELS, -1);
	d.dying_models[SHIP_MODEL] = SHIP_MODEL + 1;
	d.dead_models[SHIP_MODEL] = SHIP_MODEL + 2;
	for (int i = 0; i < N_REACTORS; ++i)
		d.dead_models[static_cast<std::size_t>(REACTOR_MODELS + i)] = DEAD_REACTOR_MODELS + i;
	d.marker_model = MARKER_MODEL;
	// The ship's colours for the other players: its texture slots once more for each.
	d.first_multi_bitmap = static_cast<int32_t>(get_value(d.models[SHIP_MODEL].record, polymodel_layout(), "first_texture"));
}

// Makes robot r from model r, with its guns and joints taken from the same helpers that shaped the
// model. The joints of all robots go into one shared list, to which each robot's record refers by
// index.
void add_robots(ham_data &d)
{
	const record_layout l = robot_info_layout();
	const record_layout jl = jointpos_layout();
	for (int r = 0; r < N_ROBOTS; ++r) {
		record_values v = zero_values(l);
		const int guns = robot_guns(r);
		const double h = robot_size(r) / 2;
		set_value(v, l, "model_num", r);
		for (int g = 0; g < guns; ++g) {
			// One unit forward from the arm's origin, which is where the arm's box ends.
			set_values(v, l, "gun_points", {0, 0, f(1)}, 3 * g);
			// Gun g sits on sub-object g + 1, since sub-object 0 is the body.
			set_value(v, l, "gun_submodels", g + 1, g);
		}
		set_value(v, l, "exp1_vclip_num", ROBOT_HIT_CLIP);
		set_value(v, l, "exp1_sound_num", 20);
		set_value(v, l, "exp2_vclip_num", ROBOT_DEATH_CLIP);
		set_value(v, l, "exp2_sound_num", 21);
		set_value(v, l, "weapon_type", r % 30);
		// Every seventh robot has a second weapon: robot 6 gets 30 + 6, weapon 36. The others
		// store -1.
		set_value(v, l, "weapon_type2", r % 7 == 6 ? 30 + r % 10 : -1);
		set_value(v, l, "n_guns", guns);
		set_value(v, l, "contains_id", r % N_POWERUPS);
		set_value(v, l, "contains_count", 1);
		set_value(v, l, "contains_prob", 4);
		set_value(v, l, "contains_type", 7);
		set_value(v, l, "kamikaze", r % 13 == 12);
		set_value(v, l, "score_value", 100 * (1 + r % 10));
		set_value(v, l, "strength", f(20 + 5 * (r % 10)));
		set_value(v, l, "mass", f(2 + h));
		set_value(v, l, "drag", f(0.1));
		set_values(v, l, "field_of_view", by_difficulty(0.4, 0.0));
		set_values(v, l, "firing_wait", by_difficulty(3.0, 1.0));
		set_values(v, l, "firing_wait2", by_difficulty(4.0, 1.5));
		set_values(v, l, "turn_time", by_difficulty(1.0, 0.5));
		set_values(v, l, "max_speed", by_difficulty(20, 40));
		set_values(v, l, "circle_distance", by_difficulty(30, 10));
		set_values(v, l, "rapidfire_count", {1, 1, 2, 2, 3});
		set_values(v, l, "evade_speed", {0, 1, 2, 3, 4});
		set_value(v, l, "attack_type", r % 11 == 3);
		set_value(v, l, "see_sound", 30);
		set_value(v, l, "attack_sound", 31);
		set_value(v, l, "claw_sound", 32);
		set_value(v, l, "taunt_sound", 33);
		set_value(v, l, "boss_flag", r == 17 || r == 23 ? 1 : r == 64 ? 2 : 0);
		set_value(v, l, "companion", r == 33);
		set_value(v, l, "thief", r == 35);
		set_value(v, l, "death_roll", r == 17 || r == 23 || r == 64 ? 4 : 0);
		set_value(v, l, "deathroll_sound", 34);
		// The boss kinds, flags 21 to 28 on types 45 to 52, and two robots that die slowly: one
		// short roll and one past the longest (6 s).
		if (r >= FIRST_KIND_BOSS && r < FIRST_KIND_BOSS + 8) {
			// These replace the values set above for every robot, so they have to come after them.
			set_value(v, l, "boss_flag", 21 + r - FIRST_KIND_BOSS);
			set_value(v, l, "death_roll", 12);
			set_value(v, l, "deathroll_sound", 35);
		}
		if (r == SHORT_ROLL_ROBOT || r == LONG_ROLL_ROBOT) {
			set_value(v, l, "death_roll", r == SHORT_ROLL_ROBOT ? 5 : 14);
			set_value(v, l, "deathroll_sound", 36);
		}
		set_value(v, l, "behavior", 129);
		set_value(v, l, "aim", 255);
		set_value(v, l, "always_0xabcd", 0xabcd);
		// Row g the arm of gun g, row `guns` the body (the head); one joint per state each.
		for (int row = 0; row <= guns; ++row)
			for (int state = 0; state < 5; ++state) {
				// A pair of joint count and first joint, stored by row and then by state: row 1,
				// state 2 is at elements 14 and 15. The list's size is read before the joint is
				// added, so it is that joint's own index.
				set_values(v, l, "anim_states", {1, static_cast<int64_t>(d.joints.size())}, 2 * (5 * row + state));
				record_values j = zero_values(jl);
				// Row numbers are one below sub-object numbers, so the last row, `guns`, moves the
				// head.
				set_value(j, jl, "jointnum", row + 1);
				// An arm turns a further -0x400 with each state, down to -0x1000; the head turns
				// about another axis, from -0x1000 to 0x1000 with its rest position at state 2.
				if (row < guns)
					set_value(j, jl, "angles", -0x400 * state, 0);
				else
					set_value(j, jl, "angles", 0x800 * (state - 2), 2);
				d.joints.push_back(j);
			}
		d.robots.push_back(v);
	}
	// A robot needs five joints for each gun and for the head, so 10, 15 or 20. The 66 robots make
	// 990, and zero joints fill the rest up to 1145.
	if (d.joints.size() > N_JOINTS)
		throw std::logic_error("the complete data's robots take more joints than the game has");
	while (d.joints.size() < N_JOINTS)
		d.joints.push_back(zero_values(jl));
}

// What the code takes the weapon types it names by number for.
struct weapon_profile {
	int render;  // 1 blob, 2 model, 3 clip; never 0
	double energy;
	int ammo;
	double refire, lifetime, blast, speed_easy, speed_hard;
	bool homing;
	int child;  // -1 none
};

// Starts from a default and lets the lists below change it. No weapon is in two of them now; if
// one were, the later list would win. A weapon in none keeps the default, as 7 does: a clip that
// costs 0.5 energy.
weapon_profile profile_of(int w)
{
	const auto in = [w](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), w) != l.end(); };
	weapon_profile p{w % 4 == 1 ? 1 : w % 4 == 2 ? 2 : w % 4 == 3 ? 3 : 1, 0.5, 0, 0.25, 5, 0, 120, 160, false, -1};
	if (in({0, 1, 2, 3, 30, 31, 12, 13, 14, 33, 34, 6, 10})) {  // lasers and energy shots
		// Changes only the drawing and the energy, where the later cases replace the whole
		// profile.
		p.render = 1;
		p.energy = w >= 30 && w <= 31 ? 0.75 : 0.5;
	}
	if (in({11, 32})) {  // vulcan and gauss take rounds
		p = {1, 0, 1, 0.05, 4, 0, 200, 240, false, -1};
	}
	if (in({8, 15, 17, 18, 36, 37, 39, 40})) {  // missiles
		// Only 15 homes by itself. Weapons 17 and 40 release 19 and 54, which are among the homing
		// children below.
		p = {2, 0, 1, 0.5, 8, 20, 90, 110, w == 15, w == 17 ? 19 : w == 40 ? 54 : -1};
	}
	if (in({19, 29, 47, 49, 54}))  // children home
		p = {1, 0, 0, 0.25, 4, 0, 100, 120, true, -1};
	if (in({16, 38, 51, 53}))  // mines lie still for a long time
		p = {2, 0, 1, 0.25, 600, 30, 0, 0, false, w == 38 ? 47 : -1};
	if (w == 9)  // the flare
		p = {1, 1, 0, 0.25, 30, 0, 60, 60, false, -1};
	if (w == 35)  // the omega cannon's blobs
		p = {3, 0, 0, 0.1, 1, 0, 150, 150, false, -1};
	return p;
}

// Turns each profile into a record. The three picture lists are reused in turn when there are more
// weapons than pictures, and none may be empty, because its size is a divisor.
void add_weapons(ham_data &d, const std::vector<int> &blobs, const std::vector<int> &pictures,
                 const std::vector<int> &hires_pictures)
{
	const record_layout l = weapon_layout(d.version);
	for (int w = 0; w < N_WEAPONS; ++w) {
		const weapon_profile p = profile_of(w);
		record_values v = zero_values(l);
		const int render = p.render;
		set_value(v, l, "render_type", render);
		// The render type decides which reference is filled: a model for type 2, a flight clip for
		// type 3, and -1 for the one not used. Weapon 17 gets model 94 + 5, which is 99.
		set_value(v, l, "model_num", render == 2 ? WEAPON_MODELS + w % N_WEAPON_MODELS : -1);
		set_value(v, l, "inner_model_num", -1);
		set_value(v, l, "muzzle_vclip", MUZZLE_CLIP);
		set_value(v, l, "robot_hit_vclip", HIT_CLIP);
		set_value(v, l, "fire_sound", 100 + w);
		set_value(v, l, "wall_hit_vclip", HIT_CLIP);
		set_value(v, l, "shots_per_firing", 1);
		set_value(v, l, "robot_hit_sound", 170);
		set_value(v, l, "ammo_cost", p.ammo);
		set_value(v, l, "flight_vclip", render == 3 ? FLIGHT_CLIPS + w % 10 : -1);
		set_value(v, l, "wall_hit_sound", 171);
		set_value(v, l, "is_material", render == 2);
		set_value(v, l, "homing", p.homing);
		set_value(v, l, "speed_variance", 128);
		set_value(v, l, "trail_size", render == 2 ? 8 : 0);
		// The weapon layout depends on the version, so these fields, like the high-resolution
		// picture below, are set only from version 3 on.
		if (d.version > 2) {
			set_value(v, l, "child_weapon", p.child);
			set_value(v, l, "net_damage_scale", f(1));
		}
		set_value(v, l, "energy_cost", f(p.energy));
		set_value(v, l, "refire_time", f(p.refire));
		set_value(v, l, "blob_bitmap", blobs[static_cast<std::size_t>(w) % blobs.size()]);
		set_value(v, l, "blob_size", f(1));
		set_value(v, l, "muzzle_size", f(0.5));
		set_value(v, l, "impact_size", f(render == 2 ? 4 : 1.5));
		set_values(v, l, "strength", by_difficulty(10 + w % 5, 20 + w % 5));
		set_values(v, l, "speed", by_difficulty(p.speed_easy, p.speed_hard));
		set_value(v, l, "mass", f(1));
		set_value(v, l, "thrust", 0);
		set_value(v, l, "length_to_width", f(10));
		set_value(v, l, "light", f(0.5));
		set_value(v, l, "lifetime", f(p.lifetime));
		set_value(v, l, "blast_radius", f(p.blast));
		set_value(v, l, "picture", pictures[static_cast<std::size_t>(w) % pictures.size()]);
		if (d.version > 2)
			set_value(v, l, "hires_picture", hires_pictures[static_cast<std::size_t>(w) % hires_pictures.size()]);
		d.weapons.push_back(v);
	}
}

// Fills three clip tables. The first two ask for new bitmaps frame by frame, so a clip's frames
// have consecutive numbers; door clips use fixed numbers instead.
void add_clips(ham_data &d, references &refs)
{
	const record_layout vc = vclip_layout();
	const int64_t frame_time = f(1.0 / 15);
	for (int c = 0; c < N_VCLIPS; ++c) {
		record_values v = zero_values(vc);
		// Play time is derived from the frame time, here 4/15 of a second, so both stay in
		// agreement if the frame count changes.
		set_value(v, vc, "play_time", frame_time * VCLIP_FRAMES);
		set_value(v, vc, "num_frames", VCLIP_FRAMES);
		set_value(v, vc, "frame_time", frame_time);
		set_value(v, vc, "flags", c % 10 == 9);
		set_value(v, vc, "sound_num", c < 60 ? 40 + c : -1);
		for (int i = 0; i < VCLIP_FRAMES; ++i)
			set_value(v, vc, "frames", refs.bitmap(numbered("vc%03d", c), i, 32, 32), i);
		set_value(v, vc, "light_value", c < 60 ? f(0.5) : 0);
		d.vclips.push_back(v);
	}

	const record_layout ec = eclip_layout();
	for (int e = 0; e < N_EFFECTS; ++e) {
		record_values v = zero_values(ec);
		set_value(v, ec, "vc.play_time", f(1));
		set_value(v, ec, "vc.num_frames", EFFECT_FRAMES);
		set_value(v, ec, "vc.frame_time", f(1.0 / EFFECT_FRAMES));
		set_value(v, ec, "vc.sound_num", -1);
		for (int i = 0; i < EFFECT_FRAMES; ++i)
			set_value(v, ec, "vc.frames", refs.bitmap(numbered("ec%03d", e), i, 64, 64), i);
		set_value(v, ec, "wall_texture", e < N_ANIMATED_WALLS ? ANIMATED_WALLS + e : -1);
		// Effects 60 to 79 animate object textures 0 to 19; those from 80 on are tied to no
		// texture.
		set_value(v, ec, "object_texture", e >= N_ANIMATED_WALLS && e < 80 ? e - N_ANIMATED_WALLS : -1);
		set_value(v, ec, "critical_clip", -1);
		// The lights' clips (textures 180 on) break into their texture's destroyed one: shootable
		// monitors and lamps.
		const int texture = e < N_ANIMATED_WALLS ? ANIMATED_WALLS + e : -1;
		// Effect 40 runs on texture 180 and breaks into texture 100. add_textures uses the same
		// distance of 80 for "destroyed", so both must change together.
		set_value(v, ec, "destroyed_bitmap", texture >= 180 ? texture - 80 : -1);
		set_value(v, ec, "destroyed_vclip", e < N_ANIMATED_WALLS && e % 6 == 0 ? ROBOT_DEATH_CLIP : -1);
		set_value(v, ec, "destroyed_eclip", -1);
		set_value(v, ec, "destroyed_size", e % 6 == 0 ? f(20) : 0);
		set_value(v, ec, "sound_num", -1);
		set_value(v, ec, "segnum", -1);
		d.effects.push_back(v);
	}

	const record_layout wc = wclip_layout();
	for (int w = 0; w < N_WALL_ANIMS; ++w) {
		record_values v = zero_values(wc);
		set_value(v, wc, "play_time", f(1));
		set_value(v, wc, "num_frames", WALL_ANIM_FRAMES);
		// Five numbers per door from the 40 between 100 and 139, below the animated textures. Door
		// 8 starts at 100 again.
		for (int i = 0; i < WALL_ANIM_FRAMES; ++i)
			set_value(v, wc, "frames", 100 + (w * WALL_ANIM_FRAMES + i) % 40, i);
		set_value(v, wc, "open_sound", 140);
		set_value(v, wc, "close_sound", 141);
		set_value(v, wc, "flags", w % 4 == 1 ? 1 : 0);
		set_values(v, wc, "filename", text_bytes(numbered("door%02d.bbm", w), 13));
		d.wall_anims.push_back(v);
	}
}

// Runs before anything else asks for a bitmap, so texture t has bitmap t + 1.
void add_textures(ham_data &d, references &refs)
{
	const record_layout l = tmap_info_layout();
	for (int t = 0; t < N_TEXTURES; ++t) {
		d.textures.push_back(refs.bitmap(numbered("tex%03d", t), -1, 64, 64));
		record_values v = zero_values(l);
		// A texture may be of two kinds, and lava is tested first: 190 is both lava and light, so
		// its lighting is 0.5 and not 1, though it still has a destroyed texture, 110.
		const bool lava = t % 37 == 5, water = t % 20 == 3, light = t >= 180;
		set_value(v, l, "flags", lava ? 1 : water ? 2 : 0);
		set_value(v, l, "lighting", lava ? f(0.5) : light ? f(1) : 0);
		set_value(v, l, "damage", lava ? f(2) : 0);
		set_value(v, l, "eclip_num", t >= ANIMATED_WALLS ? t - ANIMATED_WALLS : -1);
		set_value(v, l, "destroyed", light ? t - 80 : -1);
		set_value(v, l, "slide_u", t % 50 == 7 ? 0x100 : 0);
		set_value(v, l, "slide_v", t % 50 == 8 ? -0x100 : 0);
		d.tmap_info.push_back(v);
	}
}

} // namespace

// Builds the full-sized set, with the version that ham_data starts with. Moving a step that asks
// for bitmaps renumbers all bitmaps after it; the records take their numbers from the calls, so
// they follow.
ham_data complete_ham()
{
	ham_data d;
	references refs;
	add_textures(d, refs);
	for (int s = 0; s < N_SOUNDS; ++s) {
		d.sounds.push_back(refs.sound(numbered("snd%03d", s)));
		// With little memory the explosions share one sound.
		d.alt_sounds.push_back(s >= 150 && s < 160 ? 11 : 255);
	}
	add_clips(d, refs);
	add_models(d);
	add_robots(d);

	// Made before add_weapons, which stores these bitmap numbers in its records.
	std::vector<int> blobs, pictures, hires_pictures;
	for (int i = 0; i < 4; ++i)
		blobs.push_back(refs.bitmap(numbered("blob%d", i), -1, 16, 16));
	for (int i = 0; i < 20; ++i) {
		pictures.push_back(refs.bitmap(numbered("wpic%02d", i), -1, 32, 24));
		hires_pictures.push_back(refs.bitmap(numbered("wpich%02d", i), -1, 64, 48));
	}
	add_weapons(d, blobs, pictures, hires_pictures);

	const record_layout pl = powerup_layout();
	for (int p = 0; p < N_POWERUPS; ++p) {
		record_values v = zero_values(pl);
		set_value(v, pl, "vclip_num", POWERUP_CLIPS + p);
		set_value(v, pl, "hit_sound", 80 + p % 10);
		set_value(v, pl, "size", f(3));
		set_value(v, pl, "light", f(1.0 / 3));
		d.powerups.push_back(v);
	}

	// Gauge sizes in layout units (low, then high resolution) where the gauges place them
	// against each other: the ship inside its ring, bars as tall as the rows they lose.
	auto gauge_size = [](int g) -> std::array<int, 4> {
		// Each result is width and height in low resolution, then in high. Numbers that no test
		// catches, such as 23, get the sizes at the end.
		if (g < 20)
			return {35, 32, 70, 68};  // shield rings, invulnerable frames
		if (g == 20)
			return {12, 32, 21, 65};  // cockpit afterburner bar
		if (g == 21 || g == 22)
			return {64, 8, 133, 21};  // cockpit energy bars
		if (g >= 24 && g <= 29)
			return {10, 8, 20, 18};  // cockpit key lamps
		if (g >= 30 && g <= 35)
			return {18, 14, 36, 28};  // status-bar key lamps
		if (g == 36)
			return {16, 29, 32, 60};  // status-bar energy bar
		if (g == 37)
			return {12, 9, 24, 18};  // lives icon
		if (g >= 38 && g <= 45)
			return {24, 22, 48, 48};  // ship by colour
		if (g == 56 || g == 57)
			return {10, 12, 20, 24};  // homing lamp
		if (g == 71)
			return {16, 12, 32, 28};  // status-bar afterburner bar
		return {16, 16, 32, 32};
	};
	// All low-resolution gauges come before the high-resolution ones, so each list has consecutive
	// bitmap numbers, and both have the equal length that write_ham asks for.
	for (int g = 0; g < N_GAUGES; ++g)
		d.gauges.push_back(refs.bitmap(numbered("gauge%02d", g), -1, gauge_size(g)[0], gauge_size(g)[1]));
	for (int g = 0; g < N_GAUGES; ++g)
		d.gauges_hires.push_back(refs.bitmap(numbered("gaugeh%02d", g), -1, gauge_size(g)[2], gauge_size(g)[3]));

	std::vector<int> object_pictures;
	for (int i = 0; i < N_OBJ_PICTURES; ++i)
		object_pictures.push_back(refs.bitmap(numbered("obj%02d", i), -1, 64, 64));
	// Slots reuse the 48 pictures in turn, so slot 48 shows picture 0 again. The second list wraps
	// after 422 entries: slot 422 points to 0 and slot 501 to 79.
	for (int i = 0; i < N_OBJ_SLOTS; ++i) {
		d.obj_bitmaps.push_back(object_pictures[static_cast<std::size_t>(i % N_OBJ_PICTURES)]);
		d.obj_bitmap_ptrs.push_back(i % N_OBJ_TEXTURES);
	}

	const record_layout sl = player_ship_layout();
	const std::pair<const char *, int64_t> ship[] = {
		{"model_num", SHIP_MODEL}, {"expl_vclip_num", SHIP_EXPLOSION_CLIP}, {"mass", f(4)},
		{"drag", f(0.033)},        {"max_thrust", f(7.8)},                  {"reverse_thrust", f(3.9)},
		{"brakes", 0},             {"wiggle", f(0.5)},                      {"max_rotthrust", f(0.14)},
	};
	for (const auto &[name, v] : ship)
		set_value(d.player_ship, sl, name, v);
	// The bits of g choose the place: the lowest left or right, the next below or above, the third
	// 2 or 1.5 units forward. Gun 5 is at (1.5, -0.25, 1.5).
	for (int g = 0; g < 8; ++g)
		set_values(d.player_ship, sl, "gun_points", {f(g % 2 ? 1.5 : -1.5), f(g / 2 % 2 ? 0.25 : -0.25), f(2 - 0.5 * (g / 4))}, 3 * g);

	// The status bar (mode 2) is the strip under the 3D view; the others cover the screen.
	for (int c = 0; c < N_COCKPITS / 2; ++c)
		d.cockpits.push_back(refs.bitmap(numbered("cock%d", c), -1, 320, c == 2 ? 53 : 200));
	// The high-resolution cockpits follow the five low ones, so mode c has its large picture at
	// entry c + 5.
	for (int c = 0; c < N_COCKPITS / 2; ++c)
		d.cockpits.push_back(refs.bitmap(numbered("cockh%d", c), -1, 640, c == 2 ? 111 : 480));

	const record_layout rl = reactor_layout();
	for (int i = 0; i < N_REACTORS; ++i) {
		record_values v = zero_values(rl);
		// Half the edge of the live reactor's body in add_models, so each gun sits in the middle
		// of a side face and points straight out.
		const double size = 3 + i * 0.5;
		set_value(v, rl, "model_num", REACTOR_MODELS + i);
		set_value(v, rl, "n_guns", 4);
		const double dirs[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
		for (int g = 0; g < 4; ++g) {
			set_values(v, rl, "gun_points", {f(dirs[g][0] * size), f(dirs[g][1] * size), f(dirs[g][2] * size)}, 3 * g);
			set_values(v, rl, "gun_dirs", {f(dirs[g][0]), f(dirs[g][1]), f(dirs[g][2])}, 3 * g);
		}
		d.reactors.push_back(v);
	}

	// Every bitmap stands for itself: entry i holds i, from 0 to 2619.
	d.bitmap_xlat = iota(0, 2620);
	// Copied at the end, once every bitmap and sound has been asked for; an earlier copy would
	// miss the later ones.
	d.bitmaps = refs.bitmaps;
	d.archive_sounds = refs.sounds;
	return d;
}

// Makes a picture for each reference in number order, so the entry at position i is bitmap i + 1.
// The pattern depends on the number, which the size alone would not show.
std::vector<pig_bitmap> referenced_bitmaps(const ham_data &data)
{
	std::vector<pig_bitmap> r;
	for (const ham_bitmap_ref &b : data.bitmaps)
		r.push_back({.name = b.name, .frame = b.frame, .width = b.width, .height = b.height,
		             .pixels = pattern_pixels(b.width, b.height, b.index)});
	return r;
}

// Gives 256 samples per sound in number order. The tone repeats after 64 numbers, so sounds 0 and
// 64 are the same and differ only in name.
std::vector<sound_sample> referenced_sounds(const ham_data &data)
{
	std::vector<sound_sample> r;
	for (const ham_sound_ref &s : data.archive_sounds)
		r.push_back({s.name, numbered_tone(s.index % 64, 256)});
	return r;
}

} // namespace qtools
