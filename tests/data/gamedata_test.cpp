// The game data file read whole: both writer profiles table by table against the writer's
// manifest, the complete profile's references to the archives, a file cut at every length,
// counts past their tables, refused models, the bitmap substitutes, the first game's file and
// the saved player's byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "fatal.h"
#include "ham_writer.h"
#include "hog_writer.h"
#include "data/gamedata.h"
#include "front/state.h"
#include "game/game.h"
#include "net/multi.h"
#include "record_fields.h"
#include "sound_writer.h"

namespace {

using namespace record_fields;
using qtools::ham_data;
using qtools::ham_result;

// The writer's manifest by section: "table NAME" opens one; the single values and the
// references are sections "values" and "refs".
std::map<std::string, std::string> sections(const std::string &manifest)
{
	// The text before a line's first space decides where the line goes. Lines that belong to no
	// section yet, such as a heading before the first table, are dropped. Finding a prefix with
	// rfind from position 0 compares at the start of the line alone, so a name further along
	// cannot match.
	std::map<std::string, std::string> out;
	std::istringstream in(manifest);
	std::string line, current;
	while (std::getline(in, line)) {
		if (line.rfind("table ", 0) == 0) {
			current = line.substr(6);
			continue;
		}
		// This test comes before the one for an open table, so single values and references
		// written between or after tables do not end up in the table opened last. The open table
		// stays open across them.
		if (line.rfind("value ", 0) == 0)
			out["values"] += line + "\n";
		else if (line.rfind("bitmap ", 0) == 0 || line.rfind("sound ", 0) == 0)
			out["refs"] += line + "\n";
		else if (!current.empty())
			out[current] += line + "\n";
	}
	return out;
}

// How many records the writer's section holds.
std::size_t count_of(const std::string &section)
{
	// A section starts with its count: for "records 166" followed by the records, the text after
	// the eight characters of the prefix is parsed and stoul stops at the line's end. A section
	// without that prefix and a number makes stoul or substr throw, which fails the test.
	return std::stoul(section.substr(std::strlen("records ")));
}

// The engine's tables in the writer's manifest form. Tables whose count the engine does not
// keep take the writer's.
std::map<std::string, std::string> engine_sections(const std::map<std::string, std::string> &written)
{
	auto index = [](const bitmap_index &b) { return b.index; };
	auto same = [](auto v) { return v; };
	// Taking the count from the manifest means a wrong count cannot show up for these tables, only
	// wrong contents. The profile test therefore also looks at the entries beyond the count. A
	// section missing from the manifest throws here.
	auto n = [&](const char *table) { return count_of(written.at(table)); };
	const auto models = static_cast<std::size_t>(N_polygon_models);
	std::map<std::string, std::string> s;
	// Here the engine's own count is used on purpose: if it read too few or too many records, the
	// text differs from the writer's even where the shared records agree. The same holds for the
	// other tables below that take a Num or N count.
	s["textures"] = numbers_manifest(static_cast<std::size_t>(NumTextures), Textures, index);
	s["tmap_info"] = read_manifest(qtools::tmap_info_layout(), tmap_info_fields, static_cast<std::size_t>(NumTextures), TmapInfo);
	s["sounds"] = numbers_manifest(n("sounds"), Sounds, same);
	s["alt_sounds"] = numbers_manifest(n("alt_sounds"), AltSounds, same);
	s["vclips"] = read_manifest(qtools::vclip_layout(), vclip_fields, static_cast<std::size_t>(Num_vclips), Vclip);
	s["effects"] = read_manifest(qtools::eclip_layout(), eclip_fields(), static_cast<std::size_t>(Num_effects), Effects);
	s["wall_anims"] = read_manifest(qtools::wclip_layout(), wclip_fields, static_cast<std::size_t>(Num_wall_anims), WallAnims);
	s["robots"] = read_manifest(qtools::robot_info_layout(), robot_fields, static_cast<std::size_t>(N_robot_types), Robot_info);
	s["joints"] = read_manifest(qtools::jointpos_layout(), joint_fields, static_cast<std::size_t>(N_robot_joints), Robot_joints);
	// The weapon record's layout depends on the file version, so this relies on
	// Piggy_hamfile_version still being that of the file the tables were last read from.
	s["weapons"] = read_manifest(qtools::weapon_layout(Piggy_hamfile_version), weapon_fields,
	                             static_cast<std::size_t>(N_weapon_types), Weapon_info);
	s["powerups"] = read_manifest(qtools::powerup_layout(), powerup_fields, static_cast<std::size_t>(N_powerup_types), Powerup_info);
	s["models"] = read_manifest(qtools::polymodel_layout(), polymodel_fields, models, Polygon_models);
	// Dying and dead model numbers have no count of their own in the engine; each runs parallel to
	// the models, one entry per model.
	s["dying_models"] = numbers_manifest(models, Dying_modelnums, same);
	s["dead_models"] = numbers_manifest(models, Dead_modelnums, same);
	s["gauges"] = numbers_manifest(n("gauges"), Gauges, index);
	s["gauges_hires"] = numbers_manifest(n("gauges_hires"), Gauges_hires, index);
	s["obj_bitmaps"] = numbers_manifest(static_cast<std::size_t>(N_ObjBitmaps), ObjBitmaps, index);
	s["obj_bitmap_ptrs"] = numbers_manifest(static_cast<std::size_t>(N_ObjBitmaps), ObjBitmapPtrs, same);
	s["player_ship"] = read_manifest(qtools::player_ship_layout(), player_ship_fields, 1, Player_ship);
	s["cockpits"] = numbers_manifest(static_cast<std::size_t>(Num_cockpits), cockpit_bitmap, index);
	s["reactors"] = read_manifest(qtools::reactor_layout(), reactor_fields, static_cast<std::size_t>(Num_reactors), Reactors);
	s["bitmap_xlat"] = numbers_manifest(n("bitmap_xlat"), GameBitmapXlat, same);
	// The section is compared as one string, so these lines have to come in the order in which the
	// writer puts them out: multiplayer bitmap, marker model, then the exit models where the
	// version has them.
	s["values"] = "value first_multi_bitmap " + std::to_string(First_multi_bitmap_num) + "\nvalue marker_model " +
	              std::to_string(Marker_model_num) + "\n";
	// Files before version 3 name the two exit models themselves. From version 3 on they are not
	// among the file's values, and the profile test checks what the engine sets instead.
	if (Piggy_hamfile_version < 3)
		s["values"] += "value exit_model " + std::to_string(exit_modelnum) + "\nvalue destroyed_exit_model " +
		               std::to_string(destroyed_exit_modelnum) + "\n";
	return s;
}

class GameData : public archive_test::archives {
protected:
	// The tables and game state are globals that outlive a test, so they are reset here for the
	// next one. The base class comes last, after the engine has let go of its data.
	void TearDown() override
	{
		gamedata_close();
		Game_mode = GAME_MODE_OVER;
		Netgame = {};
		archives::TearDown();
	}

	// The game data file and, for a file without sounds of its own, a sound archive that holds
	// what it refers to.
	ham_result put_game_data(const ham_data &d, const char *name = "quelvor2.ham") const
	{
		// The result goes back to the caller because its manifest and offsets are what the tests
		// compare against. A later call with version 3 data also replaces the sound archive, so
		// the archive on disk fits the game data file written last.
		ham_result r = qtools::write_ham(d);
		put(name, r.bytes);
		if (d.version >= 3)
			put("quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes);
		return r;
	}

	static std::string start_up()
	{
		// An empty string means that start-up ran through without a fatal error; callers assert on
		// that before they look at any table.
		return fatal_message_of([] { gamedata_init(); });
	}

	// Call this after a successful read, with the data and the result of the write it came from.
	// The loop goes over the engine's sections, so the "refs" section, which has no engine table,
	// is not compared here. An ASSERT that fails leaves this function but not the calling test.
	static void expect_tables(const ham_data &d, const ham_result &r)
	{
		const std::map<std::string, std::string> written = sections(r.manifest);
		const std::map<std::string, std::string> read = engine_sections(written);
		for (const auto &[name, table] : read) {
			SCOPED_TRACE(name);
			ASSERT_TRUE(written.count(name));
			EXPECT_EQ(table, written.at(name));
		}
		// The manifest covers the model records; the drawing code behind each record is compared
		// here byte for byte. The string is built with an explicit length because the code may
		// contain zero bytes, which would otherwise end it early.
		for (std::size_t i = 0; i < d.models.size(); ++i) {
			const polymodel &pm = Polygon_models[i];
			ASSERT_NE(pm.model_data, nullptr) << i;
			EXPECT_EQ(std::string(reinterpret_cast<const char *>(pm.model_data), static_cast<std::size_t>(pm.model_data_size)),
			          d.models[i].code)
				<< i;
		}
	}
};

struct profile_case {
	const char *name;
	// A plain function pointer, so the lambdas in the list of cases must not capture anything. The
	// data is built when the test runs, not when the case is listed.
	ham_data (*make)();
};

// GoogleTest finds this overload by the type of its argument and uses it to print the parameter;
// without it the raw bytes of the struct would appear in the test listing.
void PrintTo(const profile_case &c, std::ostream *os)
{
	*os << c.name;
}

class GameDataProfile : public GameData, public ::testing::WithParamInterface<profile_case> {};

TEST_P(GameDataProfile, StartUpReadsEveryTableAsWritten)
{
	const ham_data d = GetParam().make();
	const ham_result r = put_game_data(d);
	ASSERT_EQ(start_up(), "");
	EXPECT_EQ(Piggy_hamfile_version, d.version);
	expect_tables(d, r);
	// Nothing beyond what the file holds went into the tables whose count is not kept; the
	// last two game sound numbers, which no file fills, name no sound.
	for (std::size_t i = d.sounds.size(); i < SOUND_TABLE_SIZE; ++i) {
		ASSERT_EQ(Sounds[i], 255) << i;
		ASSERT_EQ(AltSounds[i], 255) << i;
	}
	// Entries past the file's substitutes have to map each bitmap to itself, so a bitmap without a
	// substitute is shown unchanged. The ASSERT stops at the first wrong entry rather than
	// reporting thousands.
	for (std::size_t i = d.bitmap_xlat.size(); i < MAX_BITMAP_FILES; ++i)
		ASSERT_EQ(GameBitmapXlat[i], i) << i;
	if (d.version >= 3) {
		// Where the exit models will go.
		EXPECT_EQ(exit_modelnum, N_polygon_models);
		EXPECT_EQ(destroyed_exit_modelnum, N_polygon_models);
	} else {
		// These older files carry their own sounds, so start-up without a sound archive must load
		// exactly as many as the file holds.
		EXPECT_EQ(Num_sound_files, static_cast<int>(d.own_sounds.size()));
	}
}

// The case name becomes part of the test name, where GoogleTest accepts letters, digits and
// underscores and requires each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Profiles, GameDataProfile,
                         ::testing::Values(profile_case{"minimal", [] { return qtools::minimal_ham(3); }},
                                           profile_case{"minimal_version_2", [] { return qtools::minimal_ham(2); }},
                                           profile_case{"minimal_version_1", [] { return qtools::minimal_ham(1); }},
                                           profile_case{"complete", qtools::complete_ham}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GameData, ReadingAgainReplacesEveryTable)
{
	// The larger data is read first and the minimal data second, so a count or record left over
	// from the first read would differ from the second manifest.
	put_game_data(qtools::complete_ham());
	ASSERT_EQ(start_up(), "");
	const ham_data d = qtools::minimal_ham(3);
	const ham_result r = put_game_data(d);
	// As a mission load does it: the models go first.
	free_polygon_models();
	ASSERT_EQ(fatal_message_of([] { EXPECT_EQ(read_hamfile(), 1); }), "");
	expect_tables(d, r);
	// The explicit close lets the test look at the model pointers afterwards. TearDown closes
	// again, so gamedata_close must put up with models that are already freed.
	gamedata_close();
	for (int i = 0; i < N_polygon_models; ++i)
		EXPECT_EQ(Polygon_models[i].model_data, nullptr) << i;
}

// The complete data refers to the archives by position: archives written from its list of
// references hold, at each position, the bitmap or sound meant.
TEST_F(GameData, CompleteDataFindsItsBitmapsAndSoundsInMatchingArchives)
{
	const ham_data d = qtools::complete_ham();
	put_game_data(d);
	put_pig("groupa.pig", qtools::referenced_bitmaps(d));
	// Both steps run under one guard, so a fatal error in either one is reported as the message.
	// The bitmap archive is opened after the tables are read.
	ASSERT_EQ(fatal_message_of([] {
		gamedata_init();
		piggy_init_pigfile("groupa.pig");
	}), "");
	// Maps a bitmap's position to the name the archive should have there. A negative frame marks a
	// single bitmap with a plain name; frame 2 of an animation called "x" is expected as "x#2".
	std::map<int, std::string> bitmap_names;
	for (const qtools::ham_bitmap_ref &b : d.bitmaps)
		bitmap_names[b.index] = b.frame < 0 ? b.name : b.name + "#" + std::to_string(b.frame);
	auto expect_bitmap = [&](bitmap_index bi, const std::string &what) {
		// This has to come before the lookup below, since operator[] on the map would add an empty
		// name for an unknown position. The ASSERT leaves the lambda only, so the remaining
		// references are still checked.
		ASSERT_TRUE(bitmap_names.count(bi.index)) << what << " refers to bitmap " << bi.index << ", which is not listed";
		EXPECT_EQ(AllBitmaps[bi.index], bitmap_names[bi.index]) << what;
	};
	for (int t = 0; t < NumTextures; ++t)
		expect_bitmap(Textures[t], "texture " + std::to_string(t));
	for (int c = 0; c < Num_vclips; ++c)
		for (int f = 0; f < Vclip[c].num_frames; ++f)
			expect_bitmap(Vclip[c].frames[f], "clip " + std::to_string(c));
	for (int e = 0; e < Num_effects; ++e)
		for (int f = 0; f < Effects[e].vc.num_frames; ++f)
			expect_bitmap(Effects[e].vc.frames[f], "effect " + std::to_string(e));
	for (std::size_t g = 0; g < d.gauges.size(); ++g) {
		expect_bitmap(Gauges[g], "gauge");
		expect_bitmap(Gauges_hires[g], "gauge");
	}
	for (int i = 0; i < N_ObjBitmaps; ++i)
		expect_bitmap(ObjBitmaps[i], "object bitmap " + std::to_string(i));
	for (int c = 0; c < Num_cockpits; ++c)
		expect_bitmap(cockpit_bitmap[c], "cockpit");
	for (int w = 0; w < N_weapon_types; ++w) {
		expect_bitmap(Weapon_info[w].picture, "weapon picture");
		expect_bitmap(Weapon_info[w].hires_picture, "weapon picture");
		// The blob bitmap is looked at for render type 1 alone; for the other types this test
		// makes no demand on the field.
		if (Weapon_info[w].render_type == 1)
			expect_bitmap(Weapon_info[w].blob_bitmap, "weapon blob");
	}
	// A game sound number leads through Sounds to a position among the sounds loaded from the
	// archive. That position is checked against the number of loaded sounds before it indexes the
	// three tables below.
	for (std::size_t s = 0; s < d.sounds.size(); ++s) {
		ASSERT_LT(Sounds[s], Num_sound_files) << "game sound " << s;
		EXPECT_EQ(AllSounds[Sounds[s]], d.archive_sounds[Sounds[s]].name) << "game sound " << s;
		ASSERT_NE(GameSounds[Sounds[s]].data, nullptr);
	}
}

// What the complete data's records refer to lies inside the tables, so that later code can
// take the data as a game's.
TEST_F(GameData, CompleteDataRefersOnlyToEntriesThatExist)
{
	put_game_data(qtools::complete_ham());
	ASSERT_EQ(start_up(), "");
	auto model = [](int m) { return m >= 0 && m < N_polygon_models; };
	auto clip = [](int c) { return c >= 0 && c < Num_vclips; };
	// The range is tested first so that a bad number never indexes Sounds. A number inside the
	// range still fails if its entry is 255, the mark for no sound.
	auto sound = [](int s) { return s >= 0 && s < MAX_SOUNDS && Sounds[s] != 255; };
	// The exact counts are fixed here because the loops below would pass without checking anything
	// if a table were empty.
	EXPECT_EQ(N_weapon_types, 62);
	EXPECT_EQ(N_robot_types, 66);
	EXPECT_EQ(N_robot_joints, 1145);
	EXPECT_EQ(N_polygon_models, 166);
	EXPECT_EQ(N_powerup_types, MAX_POWERUP_TYPES);
	EXPECT_EQ(Num_vclips, VCLIP_MAXNUM);
	for (int s = 0; s < MAX_SOUNDS; ++s)
		EXPECT_TRUE(sound(s)) << s;
	for (int r = 0; r < N_robot_types; ++r) {
		SCOPED_TRACE("robot " + std::to_string(r));
		const robot_info &ri = Robot_info[r];
		EXPECT_TRUE(model(ri.model_num));
		EXPECT_TRUE(clip(ri.exp1_vclip_num) && clip(ri.exp2_vclip_num));
		EXPECT_TRUE(sound(ri.exp1_sound_num) && sound(ri.exp2_sound_num) && sound(ri.see_sound));
		// Only the upper end is checked for these references, so a negative value in a signed
		// field passes.
		EXPECT_LT(ri.weapon_type, N_weapon_types);
		EXPECT_LT(ri.weapon_type2, N_weapon_types);
		EXPECT_LT(ri.contains_id, N_powerup_types);
		EXPECT_GT(ri.strength, 0);
		EXPECT_GE(ri.n_guns, 1);
		for (int g = 0; g < ri.n_guns; ++g)
			EXPECT_LT(ri.gun_submodels[g], Polygon_models[ri.model_num].n_models);
		// There is one more row than guns: with two guns, rows 0, 1 and 2 are asked for. In each
		// animation state a row must have exactly one joint, so the single entry jl points to is
		// the whole list.
		for (int row = 0; row <= ri.n_guns; ++row)
			for (int state = 0; state < N_ANIM_STATES; ++state) {
				jointpos *jl;
				EXPECT_EQ(robot_get_anim_state(&jl, r, row, state), 1);
				EXPECT_LT(jl->jointnum, Polygon_models[ri.model_num].n_models);
			}
	}
	for (int w = 0; w < N_weapon_types; ++w) {
		SCOPED_TRACE("weapon " + std::to_string(w));
		const weapon_info &wi = Weapon_info[w];
		// The render type decides which field is used: type 2 needs a valid model, type 3 a valid
		// flight clip. For other types these two fields are not checked.
		if (wi.render_type == 2) {
			EXPECT_TRUE(model(wi.model_num));
		}
		if (wi.render_type == 3) {
			EXPECT_TRUE(clip(wi.flight_vclip));
		}
		EXPECT_TRUE(clip(wi.muzzle_vclip) && clip(wi.robot_hit_vclip) && clip(wi.wall_hit_vclip));
		EXPECT_TRUE(sound(wi.fire_sound));
		EXPECT_LT(wi.child_weapon, N_weapon_types);
		EXPECT_GT(wi.lifetime, 0);
		// Mines lie where they are laid; every other weapon flies.
		if (w != 16 && w != 38 && w != 51 && w != 53) {
			EXPECT_GT(wi.speed[0], 0);
		}
	}
	for (int p = 0; p < N_powerup_types; ++p)
		EXPECT_TRUE(clip(Powerup_info[p].vclip_num) && sound(Powerup_info[p].hit_sound)) << p;
	for (int e = 0; e < Num_effects; ++e) {
		// A negative wall or object texture passes, and the guard below treats a negative wall
		// texture as none.
		EXPECT_LT(Effects[e].wall_texture, NumTextures) << e;
		EXPECT_LT(Effects[e].object_texture, N_ObjBitmaps) << e;
		if (Effects[e].wall_texture >= 0) {
			// The link must hold in both directions: an effect names its wall texture and that
			// texture names the effect. Two effects on the same wall texture would therefore fail
			// for one of them.
			EXPECT_EQ(TmapInfo[Effects[e].wall_texture].eclip_num, e);
		}
	}
	for (int w = 0; w < Num_wall_anims; ++w)
		for (int f = 0; f < WallAnims[w].num_frames; ++f)
			EXPECT_LT(WallAnims[w].frames[f], NumTextures) << w;
	for (int i = 0; i < N_polygon_models; ++i) {
		const polymodel &pm = Polygon_models[i];
		// The sum is one past the model's last texture, so it may equal the count: first texture
		// 10 with 3 textures uses entries 10 to 12 and needs a count of at least 13.
		EXPECT_LE(pm.first_texture + pm.n_textures, N_ObjBitmaps) << i;
		// The number is stored one higher than the model it means, so that 0 can stand for none: a
		// value of 5 refers to model 4. The dying and dead model numbers below are stored as they
		// are and use -1 for none.
		EXPECT_TRUE(pm.simpler_model == 0 || model(pm.simpler_model - 1)) << i;
		EXPECT_TRUE(Dying_modelnums[i] == -1 || model(Dying_modelnums[i])) << i;
		EXPECT_TRUE(Dead_modelnums[i] == -1 || model(Dead_modelnums[i])) << i;
	}
	for (int i = 0; i < N_ObjBitmaps; ++i)
		EXPECT_LT(ObjBitmapPtrs[i], N_ObjBitmaps) << i;
	for (int r = 0; r < Num_reactors; ++r)
		EXPECT_TRUE(model(Reactors[r].model_num)) << r;
	EXPECT_TRUE(model(Player_ship->model_num));
	EXPECT_TRUE(clip(Player_ship->expl_vclip_num));
	EXPECT_TRUE(model(Marker_model_num));
	EXPECT_GT(Player_ship->mass, 0);
}

// Every byte of a file at the length it was cut: the message of the reader whose field holds
// the first missing byte.
std::vector<std::string> first_missing_byte_messages(const ham_data &d, const ham_result &r)
{
	// Entry i is the message expected from a file of i bytes, where byte i is the first one
	// missing. Bytes that no step below claims keep an empty string, which the cut test reports as
	// a gap in this table.
	std::vector<std::string> at(r.bytes.size());
	// Fills the entries of n records that start at the given offset. The remainder by the record
	// size gives the byte's place in its record, and the kind of the field there decides which
	// reader complains. One 32-bit number at offset 4 fills entries 4 to 7.
	auto fill = [&](std::size_t start, const qtools::record_layout &l, std::size_t n) {
		const std::size_t size = qtools::record_size(l);
		for (std::size_t b = 0; b < size * n; ++b)
			at[start + b] = reader_message(qtools::kind_at(l, b % size));
	};
	const qtools::record_layout one_int = qtools::number_layout(qtools::field_kind::s32);
	fill(4, one_int, 1);
	// Going through the offsets the writer recorded, rather than asking for each name, passes over
	// a value that this version's file does not have.
	for (const auto &[name, at_name] : r.offsets)
		if (name == "sound_offset" || name == "first_multi_bitmap" || name == "marker_model")
			fill(at_name, one_int, 1);
	if (d.version < 3)
		fill(r.offsets.at("exit_models"), one_int, 2);
	// These tables have a count of their own in front. The others either share the count of an
	// earlier table, have a fixed size or, like the substitutes, run to the end of the file.
	const char *counted[] = {"textures", "sounds", "vclips", "effects", "wall_anims", "robots", "joints",
	                         "weapons", "powerups", "models", "gauges", "obj_bitmaps", "cockpits", "reactors"};
	for (const qtools::ham_table &t : qtools::ham_tables(d)) {
		bool has_count = false;
		for (const char *c : counted)
			has_count |= t.name == c;
		// For a counted table the writer's offset is that of the count, so the records begin four
		// bytes later.
		std::size_t start = r.offsets.at(t.name);
		if (has_count) {
			fill(start, one_int, 1);
			start += 4;
		}
		// Only the first substitute must be there.
		fill(start, t.layout, t.name == "bitmap_xlat" ? 1 : t.records.size());
	}
	// The code blocks of the models follow one another, so one running position serves for all.
	// Whichever byte of a block is missing, the message is the same and gives the full size of
	// that model's block.
	std::size_t code = r.offsets.at("model_data");
	for (const qtools::ham_model &m : d.models)
		for (std::size_t b = 0; b < m.code.size(); ++b)
			at[code++] = "Error: Polygon model data of " + std::to_string(m.code.size()) + " bytes runs past the end of the file";
	// A file too short for its first four bytes is reported as one that could not be opened.
	for (std::size_t b = 0; b < 4; ++b)
		at[b] = "Error: Cannot open ham file quelvor2.ham or q2demo.ham\n";
	return at;
}

class GameDataCut : public GameData, public ::testing::WithParamInterface<int> {};

TEST_P(GameDataCut, StopsWithTheMessageOfTheFieldCut)
{
	const ham_data d = qtools::minimal_ham(GetParam());
	const ham_result r = qtools::write_ham(d);
	const std::vector<std::string> expected = first_missing_byte_messages(d, r);
	// The file counts as complete once the first substitute, two bytes long, is there. Each
	// shorter length must be refused, from the empty file up to one byte less than this.
	const std::size_t end = r.offsets.at("bitmap_xlat") + 2;
	for (std::size_t length = 0; length < end; ++length) {
		SCOPED_TRACE(length);
		ASSERT_FALSE(expected[length].empty());
		// Each round overwrites the file with a longer piece of the same bytes, so the length is
		// the one thing that changes.
		put("quelvor2.ham", r.bytes.substr(0, length));
		ASSERT_EQ(fatal_message_of([] { read_hamfile(); }), expected[length]);
	}
}

// Version 2 adds the two exit model numbers to the fields that can be cut, which version 3 does
// not have.
INSTANTIATE_TEST_SUITE_P(Versions, GameDataCut, ::testing::Values(3, 2));

struct count_case {
	const char *name;
	const char *count;  // the writer's name of the count
	int32_t value;
	const char *message;
};

void PrintTo(const count_case &c, std::ostream *os)
{
	*os << c.name;
}

class GameDataCount : public GameData, public ::testing::WithParamInterface<count_case> {};

TEST_P(GameDataCount, CountPastItsTableStopsBeforeReadingIt)
{
	const ham_result r = qtools::write_ham(qtools::minimal_ham());
	std::string bytes = r.bytes;
	// The value goes through an unsigned type and is written lowest byte first, as the file stores
	// it: 1201 is 0x4B1 and becomes B1 04 00 00, and -1 becomes four bytes of FF. The rest of the
	// file stays as it was.
	const auto v = static_cast<uint32_t>(GetParam().value);
	for (int b = 0; b < 4; ++b)
		bytes[r.offsets.at(GetParam().count) + static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
	put("quelvor2.ham", bytes);
	EXPECT_EQ(fatal_message_of([] { read_hamfile(); }), GetParam().message);
}

// Apart from the negative count and the full table, each value is one more than its table holds.
// Getting the count's own message rather than a read error shows that the check comes before the
// records.
INSTANTIATE_TEST_SUITE_P(
	Tables, GameDataCount,
	::testing::Values(
		count_case{"textures", "textures", 1201, "Error: Bad texture count (1201) in the game data.  Max is 1200."},
		count_case{"negative_textures", "textures", -1, "Error: Bad texture count (-1) in the game data.  Max is 1200."},
		count_case{"sounds", "sounds", 255, "Error: Bad sound count (255) in the game data.  Max is 254."},
		count_case{"clips", "vclips", 111, "Error: Bad clip count (111) in the game data.  Max is 110."},
		count_case{"effects", "effects", 111, "Error: Bad effect count (111) in the game data.  Max is 110."},
		count_case{"wall_animations", "wall_anims", 61, "Error: Bad wall animation count (61) in the game data.  Max is 60."},
		count_case{"robots", "robots", 86, "Error: Bad robot count (86) in the game data.  Max is 85."},
		count_case{"joints", "joints", 1601, "Error: Bad robot joint count (1601) in the game data.  Max is 1600."},
		count_case{"weapons", "weapons", 71, "Error: Bad weapon count (71) in the game data.  Max is 70."},
		count_case{"powerups", "powerups", 51, "Error: Bad powerup count (51) in the game data.  Max is 50."},
		count_case{"models", "models", 201, "Error: Bad polygon model count (201) in the game data.  Max is 200."},
		count_case{"gauges", "gauges", 101, "Error: Bad gauge count (101) in the game data.  Max is 100."},
		count_case{"object_bitmaps", "obj_bitmaps", 611, "Error: Bad object bitmap count (611) in the game data.  Max is 610."},
		count_case{"cockpits", "cockpits", 11, "Error: Bad cockpit count (11) in the game data.  Max is 10."},
		count_case{"reactors", "reactors", 8, "Error: Bad reactor count (8) in the game data.  Max is 7."},
		// A full table is no fault of the count: the file then ends inside the records.
		count_case{"reactors_at_capacity", "reactors", 7, "Error: Error reading fix in PHYSFSX_readFix()"}),
	[](const auto &info) { return std::string(info.param.name); });

// A model of the minimal data, changed.
struct model_damage_case {
	const char *name;
	// Changes the model in place before the file is written, so a case can alter the record, the
	// code or both.
	void (*damage)(qtools::ham_model &model);
	std::string message;
};

void PrintTo(const model_damage_case &c, std::ostream *os)
{
	*os << c.name;
}

// For a field that is an array, k picks the element: "submodel_ptrs" with k 1 is the start of
// sub-object 1. Sub-object 0 is the root.
void set_field(qtools::ham_model &m, const char *field, int64_t v, int k = 0)
{
	qtools::set_value(m.record, qtools::polymodel_layout(), field, v, k);
}

int64_t field(const qtools::ham_model &m, const char *name, int k = 0)
{
	return qtools::get_value(m.record, qtools::polymodel_layout(), name, k);
}

// A model whose sub-objects nest `depth` deep, each the only one of its parent.
qtools::ham_model nested(int depth)
{
	// Starts from a box and wraps it once per level in a parent with a single point, so depth 2
	// gives a parent, a parent inside it and the box innermost.
	qtools::model_stream s = qtools::box({0, 0, 0}, {0x10000, 0x10000, 0x10000}, {false, 0x1f});
	for (int i = 0; i < depth; ++i)
		s = qtools::model_stream().define_points({{0, 0, 0}}).sub_object(0, {0, 0, 0x10000}, s);
	return qtools::model_of(qtools::assemble(s), 0, 0);
}

std::vector<model_damage_case> model_damage_cases()
{
	// The size of the undamaged code serves as a start offset that is just too large, since valid
	// offsets end one byte before it. The message is put together from it, which is why the cases
	// hold a std::string.
	const std::string size = std::to_string(qtools::minimal_ham().models[0].code.size());
	return {
		{"unknown_opcode", [](qtools::ham_model &m) { m.code[0] = 9; }, "Error: invalid polygon model\n"},
		// The box's first face follows its eight points.
		{"texture_past_its_count", [](qtools::ham_model &m) { set_field(m, "n_textures", 0); },
		 "Error: polygon model operation at byte 100 uses texture 0 of 0\n"},
		{"eleven_sub_objects", [](qtools::ham_model &m) { set_field(m, "n_models", 11); },
		 "Error: Bad sub-object count (11) in polygon model.  Max is 10."},
		{"too_many_textures", [](qtools::ham_model &m) { set_field(m, "n_textures", 101); },
		 "Error: Bad texture count (101) in polygon model.  Max is 100."},
		{"negative_size", [](qtools::ham_model &m) { set_field(m, "model_data_size", -1); },
		 "Error: Bad data size (-1) of polygon model."},
		{"size_past_the_file", [](qtools::ham_model &m) { set_field(m, "model_data_size", 1 << 20); },
		 "Error: Polygon model data of 1048576 bytes runs past the end of the file"},
		{"sub_object_outside_the_code",
		 [](qtools::ham_model &m) { set_field(m, "submodel_ptrs", static_cast<int64_t>(m.code.size()), 1); },
		 "Error: polygon model stream at byte " + size + " outside its " + size + "\n"},
		{"sub_object_before_the_code", [](qtools::ham_model &m) { set_field(m, "submodel_ptrs", -4, 1); },
		 "Error: Sub-object 1 of polygon model starts at byte -4"},
		{"parents_in_a_loop",
		 [](qtools::ham_model &m) {
			 set_field(m, "n_models", 3);
			 // The third sub-object borrows the valid start of the second, so its offset gives no
			 // cause for refusal. Then 1 has parent 2 and 2 has parent 1, and following the
			 // parents from either one never arrives at 0.
			 set_field(m, "submodel_ptrs", field(m, "submodel_ptrs", 1), 2);
			 set_field(m, "submodel_parents", 2, 1);
			 set_field(m, "submodel_parents", 1, 2);
		 },
		 "Error: Sub-object 1 of polygon model has no path to its root"},
		{"parent_past_the_sub_objects", [](qtools::ham_model &m) { set_field(m, "submodel_parents", 5, 1); },
		 "Error: Sub-object 1 of polygon model has no path to its root"},
		// Inside the first uvl of the box's first face, whose light drawing the model rewrites.
		{"sub_object_inside_an_operation", [](qtools::ham_model &m) { set_field(m, "submodel_ptrs", 100 + 40 + 8, 1); },
		 "Error: polygon model operations overlap at byte 148\n"},
		// Inside the object's instance only four levels of the instance stack are left.
		{"five_levels_of_sub_objects", [](qtools::ham_model &m) { m = nested(5); },
		 "Error: polygon model sub-objects nested deeper than 4\n"},
	};
}

class GameDataModel : public GameData, public ::testing::WithParamInterface<model_damage_case> {};

TEST_P(GameDataModel, RefusedBeforeItCanBeDrawn)
{
	ham_data d = qtools::minimal_ham();
	GetParam().damage(d.models[0]);
	put("quelvor2.ham", qtools::write_ham(d).bytes);
	EXPECT_EQ(fatal_message_of([] { read_hamfile(); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Damage, GameDataModel, ::testing::ValuesIn(model_damage_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GameData, FourLevelsOfSubObjectsAreDrawable)
{
	ham_data d = qtools::minimal_ham();
	// The counterpart of the case with five levels: together they fix the limit at exactly four.
	d.models[0] = nested(4);
	put("quelvor2.ham", qtools::write_ham(d).bytes);
	EXPECT_EQ(fatal_message_of([] { read_hamfile(); }), "");
}

TEST_F(GameData, ASingleSubstituteChangesOnlyTheFirstEntry)
{
	ham_data d = qtools::minimal_ham();
	d.bitmap_xlat = {7};
	put("quelvor2.ham", qtools::write_ham(d).bytes);
	ASSERT_EQ(fatal_message_of([] { read_hamfile(); }), "");
	EXPECT_EQ(GameBitmapXlat[0], 7);
	for (int i = 1; i < MAX_BITMAP_FILES; ++i)
		ASSERT_EQ(GameBitmapXlat[i], i);
}

// PhysicsFS mounts a cut archive and gives its last file the stated length: the substitutes
// end where its bytes do, half a value ignored.
TEST_F(GameData, SubstitutesOfACutArchiveEntryEndWithItsBytes)
{
	ham_data d = qtools::minimal_ham();
	// Four values take eight bytes. Cutting three from the archive, whose only entry ends with
	// them, leaves five: 7 and 8 whole and the first half of 9. Entry 2 must therefore stay 2.
	d.bitmap_xlat = {7, 8, 9, 10};
	const std::string hog = qtools::hog_archive({{"quelvor2.ham", qtools::write_ham(d).bytes}});
	put("cut.hog", hog.substr(0, hog.size() - 3));
	// The file exists only inside this archive, since the test puts no loose copy beside it, so
	// the read has to go through the cut entry.
	ASSERT_TRUE(PHYSFS_mount((root + "cut.hog").c_str(), nullptr, 1));
	ASSERT_EQ(fatal_message_of([] { EXPECT_EQ(read_hamfile(), 1); }), "");
	EXPECT_EQ(GameBitmapXlat[0], 7);
	EXPECT_EQ(GameBitmapXlat[1], 8);
	for (int i = 2; i < MAX_BITMAP_FILES; ++i)
		ASSERT_EQ(GameBitmapXlat[i], i);
}

struct ham_choice_case {
	const char *name;
	bool first_game_data;
	int expected_version;  // 1 for the first game's file
};

void PrintTo(const ham_choice_case &c, std::ostream *os)
{
	*os << c.name;
}

class GameDataChoice : public GameData, public ::testing::WithParamInterface<ham_choice_case> {};

TEST_P(GameDataChoice, TheFirstGamesDataIsReadWhenAskedFor)
{
	// Both files are present in each case and differ in version, so the version left behind by the
	// read tells which of them was taken.
	put_game_data(qtools::minimal_ham(3));
	put_game_data(qtools::minimal_ham(1), "quelvor1.ham");
	ASSERT_EQ(fatal_message_of([] { EXPECT_EQ(read_hamfile(GetParam().first_game_data), 1); }), "");
	EXPECT_EQ(Piggy_hamfile_version, GetParam().expected_version);
}

INSTANTIATE_TEST_SUITE_P(Games, GameDataChoice,
                         ::testing::Values(ham_choice_case{"first_game_data", true, 1},
                                           ham_choice_case{"own_data", false, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// The sounds are loaded once, at start-up, and may be playing: an older file read later keeps
// its own sound table to itself.
TEST_F(GameData, AnOlderFileReadLaterLeavesTheLoadedSoundsAlone)
{
	put_game_data(qtools::minimal_ham(3));
	ham_data old = qtools::minimal_ham(1);
	// The older file gets a sound of its own; with none, there would be nothing that could wrongly
	// replace the loaded ones.
	old.own_sounds = {{"old", qtools::numbered_tone(5, 40)}};
	put("quelvor1.ham", qtools::write_ham(old).bytes);
	ASSERT_EQ(start_up(), "");
	const int n_sounds = Num_sound_files;
	ASSERT_GT(n_sounds, 0);
	// The address shows whether the block was freed and allocated anew. The samples are copied as
	// well, because overwriting them in place would leave the address unchanged.
	const uint8_t *block = SoundBits;
	std::vector<std::string> samples;
	for (int i = 0; i < n_sounds; ++i)
		samples.emplace_back(reinterpret_cast<const char *>(GameSounds[i].data), static_cast<std::size_t>(GameSounds[i].length));

	ASSERT_EQ(fatal_message_of([] { EXPECT_EQ(read_hamfile(true), 1); }), "");
	ASSERT_EQ(Piggy_hamfile_version, 1);
	EXPECT_EQ(Num_sound_files, n_sounds);
	EXPECT_EQ(SoundBits, block);
	for (int i = 0; i < n_sounds; ++i)
		EXPECT_EQ(std::string(reinterpret_cast<const char *>(GameSounds[i].data), static_cast<std::size_t>(GameSounds[i].length)),
		          samples[static_cast<std::size_t>(i)])
			<< i;
}

player_rw numbered_player()
{
	player_rw p;
	auto *bytes = reinterpret_cast<uint8_t *>(&p);
	// Neighbouring bytes all differ, so any exchange shows. A 32-bit field at offset 4 holds 5, 6,
	// 7, 8 and must hold 8, 7, 6, 5 after the swap. Writing through raw bytes gives the padding
	// known values too.
	for (std::size_t i = 0; i < sizeof p; ++i)
		bytes[i] = static_cast<uint8_t>(i + 1);
	return p;
}

uint32_t reversed32(uint32_t v)
{
	return __builtin_bswap32(v);
}

uint16_t reversed16(uint16_t v)
{
	return __builtin_bswap16(v);
}

TEST(PlayerRecord, SwapReversesEveryMultiByteFieldAndNothingElse)
{
	const player_rw before = numbered_player();
	player_rw p = before;
	// With 0 as the second argument the record must come back untouched, padding included, and the
	// function returns the pointer it was given.
	EXPECT_EQ(player_rw_swap(&p, 0), &p);
	EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);

	EXPECT_EQ(player_rw_swap(&p, 1), &p);
	// Signed fields are compared as unsigned values of the same width, so a reversed byte that
	// lands on the sign bit does not disturb the comparison.
	EXPECT_EQ(static_cast<uint32_t>(p.objnum), reversed32(static_cast<uint32_t>(before.objnum)));
	EXPECT_EQ(p.flags, reversed32(before.flags));
	EXPECT_EQ(static_cast<uint32_t>(p.shields), reversed32(static_cast<uint32_t>(before.shields)));
	EXPECT_EQ(static_cast<uint16_t>(p.killer_objnum), reversed16(static_cast<uint16_t>(before.killer_objnum)));
	EXPECT_EQ(p.secondary_weapon_flags, reversed16(before.secondary_weapon_flags));
	for (int i = 0; i < MAX_PRIMARY_WEAPONS; ++i) {
		EXPECT_EQ(p.primary_ammo[i], reversed16(before.primary_ammo[i])) << i;
		EXPECT_EQ(p.secondary_ammo[i], reversed16(before.secondary_ammo[i])) << i;
	}
	EXPECT_EQ(static_cast<uint32_t>(p.last_score), reversed32(static_cast<uint32_t>(before.last_score)));
	EXPECT_EQ(static_cast<uint32_t>(p.invulnerable_time), reversed32(static_cast<uint32_t>(before.invulnerable_time)));
	for (int i = 0; i < 9; ++i)
		EXPECT_EQ(static_cast<uint16_t>(p.counters[i]), reversed16(static_cast<uint16_t>(before.counters[i]))) << i;
	EXPECT_EQ(static_cast<uint32_t>(p.homing_object_dist), reversed32(static_cast<uint32_t>(before.homing_object_dist)));
	// Names, addresses, single bytes and padding stay.
	const auto *a = reinterpret_cast<const uint8_t *>(&p), *b = reinterpret_cast<const uint8_t *>(&before);
	// Offsets of bytes that belong to no swapped field. Several are adjacent pairs such as 8 and
	// 9: if they were taken for a 16-bit field they would trade places, and their differing values
	// would show it.
	for (int i : {0, 8, 9, 14, 15, 40, 41, 42, 43, 90, 91, 134, 135, 140, 141})
		EXPECT_EQ(a[i], b[i]) << "byte " << i;

	// Reversing the bytes twice gives the original, so a second swap must restore the whole
	// record, including the fields not compared one by one above.
	player_rw_swap(&p, 1);
	EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
}

} // namespace
