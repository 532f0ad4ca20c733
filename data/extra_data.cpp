/*
 * Lays mission and level data over the tables that the game data filled. bm_read_extra_robots
 * appends a mission's entries at fixed starts, load_robot_replacements overwrites single entries,
 * and load_bitmap_replacements points archive bitmaps at pixels in one block held by
 * Bitmap_replacement_data. Extra pictures take bitmap slots from Num_bitmap_files on, with
 * extra_bitmap_num as their end, and the exit models are appended at N_polygon_models.
 * bm_read_extra_robots and load_exit_models drop earlier extras before they add their own.
 */
#include "data/extra_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/q1_bitmaps.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "data/weapon_info.h"
#include "graphics/gr.h"
#include "graphics/iff.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "util/strutil.h"

int Robot_replacements_loaded = 0;
int Extra_obj_bitmaps_end = 0, Extra_obj_bitmap_ptrs_end = 0;

static constexpr int POG_HEADER_BYTES = 18;
static constexpr uint8_t POG_FLAG_MASK = 0x2f;
static constexpr int HXM_HIGHEST_OBJ_BITMAP = MAX_OBJ_BITMAPS - 1;

namespace {

bool read_signature(PHYSFS_File *fp, const char (&want)[5])
{
	char sig[4];
	return PHYSFS_readBytes(fp, sig, 4) == 4 && !std::memcmp(sig, want, 4);
}

// The level file's name with another extension (the last one replaced, or appended).
bool with_extension(char *out, std::size_t size, const char *level_name, const char *ext)
{
	const char *dot = std::strrchr(level_name, '.');
	const int stem = dot ? static_cast<int>(dot - level_name) : static_cast<int>(std::strlen(level_name));
	// snprintf returns the length it needed without the closing zero, so a result equal to size
	// already means the name was cut.
	return std::snprintf(out, size, "%.*s%s", stem, level_name, ext) < static_cast<int>(size);
}

// An extras count; a negative one is refused with the same message as one too many.
int extras_count(PHYSFS_File *fp, const char *what, const char *fname, int most)
{
	const int n = PHYSFSX_readInt(fp);
	if (n < 0 || n > most)
		Error("Too many %s (%d) in <%s>.  Max is %d.", what, n, fname, most);
	return n;
}

// An entry number of a replacement file, checked before its record is read.
int entry_number(PHYSFS_File *fp, const char *what, const char *fname, int highest)
{
	const int i = PHYSFSX_readInt(fp);
	if (i < 0 || i > highest)
		Error("%s (%d) out of range in (%s).  Range = [0..%d].", what, i, fname, highest);
	return i;
}

struct pog_header {
	int width, height;
	uint8_t flags, avg_color;
	int32_t offset;
};

// Decodes one 18-byte record, whose first nine bytes are not used. Byte 11 extends both
// dimensions, its low four bits the width and its high four the height: bytes 9 to 11 of 0x40,
// 0x00, 0x21 give 0x140 by 0x200, or 320 by 512. The offset is little-endian and may come out
// negative, which pog_data_fits refuses.
pog_header parse_pog_header(const uint8_t *raw)
{
	const uint8_t ext = raw[11];
	pog_header h;
	h.width = raw[9] | (ext & 0x0f) << 8;
	h.height = raw[10] | (ext & 0xf0) << 4;
	h.flags = raw[12];
	h.avg_color = raw[13];
	h.offset = static_cast<int32_t>(raw[14] | raw[15] << 8 | raw[16] << 16 | static_cast<uint32_t>(raw[17]) << 24);
	return h;
}

// Whether the bitmap's data lies inside the block: plain pixels, or a coded block whose stated
// size (its first s32) fits.
bool pog_data_fits(const pog_header &h, const uint8_t *block, long long block_size)
{
	if (h.offset < 0 || h.offset > block_size)
		return false;
	const long long room = block_size - h.offset;
	if (h.flags & BM_FLAG_RLE) {
		if (room < 4)
			return false;
		const uint8_t *p = block + h.offset;
		// The stated size covers its own four bytes and a table with one entry per row, a byte
		// each or two with BM_FLAG_RLE_BIG. A bitmap 64 rows high thus needs at least 68 bytes, or
		// 132.
		const long long size = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
		return size >= 4 + h.height * ((h.flags & BM_FLAG_RLE_BIG) ? 2 : 1) && size <= room;
	}
	return static_cast<long long>(h.width) * h.height <= room;
}

// Reads two model records and their byte code as the exit models, their textures from s and
// s + 3; 0 when there is no room for them.
int read_exit_model_pair(PHYSFS_File *fp, long records_at, long data_at, int s)
{
	if (N_polygon_models + 2 > MAX_POLYGON_MODELS) {
		con_printf(CON_URGENT, "No room for the exit models\n");
		return 0;
	}
	exit_modelnum = N_polygon_models;
	destroyed_exit_modelnum = exit_modelnum + 1;
	// A negative position means reading on from where the file stands, as for exit.ham, where the
	// byte code directly follows the two records.
	if (records_at >= 0 && PHYSFSX_fseek(fp, records_at, 0))
		Error("Cannot read the exit models");
	polymodel &tower = Polygon_models[exit_modelnum], &destroyed = Polygon_models[destroyed_exit_modelnum];
	free_model(&tower);
	free_model(&destroyed);
	polymodel_read(&tower, fp);
	polymodel_read(&destroyed, fp);
	// Each model uses three consecutive texture entries: with s at 422, the tower starts at 422
	// and the destroyed one at 425.
	tower.first_texture = static_cast<uint16_t>(s);
	destroyed.first_texture = static_cast<uint16_t>(s + 3);
	if (data_at >= 0 && PHYSFSX_fseek(fp, data_at, 0))
		Error("Cannot read the exit models");
	polygon_model_data_read(&tower, fp);
	polygon_model_data_read(&destroyed, fp);
	N_polygon_models += 2;
	return 1;
}

} // namespace

void bm_read_extra_robots(const char *fname, int type)
{
	PHYSFSX_file f(PHYSFSX_openReadBuffered(fname));
	if (!f)
		Error("Error reading int in PHYSFSX_readInt()");
	PHYSFS_File *fp = f.get();
	if (type == 2) {
		if (!read_signature(fp, "MAHX"))
			return;
		PHYSFSX_readInt(fp);
	}
	// Earlier extras go first, while N_polygon_models, exit_modelnum and extra_bitmap_num still
	// describe them.
	bm_free_extra_models();
	bm_free_extra_objbitmaps();

	int n = extras_count(fp, "weapons", fname, MAX_EXTRA_WEAPONS);
	// The new count follows from the fixed start and not from the old count, so loading again
	// replaces the extras: three weapons give 62 + 3 = 65.
	N_weapon_types = EXTRA_WEAPONS_START + n;
	weapon_info_read_n(&Weapon_info[EXTRA_WEAPONS_START], n, fp, 3);

	n = extras_count(fp, "robots", fname, MAX_EXTRA_ROBOTS);
	N_robot_types = EXTRA_ROBOTS_START + n;
	robot_info_read_n(&Robot_info[EXTRA_ROBOTS_START], n, fp);

	n = extras_count(fp, "robot joints", fname, MAX_EXTRA_JOINTS);
	N_robot_joints = EXTRA_JOINTS_START + n;
	jointpos_read_n(&Robot_joints[EXTRA_JOINTS_START], n, fp);

	n = extras_count(fp, "polygon models", fname, MAX_EXTRA_MODELS);
	// bm_free_extra_models releases only up to the count, so the slots about to be filled are
	// released here whatever the count said.
	for (int i = EXTRA_MODELS_START; i < EXTRA_MODELS_START + n; ++i)
		free_model(&Polygon_models[i]);
	N_polygon_models = EXTRA_MODELS_START + n;
	polymodel_read_n(&Polygon_models[EXTRA_MODELS_START], n, fp);
	// The file holds all records, then all byte code in the same order, then the two number
	// tables; merging these loops would misread the stream.
	for (int i = EXTRA_MODELS_START; i < N_polygon_models; ++i)
		polygon_model_data_read(&Polygon_models[i], fp);
	for (int i = EXTRA_MODELS_START; i < N_polygon_models; ++i)
		Dying_modelnums[i] = PHYSFSX_readInt(fp);
	for (int i = EXTRA_MODELS_START; i < N_polygon_models; ++i)
		Dead_modelnums[i] = PHYSFSX_readInt(fp);
	// The exit models go after the mission's.
	exit_modelnum = destroyed_exit_modelnum = N_polygon_models;

	n = extras_count(fp, "object bitmaps", fname, MAX_EXTRA_OBJ_BITMAPS);
	bitmap_index_read_n(&ObjBitmaps[EXTRA_OBJ_BITMAPS_START], n, fp);
	// N_ObjBitmaps is not raised for these entries; this end marks them as used instead. Ten
	// bitmaps give 432.
	Extra_obj_bitmaps_end = EXTRA_OBJ_BITMAPS_START + n;

	n = extras_count(fp, "object bitmap pointers", fname, MAX_EXTRA_OBJ_BITMAP_PTRS);
	for (int i = EXTRA_OBJ_BITMAP_PTRS_START; i < EXTRA_OBJ_BITMAP_PTRS_START + n; ++i)
		ObjBitmapPtrs[i] = static_cast<uint16_t>(PHYSFSX_readShort(fp));
	Extra_obj_bitmap_ptrs_end = EXTRA_OBJ_BITMAP_PTRS_START + n;
}

void load_robot_replacements(const char *level_name)
{
	char fname[PATH_MAX_Q];
	if (!with_extension(fname, sizeof fname, level_name, ".HXM"))
		return;
	PHYSFSX_file f(PHYSFSX_openReadBuffered(fname));
	if (!f)
		return;
	PHYSFS_File *fp = f.get();
	if (!read_signature(fp, "HMX!"))
		Error("ID of HXM! file incorrect");
	const int version = PHYSFSX_readInt(fp);
	if (version < 1)
		Error("HXM! version too old (%d)", version);

	// From here each section is a count followed by entries that carry their own number. Robot,
	// joint and model numbers are checked against the current counts, so a mission's extras must
	// be loaded beforehand to be replaceable.
	int n = PHYSFSX_readInt(fp);
	for (int j = 0; j < n; ++j) {
		const int i = entry_number(fp, "Robots number", fname, N_robot_types - 1);
		robot_info_read_n(&Robot_info[i], 1, fp);
	}
	n = PHYSFSX_readInt(fp);
	for (int j = 0; j < n; ++j) {
		const int i = entry_number(fp, "Robots joint", fname, N_robot_joints - 1);
		jointpos_read_n(&Robot_joints[i], 1, fp);
	}
	n = PHYSFSX_readInt(fp);
	for (int j = 0; j < n; ++j) {
		const int i = entry_number(fp, "Polygon model", fname, N_polygon_models - 1);
		free_model(&Polygon_models[i]);
		polymodel_read(&Polygon_models[i], fp);
		polygon_model_data_read(&Polygon_models[i], fp);
		Dying_modelnums[i] = PHYSFSX_readInt(fp);
		Dead_modelnums[i] = PHYSFSX_readInt(fp);
	}
	n = PHYSFSX_readInt(fp);
	for (int j = 0; j < n; ++j) {
		const int i = entry_number(fp, "Object bitmap number", fname, HXM_HIGHEST_OBJ_BITMAP);
		ObjBitmaps[i] = bitmap_index_read(fp);
	}
	n = PHYSFSX_readInt(fp);
	for (int j = 0; j < n; ++j) {
		const int i = entry_number(fp, "Object bitmap pointer", fname, HXM_HIGHEST_OBJ_BITMAP);
		ObjBitmapPtrs[i] = static_cast<uint16_t>(PHYSFSX_readShort(fp));
	}
	f.reset();
	Robot_replacements_loaded = 1;
}

void release_bitmap_replacements()
{
	if (!Bitmap_replacement_data)
		return;
	bool in_use = false;
	// A zero offset with pixels present is the mark load_bitmap_replacements leaves. Entry 0 is
	// skipped, as it is never a target.
	for (int i = 1; i < Num_bitmap_files && !in_use; ++i) {
		const uint8_t *p = GameBitmaps[i].bm_data;
		in_use = GameBitmapOffset[i] == 0 && p;
	}
	if (in_use && Pigfile_initialized) {
		// The archive is switched to itself to bring its bitmaps back, with a copy of the name so
		// that the argument does not alias Current_pigfile. The block is freed only afterwards,
		// because bitmaps point into it until then.
		char name[PIGFILE_NAME_LENGTH];
		std::memcpy(name, Current_pigfile, sizeof name);
		piggy_new_pigfile(name);
	}
	free_bitmap_replacements();
}

void load_bitmap_replacements(const char *level_name)
{
	release_bitmap_replacements();
	char fname[PATH_MAX_Q];
	if (!with_extension(fname, sizeof fname, level_name, ".POG"))
		return;
	PHYSFSX_file f(PHYSFSX_openReadBuffered(fname));
	if (!f)
		return;
	PHYSFS_File *fp = f.get();
	const long long length = PHYSFS_fileLength(fp);
	// A short file is ignored as a wrong one is: these files are optional.
	PHYSFS_sint32 version = 0, n = 0;
	if (!read_signature(fp, "QPOG") || !PHYSFS_readSLE32(fp, &version) || version != 1 || !PHYSFS_readSLE32(fp, &n))
		return;
	// The fixed part takes 12 bytes and each entry 20, a 2-byte target and an 18-byte header in
	// two separate tables, so three entries give 72. The sum is made in long long, so a huge count
	// cannot overflow before the check.
	const long long tables = 12 + 2LL * n + static_cast<long long>(POG_HEADER_BYTES) * n;
	if (n < 0 || n >= MAX_BITMAP_FILES || tables > length) {
		con_printf(CON_URGENT, "Bad bitmap count (%d) in <%s>: its replacements are ignored\n", n, fname);
		return;
	}
	std::vector<uint8_t> raw(static_cast<std::size_t>(tables - 12));
	if (PHYSFS_readBytes(fp, raw.data(), raw.size()) != static_cast<PHYSFS_sint64>(raw.size()))
		return;
	const long long block_size = length - tables;
	// malloc may return null for zero bytes, which would look like a lack of memory, hence at
	// least one.
	auto *block = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(std::max<long long>(block_size, 1))));
	if (!block)
		Error("Not enough memory for the bitmaps of <%s>", fname);
	if (PHYSFS_readBytes(fp, block, static_cast<PHYSFS_uint64>(block_size)) != block_size) {
		std::free(block);
		return;
	}
	std::vector<int> targets(static_cast<std::size_t>(n));
	std::vector<pog_header> headers(static_cast<std::size_t>(n));
	for (int i = 0; i < n; ++i) {
		targets[static_cast<std::size_t>(i)] = raw[2 * i] | raw[2 * i + 1] << 8;
		headers[static_cast<std::size_t>(i)] = parse_pog_header(raw.data() + 2 * n + POG_HEADER_BYTES * i);
	}
	// The whole file or nothing: a target outside the archive's bitmaps, or data outside the
	// block, would replace the wrong bitmap or show memory that is not the file's.
	for (int i = 0; i < n; ++i) {
		const int t = targets[static_cast<std::size_t>(i)];
		if (t < 1 || t >= Num_bitmap_files || !pog_data_fits(headers[static_cast<std::size_t>(i)], block, block_size)) {
			con_printf(CON_URGENT, "Bad bitmap replacement %d in <%s>: its replacements are ignored\n", i, fname);
			std::free(block);
			return;
		}
	}
	// From here the block belongs to Bitmap_replacement_data and must outlive the bitmaps set
	// below, which point into it; the failure paths above free it themselves.
	Bitmap_replacement_data = block;
	for (int i = 0; i < n; ++i) {
		const int t = targets[static_cast<std::size_t>(i)];
		const pog_header &h = headers[static_cast<std::size_t>(i)];
		grs_bitmap &bm = GameBitmaps[t];
		ogl_freebmtexture(&bm);
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, h.width, h.height, h.width, block + h.offset);
		gr_set_bitmap_flags(&bm, h.flags & POG_FLAG_MASK);
		bm.avg_color = h.avg_color;
		compute_average_rgb(&bm, bm.avg_color_rgb);
		GameBitmapFlags[t] = h.flags & POG_FLAG_MASK;
		// Marks the pixels as coming from the block; release_bitmap_replacements looks for this
		// zero.
		GameBitmapOffset[t] = 0;
	}
	// The next level's palette switches the archive again, which resets these bitmaps.
	last_palette_loaded_pig[0] = 0;
	texmerge_flush();
}

int read_extra_bitmap_iff(const char *filename)
{
	const int slot = std::max(extra_bitmap_num, Num_bitmap_files);
	if (slot >= MAX_BITMAP_FILES) {
		con_printf(CON_URGENT, "No bitmap slot left for <%s>\n", filename);
		return 0;
	}
	grs_bitmap *bm = &GameBitmaps[slot];
	uint8_t palette[768];
	const int err = iff_read_bitmap(filename, bm, BM_LINEAR, palette);
	if (err != IFF_NO_ERROR) {
		con_printf(CON_DEBUG, "Error loading exit model bitmap <%s> - IFF error: %s\n", filename, iff_errormsg(err));
		return 0;
	}
	gr_remap_bitmap_good(bm, palette, iff_has_transparency ? iff_transparent_color : -1, 254);
	bm->avg_color = 0;
	// The slot is claimed only on success, so the next try after a failure uses it again.
	extra_bitmap_num = slot + 1;
	return slot;
}

grs_bitmap *bm_load_extra_objbitmap(const char *name)
{
	int index = read_extra_bitmap_iff(name);
	if (!index) {
		char stem[PATH_MAX_Q];
		std::snprintf(stem, sizeof stem, "%s", name);
		if (char *dot = std::strrchr(stem, '.'))
			*dot = 0;
		index = read_extra_bitmap_q1_pig(stem).index;
	}
	if (!index)
		return nullptr;
	grs_bitmap *bm = &GameBitmaps[index];
	if (bm->bm_w != 64 || bm->bm_h != 64)
		Error("Bitmap <%s> is not 64x64", name);
	if (N_ObjBitmaps >= MAX_OBJ_BITMAPS) {
		con_printf(CON_URGENT, "No object bitmap slot left for <%s>\n", name);
		return nullptr;
	}
	// The pointer entry refers to the object bitmap of the same number, which lets
	// load_exit_models use N_ObjBitmaps as a model's first texture slot.
	ObjBitmaps[N_ObjBitmaps].index = static_cast<uint16_t>(index);
	ObjBitmapPtrs[N_ObjBitmaps] = static_cast<uint16_t>(N_ObjBitmaps);
	++N_ObjBitmaps;
	return bm;
}

// Undoes bm_load_extra_objbitmap: each extra slot released also takes one entry off N_ObjBitmaps,
// down to zero at most. With three extra slots in use, a count of 425 returns to 422.
void bm_free_extra_objbitmaps()
{
	if (extra_bitmap_num < Num_bitmap_files)
		extra_bitmap_num = Num_bitmap_files;
	for (int i = Num_bitmap_files; i < extra_bitmap_num && i < MAX_BITMAP_FILES; ++i) {
		if (N_ObjBitmaps > 0)
			--N_ObjBitmaps;
		gr_free_bitmap_data(&GameBitmaps[i]);
	}
	extra_bitmap_num = Num_bitmap_files;
}

// Pops models off the end, first those from EXTRA_MODELS_START on, then exit models appended below
// it. With exit_modelnum at 160 and a count of 162, the first loop does nothing and the second
// frees 161 and 160. The test for zero stops the second loop while exit_modelnum is -1.
void bm_free_extra_models()
{
	while (N_polygon_models > EXTRA_MODELS_START)
		free_model(&Polygon_models[--N_polygon_models]);
	while (N_polygon_models > exit_modelnum && N_polygon_models > 0)
		free_model(&Polygon_models[--N_polygon_models]);
}

int load_exit_models()
{
	bm_free_extra_models();
	bm_free_extra_objbitmaps();
	const int s = N_ObjBitmaps;
	// Three pictures per model, in texture order; the two shared ones are loaded twice so that
	// each model has a consecutive run.
	for (const char *name : {"steel1.bbm", "rbot061.bbm", "rbot062.bbm", "steel1.bbm", "rbot061.bbm", "rbot063.bbm"})
		if (!bm_load_extra_objbitmap(name)) {
			con_printf(CON_NORMAL, "Can't load exit models!\n");
			return 0;
		}

	// Sources are tried in turn: exit.ham, the two model files, then the first game's archive. An
	// exit.ham that cannot be opened falls through to the next.
	if (PHYSFSX_exists("exit.ham", 1)) {
		PHYSFSX_file f(PHYSFSX_openReadBuffered("exit.ham"));
		if (f)
			return read_exit_model_pair(f.get(), -1, -1, s);
	}
	if (PHYSFSX_exists("exit01.tof", 1) && PHYSFSX_exists("exit01d.tof", 1)) {
		if (N_polygon_models + 2 > MAX_POLYGON_MODELS) {
			con_printf(CON_URGENT, "No room for the exit models\n");
			return 0;
		}
		exit_modelnum = load_polygon_model("exit01.tof", 3, s, nullptr);
		destroyed_exit_modelnum = load_polygon_model("exit01d.tof", 3, s + 3, nullptr);
		return 1;
	}
	if (PHYSFSX_exists("quelvor.pig", 1)) {
		PHYSFSX_file f(PHYSFSX_openReadBuffered("quelvor.pig"));
		// The fixed positions hold only for the archive of exactly this length, so another one is
		// passed over.
		if (f && PHYSFS_fileLength(f.get()) == Q1_EXIT_ARCHIVE_LENGTH)
			return read_exit_model_pair(f.get(), Q1_EXIT_RECORDS_AT, Q1_EXIT_DATA_AT, s);
	}
	con_printf(CON_NORMAL, "Can't load exit models!\n");
	return 0;
}
