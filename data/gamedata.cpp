/*
 * Owns the main game tables and fills them from the game data file. gamedata_init runs
 * properties_init, which resets the tables, calls read_hamfile and then loads a separate sound
 * file when the version needs one. read_hamfile checks the header and hands the stream to
 * bm_read_all, which reads the tables in one fixed order. Piggy_hamfile_version comes from the
 * header and steers the later steps, so it must be set before the tables are read. The byte-order
 * code for player records at the end stands apart from this.
 */
#include "data/gamedata.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "data/eclip.h"
#include "data/extra_data.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/sound_archive.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "graphics/rle.h"
#include "util/args.h"
#include "util/console.h"
#include "util/error.h"
#include "util/hudmsg.h"
#include "util/physfsx.h"

bitmap_index Textures[MAX_TEXTURES];
tmap_info TmapInfo[MAX_TEXTURES];
int NumTextures = 0;
uint8_t Sounds[SOUND_TABLE_SIZE];
uint8_t AltSounds[SOUND_TABLE_SIZE];
bitmap_index Gauges[MAX_GAUGE_BMS];
bitmap_index Gauges_hires[MAX_GAUGE_BMS];
int Num_gauges = 0;
bitmap_index ObjBitmaps[MAX_OBJ_BITMAPS];
uint16_t ObjBitmapPtrs[MAX_OBJ_BITMAPS];
int N_ObjBitmaps = 0;
bitmap_index cockpit_bitmap[N_COCKPIT_BITMAPS];
int Num_cockpits = 0;
player_ship only_player_ship;
player_ship *Player_ship = &only_player_ship;
int First_multi_bitmap_num = -1;
int Marker_model_num = -1;
int exit_modelnum = -1, destroyed_exit_modelnum = -1;
int Piggy_hamfile_version = 0;

static constexpr char HAM_SIGNATURE[4] = {'H', 'A', 'M', '!'};
static constexpr const char *HAM_FILENAME = "quelvor2.ham";
static constexpr const char *FIRST_GAME_HAM_FILENAME = "quelvor1.ham";
static constexpr const char *DEMO_HAM_FILENAME = "q2demo.ham";
static constexpr int DEMO_SAMPLE_RATE = 11025;

// Only the first read of a run may register a file's own sound table: afterwards the sounds
// are loaded and may be playing from their block.
static bool first_ham_read = true;

// The model table is set up first because bm_read_all calls free_model on its every slot, and the
// sounds come last because properties_init registers their tables.
int gamedata_init()
{
	init_polygon_models();
	if (!properties_init())
		Error("Cannot open ham file\n");
	piggy_read_sounds();
	return 0;
}

void gamedata_close()
{
	bm_free_extra_objbitmaps();
	Extra_obj_bitmaps_end = Extra_obj_bitmap_ptrs_end = 0;
	Robot_replacements_loaded = 0;
	free_polygon_models();
	rle_cache_close();
	piggy_close();
	// The file is forgotten with the sound table it registered: a new start-up reads both again.
	Piggy_hamfile_version = 0;
	first_ham_read = true;
}

// Files up to version 2 carry their own sound table, so the result is just that of read_hamfile;
// later ones need the separate sound file, whose absence is fatal. With no game data file at
// start-up the version is still 0, which takes the first path and returns 0.
int properties_init()
{
	piggy_init_tables();
	piggy_init_sound_tables();
	std::memset(Sounds, 255, sizeof Sounds);
	std::memset(AltSounds, 255, sizeof AltSounds);

	const int ham_ok = read_hamfile();
	if (Piggy_hamfile_version <= 2)
		return ham_ok;
	if (!read_sndfile())
		Error("Cannot open sound file: %s\n", sound_archive_name());
	return 1;
}

// Each record takes 20 bytes in the file: four of flags and padding, eight for two fixed-point
// values and eight for four shorts.
int tmap_info_read_n(tmap_info *ti, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		tmap_info &t = ti[i];
		t.flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		PHYSFSX_readByteArray(fp, t.pad, 3);
		t.lighting = PHYSFSX_readFix(fp);
		t.damage = PHYSFSX_readFix(fp);
		t.eclip_num = PHYSFSX_readShort(fp);
		t.destroyed = PHYSFSX_readShort(fp);
		t.slide_u = PHYSFSX_readShort(fp);
		t.slide_v = PHYSFSX_readShort(fp);
	}
	return n;
}

void player_ship_read(player_ship *ps, PHYSFS_File *fp)
{
	ps->model_num = PHYSFSX_readInt(fp);
	ps->expl_vclip_num = PHYSFSX_readInt(fp);
	ps->mass = PHYSFSX_readFix(fp);
	ps->drag = PHYSFSX_readFix(fp);
	ps->max_thrust = PHYSFSX_readFix(fp);
	ps->reverse_thrust = PHYSFSX_readFix(fp);
	ps->brakes = PHYSFSX_readFix(fp);
	ps->wiggle = PHYSFSX_readFix(fp);
	ps->max_rotthrust = PHYSFSX_readFix(fp);
	for (vms_vector &v : ps->gun_points)
		PHYSFSX_readVector(fp, v);
}

// A table's count from the file; one that does not fit its table is fatal.
static int read_count(PHYSFS_File *fp, const char *what, int capacity)
{
	const int n = PHYSFSX_readInt(fp);
	if (n < 0 || n > capacity)
		Error("Bad %s count (%d) in the game data.  Max is %d.", what, n, capacity);
	return n;
}

static void read_ints(PHYSFS_File *fp, int *p, int n)
{
	for (int i = 0; i < n; ++i)
		p[i] = PHYSFSX_readInt(fp);
}

// The stream has no tags between tables, so each read must consume exactly its table, and a change
// of order would misread everything after it. Counts are checked against their arrays before
// entries are written.
void bm_read_all(PHYSFS_File *fp)
{
	NumTextures = read_count(fp, "texture", MAX_TEXTURES);
	bitmap_index_read_n(Textures, NumTextures, fp);
	tmap_info_read_n(TmapInfo, NumTextures, fp);

	// One count serves both sound tables; the two gauge tables share one in the same way.
	const int n_sounds = read_count(fp, "sound", MAX_SOUNDS);
	PHYSFSX_readByteArray(fp, Sounds, n_sounds);
	PHYSFSX_readByteArray(fp, AltSounds, n_sounds);

	Num_vclips = read_count(fp, "clip", VCLIP_MAXNUM);
	vclip_read_n(Vclip, Num_vclips, fp);
	Num_effects = read_count(fp, "effect", MAX_EFFECTS);
	eclip_read_n(Effects, Num_effects, fp);
	Num_wall_anims = read_count(fp, "wall animation", MAX_WALL_ANIMS);
	wclip_read_n(WallAnims, Num_wall_anims, fp);
	N_robot_types = read_count(fp, "robot", MAX_ROBOT_TYPES);
	robot_info_read_n(Robot_info, N_robot_types, fp);
	N_robot_joints = read_count(fp, "robot joint", MAX_ROBOT_JOINTS);
	jointpos_read_n(Robot_joints, N_robot_joints, fp);
	N_weapon_types = read_count(fp, "weapon", MAX_WEAPON_TYPES);
	// The reader needs the file's version, which read_hamfile has set by now.
	weapon_info_read_n(Weapon_info, N_weapon_types, fp, Piggy_hamfile_version);
	N_powerup_types = read_count(fp, "powerup", MAX_POWERUP_TYPES);
	powerup_type_info_read_n(Powerup_info, N_powerup_types, fp);

	// The last file's models go first, also those the caller has not freed or no longer counts.
	for (polymodel &pm : Polygon_models)
		free_model(&pm);
	// Stays 0 until the new records are in, so the count never covers slots that were just
	// emptied.
	N_polygon_models = 0;
	const int n_models = read_count(fp, "polygon model", MAX_POLYGON_MODELS);
	polymodel_read_n(Polygon_models, n_models, fp);
	N_polygon_models = n_models;
	for (int i = 0; i < n_models; ++i)
		polygon_model_data_read(&Polygon_models[i], fp);
	read_ints(fp, Dying_modelnums, n_models);
	read_ints(fp, Dead_modelnums, n_models);

	const int n_gauges = read_count(fp, "gauge", MAX_GAUGE_BMS);
	bitmap_index_read_n(Gauges, n_gauges, fp);
	bitmap_index_read_n(Gauges_hires, n_gauges, fp);
	Num_gauges = n_gauges;

	N_ObjBitmaps = read_count(fp, "object bitmap", MAX_OBJ_BITMAPS);
	// A mission's object bitmaps no longer count once the game's own table is read again.
	Extra_obj_bitmaps_end = Extra_obj_bitmap_ptrs_end = 0;
	bitmap_index_read_n(ObjBitmaps, N_ObjBitmaps, fp);
	for (int i = 0; i < N_ObjBitmaps; ++i)
		ObjBitmapPtrs[i] = static_cast<uint16_t>(PHYSFSX_readShort(fp));

	player_ship_read(&only_player_ship, fp);

	Num_cockpits = read_count(fp, "cockpit", N_COCKPIT_BITMAPS);
	bitmap_index_read_n(cockpit_bitmap, Num_cockpits, fp);

	First_multi_bitmap_num = PHYSFSX_readInt(fp);

	Num_reactors = read_count(fp, "reactor", MAX_REACTORS);
	reactor_read_n(Reactors, Num_reactors, fp);

	Marker_model_num = PHYSFSX_readInt(fp);

	if (Piggy_hamfile_version < 3) {
		exit_modelnum = PHYSFSX_readInt(fp);
		destroyed_exit_modelnum = PHYSFSX_readInt(fp);
	} else {
		// The exit models are appended to the game data's when they are needed.
		exit_modelnum = destroyed_exit_modelnum = N_polygon_models;
	}
}

// The low-memory substitutes: at least one value, then as many as the file holds, up to the
// table's size (and, in a file with its own sound table, up to where that starts).
static void read_bitmap_xlat(PHYSFS_File *fp, long long end)
{
	GameBitmapXlat[0] = static_cast<uint16_t>(PHYSFSX_readShort(fp));
	// The rest in one read: a cut archive entry holds fewer bytes than its length promises.
	uint8_t bytes[2 * (MAX_BITMAP_FILES - 1)];
	// Zero when the position is already past the end, and at most the buffer, which has two bytes
	// for each entry but the first.
	const long long room = std::clamp<long long>(end - PHYSFS_tell(fp), 0, sizeof bytes);
	const PHYSFS_sint64 got = PHYSFS_readBytes(fp, bytes, static_cast<PHYSFS_uint64>(room));
	// A failed read gives -1 and leaves these entries alone, and an odd last byte is dropped: 5
	// bytes fill entries 1 and 2.
	for (PHYSFS_sint64 b = 0; b + 1 < got; b += 2)
		GameBitmapXlat[1 + b / 2] = static_cast<uint16_t>(bytes[b] | bytes[b + 1] << 8);
}

// Returns 0 only when neither the named file nor the demo's opens; a bad signature is fatal. A
// later call in the same run fills the tables again but does not register the sound table a second
// time.
int read_hamfile(bool first_game_data)
{
	const char *filename = first_game_data ? FIRST_GAME_HAM_FILENAME : HAM_FILENAME;
	HUD_init_message(HUD_MSG_CONSOLE, "loading ham: %s", filename);
	PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)};
	const bool demo = !f;
	if (demo) {
		filename = DEMO_HAM_FILENAME;
		f.reset(PHYSFSX_openReadBuffered(filename));
		if (!f)
			return 0;
		GameArg.SoundSampleRate = DEMO_SAMPLE_RATE;
	}

	char signature[4];
	if (PHYSFS_readBytes(f.get(), signature, 4) != 4 || std::memcmp(signature, HAM_SIGNATURE, 4))
		Error("Cannot open ham file %s or %s\n", HAM_FILENAME, DEMO_HAM_FILENAME);
	Piggy_hamfile_version = PHYSFSX_readInt(f.get());
	int32_t sound_offset = 0;
	if (Piggy_hamfile_version < 3) {
		sound_offset = PHYSFSX_readInt(f.get());
		if (demo)
			GameArg.GfxHiresGraphics = 0;
	}

	bm_read_all(f.get());
	long long xlat_end = PHYSFS_fileLength(f.get());
	// The sound table bounds the substitutes only when it starts at or past the current position;
	// otherwise the file's end is the limit.
	if (Piggy_hamfile_version <= 2 && sound_offset >= PHYSFS_tell(f.get()))
		xlat_end = std::min<long long>(xlat_end, sound_offset);
	read_bitmap_xlat(f.get(), xlat_end);

	if (Piggy_hamfile_version <= 2 && first_ham_read) {
		if (PHYSFSX_fseek(f.get(), sound_offset, 0))
			Error("Bad sound offset (%d) in <%s>", sound_offset, filename);
		piggy_read_sound_table(f.get(), filename);
	}
	first_ham_read = false;
	return 1;
}

static void reverse_bytes(uint8_t *p, int n)
{
	for (int i = 0; i < n / 2; ++i)
		std::swap(p[i], p[n - 1 - i]);
}

// Swaps in place and returns the same pointer, so a second call with swap set restores the record.
player_rw *player_rw_swap(player_rw *pl, int swap)
{
	if (!swap)
		return pl;
	// The record's multi-byte fields by position: its bytes are reversed field by field.
	static constexpr struct {
		// Describes a run of equal fields: {44, 2, 3} reverses the byte pairs at 44, 46 and 48.
		// Bytes outside the runs, such as 0 to 15, stay as they are; a change to the record's
		// layout must be carried over here.
		int offset, size, count;
	} fields[] = {
		{16, 4, 6}, {44, 2, 3}, {50, 2, 20}, {92, 4, 6}, {116, 2, 9}, {136, 4, 1},
	};
	auto *bytes = reinterpret_cast<uint8_t *>(pl);
	for (const auto &f : fields)
		for (int i = 0; i < f.count; ++i)
			reverse_bytes(bytes + f.offset + f.size * i, f.size);
	return pl;
}

