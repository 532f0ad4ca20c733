/*
 * Loads polygon models, checks their byte code and draws them. A model arrives either as a record
 * of the game data, where polymodel_read must run before polygon_model_data_read because the
 * latter relies on the size and texture count in the record, or as a model file through
 * load_polygon_model, which appends it to Polygon_models. Drawing picks a model by depth, gathers
 * its textures in texture_list and hands the byte code to the interpreter, with robot_points as
 * its point buffer. These buffers are shared between drawings, so the textures gathered for one
 * model last only until the next model's are.
 */
#include "data/polyobj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "graphics/gr.h"
#include "graphics/interp.h"
#include "graphics/palette.h"
#include "util/error.h"
#include "util/physfsx.h"

polymodel Polygon_models[MAX_POLYGON_MODELS];
int N_polygon_models = 0;
int Simple_model_threshhold_scale = 50;
int Dying_modelnums[MAX_POLYGON_MODELS];
int Dead_modelnums[MAX_POLYGON_MODELS];
char Pof_names[MAX_POLYGON_MODELS][POF_NAME_LENGTH + 1];
g3_point robot_points[MAX_POLYGON_VECS];
grs_bitmap *texture_list[MAX_POLYOBJ_TEXTURES];
bitmap_index texture_list_index[MAX_POLYOBJ_TEXTURES];
vms_angles anim_angs[N_ANIM_STATES][MAX_SUBMODELS];

static constexpr char MODEL_FILE_ID[4] = {'T', 'M', 'P', 'O'};
// Versions 6 to 8 are accepted. From 7 on a gun carries a direction as well, and from 8 on the
// declared chunk length decides where the next chunk starts.
static constexpr int MODEL_FILE_MIN_VERSION = 6;
static constexpr int MODEL_FILE_MAX_VERSION = 8;
// A model file is read whole; none comes near this.
static constexpr PHYSFS_sint64 MODEL_FILE_MAX_SIZE = 16 << 20;
static constexpr fix MODEL_PICTURE_DISTANCE = 6 * F1_0;
static constexpr fix MODEL_PICTURE_RADIUS = F1_0 * 5 / 2;
static constexpr fix MODEL_PICTURE_ZOOM = 0x9000;

// Byte code fields: little-endian and unaligned.
static uint16_t code_u16(const uint8_t *p)
{
	// The low byte comes first: the bytes 34 12 in hexadecimal give 0x1234.
	return static_cast<uint16_t>(p[0] | p[1] << 8);
}

static fix code_fix(const uint8_t *p)
{
	// Widening to unsigned before the shift keeps the top byte out of the sign bit of an int. Four
	// bytes of FF give -1.
	return static_cast<fix>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

static vms_vector code_vector(const uint8_t *p)
{
	return {code_fix(p), code_fix(p + 4), code_fix(p + 8)};
}

// The points that begin a sub-object's stream, or none when it does not begin with a point
// definition that fits the byte code.
static std::span<const uint8_t> leading_points(const polymodel &pm, int m, int &count, int *first_index = nullptr)
{
	count = 0;
	if (first_index)
		*first_index = 0;
	const long at = pm.submodel_ptrs[m];
	// The opcode and the count take four bytes, which must lie inside the byte code before they
	// are read.
	if (!pm.model_data || at < 0 || at + 4 > pm.model_data_size)
		return {};
	const uint8_t *p = pm.model_data + at;
	const uint16_t op = code_u16(p);
	// The points follow the opcode and count directly, or four bytes later when the stream also
	// names the index of its first point. 0 marks any other opcode.
	const long first = op == MODEL_OP_DEFINE_POINTS ? 4 : op == MODEL_OP_DEFINE_POINTS_FROM ? 8 : 0;
	const long n = code_u16(p + 2);
	// A point is three four-byte fields, so 100 points behind a 4-byte head need 1204 bytes from
	// the start of the stream. A count that does not fit yields no points rather than a shortened
	// list.
	if (!first || n == 0 || at + first + 12 * n > pm.model_data_size)
		return {};
	count = static_cast<int>(n);
	if (first_index && op == MODEL_OP_DEFINE_POINTS_FROM)
		*first_index = code_u16(p + 4);
	return {p + first, static_cast<std::size_t>(12 * n)};
}

// The result can exceed capacity: with 30 points and room for 20, 20 are written and 30 is
// returned. A caller must not take the result for the number of vectors in out.
int polymodel_submodel_points(const polymodel &pm, int submodel, int &first_index, vms_vector *out, int capacity)
{
	int n;
	const std::span<const uint8_t> points = leading_points(pm, submodel, n, &first_index);
	for (int i = 0; i < n && i < capacity; ++i)
		out[i] = code_vector(points.data() + 12 * i);
	return n;
}

static void widen(vms_vector &min, vms_vector &max, const vms_vector &v)
{
	min.x = std::min(min.x, v.x);
	min.y = std::min(min.y, v.y);
	min.z = std::min(min.z, v.z);
	max.x = std::max(max.x, v.x);
	max.y = std::max(max.y, v.y);
	max.z = std::max(max.z, v.z);
}

void polyobj_find_min_max(polymodel *pm)
{
	bool model_set = false;
	for (int m = 0; m < pm->n_models && m < MAX_SUBMODELS; ++m) {
		int n;
		const std::span<const uint8_t> points = leading_points(*pm, m, n);
		vms_vector &min = pm->submodel_mins[m], &max = pm->submodel_maxs[m];
		// A sub-object without leading points keeps this zero box and has no part in the model's
		// bounds.
		min = max = vmd_zero_vector;
		if (!n)
			continue;
		// The box starts at a real point, since one started at zero would take in the origin even
		// when no point lies near it.
		min = max = code_vector(points.data());
		const vms_vector &ofs = pm->submodel_offsets[m];
		for (int i = 0; i < n; ++i) {
			const vms_vector v = code_vector(points.data() + 12 * i);
			widen(min, max, v);
			vms_vector moved;
			// Only the sub-object's own offset is added, not those of its ancestors: a point at x
			// = 2 in a sub-object with offset 3 counts as 5, wherever the parent sits.
			vm_vec_add(moved, v, ofs);
			if (!model_set) {
				pm->mins = pm->maxs = moved;
				model_set = true;
			}
			widen(pm->mins, pm->maxs, moved);
		}
	}
	if (!model_set)
		pm->mins = pm->maxs = vmd_zero_vector;
}

// Only the count is reset. free_polygon_models finds the models by that count, so byte code still
// held has to be freed before this call.
void init_polygon_models()
{
	N_polygon_models = 0;
}

// Clearing the pointer makes a second call harmless and lets usable_model reject the model from
// then on.
void free_model(polymodel *pm)
{
	std::free(pm->model_data);
	pm->model_data = nullptr;
}

void free_polygon_models()
{
	for (int i = 0; i < N_polygon_models; ++i)
		free_model(&Polygon_models[i]);
}

void polymodel_read(polymodel *pm, PHYSFS_File *fp)
{
	pm->n_models = PHYSFSX_readInt(fp);
	pm->model_data_size = PHYSFSX_readInt(fp);
	PHYSFSX_readInt(fp);  // the byte code's address when the file was written
	// The old pointer is overwritten, not freed, so any byte code the record held must be released
	// before the read.
	pm->model_data = nullptr;
	// The arrays are stored at full length whatever n_models says. The loops therefore run over
	// the whole arrays, and the count can wait for its check until the record is read.
	for (int32_t &p : pm->submodel_ptrs)
		p = PHYSFSX_readInt(fp);
	for (vms_vector &v : pm->submodel_offsets)
		PHYSFSX_readVector(fp, v);
	for (vms_vector &v : pm->submodel_norms)
		PHYSFSX_readVector(fp, v);
	for (vms_vector &v : pm->submodel_pnts)
		PHYSFSX_readVector(fp, v);
	for (fix &r : pm->submodel_rads)
		r = PHYSFSX_readFix(fp);
	for (uint8_t &p : pm->submodel_parents)
		p = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	for (vms_vector &v : pm->submodel_mins)
		PHYSFSX_readVector(fp, v);
	for (vms_vector &v : pm->submodel_maxs)
		PHYSFSX_readVector(fp, v);
	PHYSFSX_readVector(fp, pm->mins);
	PHYSFSX_readVector(fp, pm->maxs);
	pm->rad = PHYSFSX_readFix(fp);
	pm->n_textures = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	pm->first_texture = static_cast<uint16_t>(PHYSFSX_readShort(fp));
	pm->simpler_model = static_cast<uint8_t>(PHYSFSX_readByte(fp));

	if (pm->n_models < 0 || pm->n_models > MAX_SUBMODELS)
		Error("Bad sub-object count (%d) in polygon model.  Max is %d.", pm->n_models, MAX_SUBMODELS);
	if (pm->n_textures > MAX_POLYOBJ_TEXTURES)
		Error("Bad texture count (%d) in polygon model.  Max is %d.", pm->n_textures, MAX_POLYOBJ_TEXTURES);
	if (pm->model_data_size < 0)
		Error("Bad data size (%d) of polygon model.", pm->model_data_size);
}

int polymodel_read_n(polymodel *pm, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i)
		polymodel_read(&pm[i], fp);
	return n;
}

// What a model's byte code may use: the draws pass the point buffer, the model's textures,
// angles for every sub-object and the renderer's glow values.
static g3_model_limits model_limits(int n_textures)
{
	return {MAX_POLYGON_VECS, n_textures, MAX_SUBMODELS, POLYOBJ_GLOW_VALUES};
}

// Checks the single stream that begins at start. The validator's message is passed as an argument,
// not as the format, so a percent sign in it does no harm.
static void check_stream(const polymodel &pm, std::size_t start, int n_textures)
{
	g3_model_check check;
	if (!g3_validate_polygon_model(pm.model_data, static_cast<std::size_t>(pm.model_data_size), start,
	                               model_limits(n_textures), check))
		Error("%s", check.message);
}

// The whole model's stream with every sub-object's own, which debris drawing walks on its own;
// and a parent for every sub-object below the root that leads up to it.
static void check_sub_objects(const polymodel &pm, int n_textures)
{
	// Entry 0 is the whole model, which starts at byte 0, and sub-object m sits in entry 1 + m. A
	// model with 3 sub-objects passes 4 starts.
	std::size_t starts[1 + MAX_SUBMODELS] = {0};
	for (int m = 0; m < pm.n_models; ++m) {
		// A negative start would turn into a huge offset in the cast below.
		if (pm.submodel_ptrs[m] < 0)
			Error("Sub-object %d of polygon model starts at byte %d", m, pm.submodel_ptrs[m]);
		starts[1 + m] = static_cast<std::size_t>(pm.submodel_ptrs[m]);
	}
	g3_model_check check;
	if (!g3_validate_polygon_model(pm.model_data, static_cast<std::size_t>(pm.model_data_size),
	                               std::span<const std::size_t>(starts, static_cast<std::size_t>(1 + pm.n_models)),
	                               model_limits(n_textures), check))
		Error("%s", check.message);
	// Sub-object 0 is the root, so its own parent entry is not looked at.
	for (int m = 1; m < pm.n_models; ++m) {
		int p = m, steps = 0;
		while (p != 0) {
			p = pm.submodel_parents[p];
			// The range test comes before p is used as an index again. A path to the root visits a
			// sub-object at most once, so with 3 sub-objects it takes at most 2 steps; a third
			// step means that the parents form a loop.
			if (p >= pm.n_models || ++steps >= pm.n_models)
				Error("Sub-object %d of polygon model has no path to its root", m);
		}
	}
}

void polygon_model_data_read(polymodel *pm, PHYSFS_File *fp)
{
	free_model(pm);
	const PHYSFS_sint64 left = PHYSFS_fileLength(fp) - PHYSFS_tell(fp);
	// Testing the size against what is left of the file keeps a bad record from causing a huge
	// allocation.
	if (pm->model_data_size < 0 || pm->model_data_size > left)
		Error("Polygon model data of %d bytes runs past the end of the file", pm->model_data_size);
	// At least one byte is requested because malloc may return null for zero bytes, which would
	// look like a lack of memory.
	pm->model_data = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(std::max(pm->model_data_size, 1))));
	if (!pm->model_data)
		Error("Not enough memory for polygon model data of %d bytes", pm->model_data_size);
	if (PHYSFS_readBytes(fp, pm->model_data, static_cast<PHYSFS_uint64>(pm->model_data_size)) != pm->model_data_size)
		Error("Error reading %d bytes of polygon model data", pm->model_data_size);
	// The checks must come first, because the call after them walks the byte code.
	check_sub_objects(*pm, pm->n_textures);
	g3_init_polygon_model(pm->model_data);
}

namespace {

// Fields of a model file held in memory, each read checked against the bytes there.
struct model_file {
	// Only a reference is held, so the vector must outlive the reader and keep its size while
	// pointers from take are in use.
	const std::vector<uint8_t> &data;
	const char *name;
	std::size_t pos = 0;

	std::size_t left() const { return data.size() - pos; }

	const uint8_t *take(std::size_t n)
	{
		// Comparing with the bytes left, instead of adding n to pos, cannot overflow for a large
		// n.
		if (n > left())
			Error("Model file <%s> ends inside its data", name);
		const uint8_t *p = data.data() + pos;
		pos += n;
		return p;
	}

	int16_t s16() { return static_cast<int16_t>(code_u16(take(2))); }
	int32_t s32() { return code_fix(take(4)); }
	vms_vector vector() { return code_vector(take(12)); }

	vms_angles angles()
	{
		vms_angles a;
		a.p = s16();
		a.b = s16();
		a.h = s16();
		return a;
	}
};

} // namespace

static std::vector<uint8_t> read_whole_model_file(const char *filename)
{
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	if (!f)
		Error("Can't open file <%s>", filename);
	const PHYSFS_sint64 length = PHYSFS_fileLength(f.get());
	std::vector<uint8_t> data;
	try {
		// A bad length is thrown as an allocation failure so that both cases end in the same
		// message.
		if (length < 0 || length > MODEL_FILE_MAX_SIZE)
			throw std::bad_alloc();
		data.resize(static_cast<std::size_t>(length));
	} catch (const std::bad_alloc &) {
		Error("Can't allocate space to read model %s\n", filename);
	}
	// A cut archive entry reports more than it holds.
	const PHYSFS_sint64 got = PHYSFS_readBytes(f.get(), data.data(), data.size());
	// Later reads then stop at the bytes really delivered. A failed read gives -1 and so an empty
	// vector, which read_model_file rejects at the ID.
	data.resize(static_cast<std::size_t>(std::max<PHYSFS_sint64>(got, 0)));
	return data;
}

// The limit itself is excluded: with a limit of 10, 0 to 9 pass, and the message names 9 as the
// maximum.
static int checked_number(int v, int limit, const char *what, const char *filename)
{
	if (v < 0 || v >= limit)
		Error("Bad %s (%d) in model file <%s>.  Max is %d.", what, v, filename, limit - 1);
	return v;
}

static void read_guns(model_file &in, int version, robot_info *r)
{
	const int n = in.s32();
	if (n < 0 || n > MAX_GUNS)
		Error("Bad gun count (%d) in model file <%s>.  Max is %d.", n, in.name, MAX_GUNS);
	r->n_guns = static_cast<int8_t>(n);
	for (int i = 0; i < n; ++i) {
		// The file names the slot for each gun, so guns may come in any order, and a repeated
		// number overwrites the earlier entry.
		const int g = checked_number(in.s16(), MAX_GUNS, "gun number", in.name);
		r->gun_submodels[g] = static_cast<uint8_t>(checked_number(in.s16(), MAX_SUBMODELS, "gun sub-object", in.name));
		r->gun_points[g] = in.vector();
		// The direction is not kept, but it must be consumed or the next gun would be read from
		// the wrong place.
		if (version >= 7)
			in.vector();  // the gun's direction
	}
}

// Uses n_models, so the header chunk has to come before the animation chunk; before it the count
// is 0 and no angles are read.
static void read_animation(model_file &in, polymodel *pm, robot_info *r)
{
	const int frames = in.s16();
	if (frames < 0 || frames > N_ANIM_STATES)
		Error("Bad animation frame count (%d) in model file <%s>.  Max is %d.", frames, in.name, N_ANIM_STATES);
	// States the file leaves out stand still rather than keep another model's angles.
	std::memset(anim_angs, 0, sizeof anim_angs);
	// The file groups the angles by sub-object while the table is indexed by state first. With 3
	// sub-objects and 5 frames, the first five triples all belong to sub-object 0.
	for (int m = 0; m < pm->n_models; ++m)
		for (int f = 0; f < frames; ++f)
			anim_angs[f][m] = in.angles();
	robot_set_angles(r, pm, anim_angs);
}

// Steps over zero-terminated names one byte at a time. Before version 8 this is what brings the
// reader to the next chunk, as the declared length is not used there.
static void skip_texture_names(model_file &in)
{
	const int n = in.s16();
	for (int i = 0; i < n; ++i)
		while (*in.take(1))
			;
}

static void read_model_data(model_file &in, polymodel *pm, int32_t length)
{
	// Taking the bytes first proves that the length fits the file before memory is requested for
	// it.
	const uint8_t *code = in.take(static_cast<std::size_t>(length));
	free_model(pm);
	pm->model_data = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(std::max(length, 1))));
	if (!pm->model_data)
		Error("Can't allocate space to read model %s\n", in.name);
	std::memcpy(pm->model_data, code, static_cast<std::size_t>(length));
	pm->model_data_size = length;
	// Until the model is loaded its textures are not known; the model's own count is checked
	// against its highest texture afterwards.
	check_stream(*pm, 0, MAX_POLYOBJ_TEXTURES);
}

void read_model_file(polymodel *pm, const char *filename, robot_info *r)
{
	const std::vector<uint8_t> data = read_whole_model_file(filename);
	model_file in{data, filename};
	if (in.left() < 4 || std::memcmp(in.take(4), MODEL_FILE_ID, 4))
		Error("Bad ID in model file <%s>", filename);
	const int version = in.s16();
	if (version < MODEL_FILE_MIN_VERSION || version > MODEL_FILE_MAX_VERSION)
		Error("Bad version (%d) in model file <%s>", version, filename);

	// This must precede the reset below, which would otherwise lose the only pointer to the old
	// byte code.
	free_model(pm);
	// Everything comes from the file: nothing of the record's last model may stay.
	*pm = {};
	// Fewer than four bytes at the end cannot hold a chunk name and are ignored.
	while (in.left() >= 4) {
		char id[4];
		std::memcpy(id, in.take(4), 4);
		const int32_t length = in.s32();
		if (length < 0)
			Error("Bad chunk length (%d) in model file <%s>", length, filename);
		// The end is held within the file: a declared length of 500 with 120 bytes left ends the
		// chunk after 120.
		const std::size_t end = in.pos + std::min(static_cast<std::size_t>(length), in.left());
		bool handled = true;
		if (!std::memcmp(id, "OHDR", 4)) {
			pm->n_models = in.s32();
			if (pm->n_models < 0 || pm->n_models > MAX_SUBMODELS)
				Error("Bad sub-object count (%d) in model file <%s>.  Max is %d.", pm->n_models, filename, MAX_SUBMODELS);
			pm->rad = in.s32();
			in.vector();  // bounds, computed afresh
			in.vector();
		} else if (!std::memcmp(id, "SOBJ", 4)) {
			const int n = checked_number(in.s16(), MAX_SUBMODELS, "sub-object number", filename);
			// The parent is stored unchecked here. A value of -1 becomes 255, which does not
			// matter for the root and is refused by check_sub_objects for the others.
			pm->submodel_parents[n] = static_cast<uint8_t>(in.s16());
			pm->submodel_norms[n] = in.vector();
			pm->submodel_pnts[n] = in.vector();
			pm->submodel_offsets[n] = in.vector();
			pm->submodel_rads[n] = in.s32();
			pm->submodel_ptrs[n] = in.s32();
		} else if (!std::memcmp(id, "GUNS", 4) && r) {
			read_guns(in, version, r);
		} else if (!std::memcmp(id, "ANIM", 4) && r) {
			read_animation(in, pm, r);
		} else if (!std::memcmp(id, "TXTR", 4)) {
			skip_texture_names(in);
		} else if (!std::memcmp(id, "IDTA", 4)) {
			read_model_data(in, pm, length);
		} else {
			// Unknown chunks, and the gun and animation chunks when no robot type is given, are
			// passed over by their declared length in all versions.
			handled = false;
		}
		// Older files may declare lengths their fields do not fill; they go on after the fields.
		if (version >= 8 || !handled)
			in.pos = end;
	}

	if (!pm->model_data)
		Error("No model data in model file <%s>", filename);
	// Chunks may come in any order, so the starts and parents of the sub-objects can be checked
	// only once the whole file is read.
	check_sub_objects(*pm, MAX_POLYOBJ_TEXTURES);
	for (int m = 0; m < pm->n_models; ++m) {
		int n;
		leading_points(*pm, m, n);
		if (!n)
			Error("Sub-object %d of model file <%s> does not begin with its points", m, filename);
	}
}

int load_polygon_model(const char *filename, int n_textures, int first_texture, robot_info *r)
{
	if (N_polygon_models >= MAX_POLYGON_MODELS)
		Error("Too many polygon models for <%s>.  Max is %d.", filename, MAX_POLYGON_MODELS);
	// The new model takes the current count as its number. The count goes up only at the end, when
	// the record is complete.
	const int n = N_polygon_models;
	// A name longer than 12 characters is cut to fit and still ends in a zero.
	std::snprintf(Pof_names[n], sizeof Pof_names[n], "%s", filename);
	polymodel *pm = &Polygon_models[n];
	read_model_file(pm, filename, r);
	polyobj_find_min_max(pm);
	g3_init_polygon_model(pm->model_data);
	// highest_texture_num counts from zero: a value of 4 means five textures, so n_textures must
	// be 5.
	if (highest_texture_num + 1 != n_textures)
		Error("Model <%s> references %d textures but specifies %d.", filename, highest_texture_num + 1, n_textures);
	// A sub-object drawn on its own starts where the file says, which the whole model's walk
	// need not pass.
	check_sub_objects(*pm, n_textures);
	// These fields are set here because read_model_file clears the whole record.
	pm->n_textures = static_cast<uint8_t>(n_textures);
	pm->first_texture = static_cast<uint16_t>(first_texture);
	pm->simpler_model = 0;
	++N_polygon_models;
	return n;
}

static bool usable_model(int model_num)
{
	return model_num >= 0 && model_num < N_polygon_models && Polygon_models[model_num].model_data;
}

// The model drawn at that depth: farther than 50 radii its simpler one, then for each further
// simpler one a radius more.
static int model_for_depth(int model_num, fix depth)
{
	// The product is formed in 64 bits: 50 radii of 700 units are 35000 units, more than a 32-bit
	// fix can hold.
	const int64_t scale = Simple_model_threshhold_scale;
	const polymodel *po = &Polygon_models[model_num];
	if (depth <= scale * po->rad)
		return model_num;
	// Bounded by the table: simpler models can name each other in a loop.
	for (int64_t k = 1; k <= MAX_POLYGON_MODELS; ++k) {
		// The first step needs no further test, as the depth has already passed the first limit.
		// With a scale of 50, a model of radius 2 is replaced beyond 100 units; at depth 150 its
		// simpler model of radius 1.5 then stays, because its limit is 50 * 2 * 1.5 = 150.
		if (!po->simpler_model || (k > 1 && depth <= scale * k * po->rad))
			break;
		const int next = po->simpler_model - 1;
		// A link to a model that cannot be drawn ends the chain at the last one that can.
		if (!usable_model(next))
			break;
		model_num = next;
		po = &Polygon_models[model_num];
	}
	return model_num;
}

static bitmap_index model_texture(const polymodel &po, int i, const bitmap_index *alt_textures)
{
	if (alt_textures)
		return alt_textures[i];
	// Past the entries in use the tables hold what an earlier game data file left there.
	// A mission's extra data fills entries from fixed places on, past them.
	const int slot = po.first_texture + i;
	if (slot >= std::max(N_ObjBitmaps, Extra_obj_bitmap_ptrs_end) ||
	    ObjBitmapPtrs[slot] >= std::max(N_ObjBitmaps, Extra_obj_bitmaps_end))
		return {0};
	// Two lookups lead to the bitmap: with first_texture 120 and i = 3, slot 123 of ObjBitmapPtrs
	// gives the entry of ObjBitmaps to use.
	return ObjBitmaps[ObjBitmapPtrs[slot]];
}

// Bitmaps already in memory are passed over, so a second call loads only what has been dropped
// since the first.
static void page_in_textures(int n)
{
	for (int i = 0; i < n; ++i)
		if (texture_list[i]->bm_flags & BM_FLAG_PAGED_OUT)
			piggy_bitmap_page_in(texture_list_index[i]);
}

std::span<grs_bitmap *const> page_in_model_textures(const polymodel &po, const bitmap_index *alt_textures)
{
	const int n_textures = std::min<int>(po.n_textures, MAX_POLYOBJ_TEXTURES);
	for (int i = 0; i < n_textures; ++i) {
		bitmap_index bi = model_texture(po, i, alt_textures);
		// An index outside the bitmap table falls back to bitmap 0.
		if (bi.index >= MAX_BITMAP_FILES)
			bi.index = 0;
		texture_list_index[i] = bi;
		texture_list[i] = &GameBitmaps[bi.index];
	}
	// Clearing the flag first makes sure that, if it is set afterwards, the cache was emptied by
	// this paging.
	piggy_page_flushed = 0;
	page_in_textures(n_textures);
	// Emptying the cache dropped what was paged in before it.
	if (piggy_page_flushed)
		page_in_textures(n_textures);
	return {texture_list, static_cast<std::size_t>(n_textures)};
}

void draw_polygon_model(const vms_vector &pos, const vms_matrix *orient, const vms_angles *anim_angles, int model_num,
                        int flags, const g3_lrgb &light, const fix *glow_values, const bitmap_index *alt_textures)
{
	if (!usable_model(model_num))
		return;
	// Flags number the sub-objects of this very model, so a drawing by sub-object does not switch
	// to a simpler one.
	if (Polygon_models[model_num].simpler_model && !flags)
		model_num = model_for_depth(model_num, g3_calc_point_depth(pos));
	const polymodel &po = Polygon_models[model_num];

	const std::span<grs_bitmap *const> textures = page_in_model_textures(po, alt_textures);
	const std::span<const vms_angles> angles =
		anim_angles ? std::span<const vms_angles>(anim_angles, MAX_SUBMODELS) : std::span<const vms_angles>();
	const std::span<const fix> glows = glow_values ? std::span<const fix>(glow_values, POLYOBJ_GLOW_VALUES) : std::span<const fix>();

	g3_start_instance_matrix(pos, orient);
	g3_set_interp_points(robot_points, MAX_POLYGON_VECS);
	if (!flags) {
		g3_draw_polygon_model(po.model_data, textures, angles, light, glows);
	} else {
		for (int i = 0; i < po.n_models; ++i) {
			// The shift binds tighter than the mask: flags of 5 draw sub-objects 0 and 2.
			if (!(flags & 1 << i))
				continue;
			vms_vector centre;
			vm_vec_avg(centre, po.submodel_mins[i], po.submodel_maxs[i]);
			const vms_vector ofs{-centre.x, -centre.y, -centre.z};
			// The centring instance translates only: done on the view position in place, as the
			// instance would, it leaves the whole instance stack to the sub-object's tree.
			const vms_vector view = View_position;
			// Subtracting ofs moves the viewer by the centre, which has the same effect as moving
			// the sub-object the other way. A box from -2 to 4 has its centre at 1, and that point
			// lands on the drawing position.
			vm_vec_sub(View_position, view, ofs);
			g3_draw_polygon_model(po.model_data + po.submodel_ptrs[i], textures, angles, light, glows);
			// Restored after each sub-object, or the shifts would add up.
			View_position = view;
		}
	}
	g3_done_instance();
}

void draw_model_picture(int model_num, const vms_angles &orient_angles)
{
	gr_clear_canvas(gr_find_closest_color(0, 0, 0));
	g3_start_frame();
	g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, MODEL_PICTURE_ZOOM);
	if (usable_model(model_num)) {
		const fix rad = Polygon_models[model_num].rad;
		// The distance grows with the radius, 6 / 2.5 = 2.4 radii away, so models of different
		// size fill the picture alike. A zero radius would put the model at the viewer, hence the
		// fixed distance.
		const vms_vector pos{0, 0, rad ? fixmuldiv(MODEL_PICTURE_DISTANCE, rad, MODEL_PICTURE_RADIUS) : MODEL_PICTURE_DISTANCE};
		vms_matrix orient;
		vm_angles_2_matrix(orient, orient_angles);
		draw_polygon_model(pos, &orient, nullptr, model_num, 0, {F1_0, F1_0, F1_0}, nullptr, nullptr);
	}
	g3_end_frame();
}
