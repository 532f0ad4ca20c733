// The saved-game file: every version and byte order against our own writer's manifest, the
// header check that the slot menu shares, the automap and light blocks by segment count, counts
// at and past their tables, indices, cut and damaged files refused without touching the game,
// and a save of a running game read back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "combat/aisave.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "front/state.h"
#include "front/state_file.h"
#include "game/gamepal.h"
#include "platform/game_clock.h"
#include "savegame_writer.h"
#include "util/vfs_fixture.h"
#include "view/automap.h"
#include "world/game_mode.h"
#include "world/lighting.h"
#include "world/player.h"
#include "world/segment.h"

namespace {

using qtools::save_state;

// The pointer is valid just as long as the string it came from is alive and unchanged, and it
// carries no length, so callers pass the size separately.
const uint8_t *bytes_of(const std::string &s)
{
	return reinterpret_cast<const uint8_t *>(s.data());
}

// The default highest segment, 2, stands for a level of segments 0 to 2, which is what the sample
// save holds. A test with another level must pass its own value, or the file is refused.
int read(const std::string &file, saved_game *g, bool coop = false, int highest_segment = 2, std::string *why = nullptr)
{
	return state_read_saved_game(bytes_of(file), file.size(), coop, highest_segment, g, why);
}

// The parsed record under the manifest's keys.
std::map<std::string, std::string> fields_of(const saved_game &g)
{
	std::map<std::string, std::string> f;
	// Values go through a stream so that numbers and texts can both be compared as manifest text.
	// Byte-sized fields are cast to int by the callers, since a stream would print them as
	// characters.
	auto put = [&](const std::string &k, auto v) {
		std::ostringstream s;
		s << v;
		f[k] = s.str();
	};
	// One routine serves the pilot's own record and the co-op records, under prefixes such as
	// "player" and "coop3", so both are compared on the same fields.
	auto player = [&](const std::string &k, const player_rw &p) {
		put(k + ".callsign", p.callsign);
		put(k + ".objnum", p.objnum);
		put(k + ".energy", p.energy);
		put(k + ".shields", p.shields);
		put(k + ".score", p.score);
		put(k + ".cloak_time", p.cloak_time);
		put(k + ".lives", int(p.lives));
		put(k + ".laser_level", int(p.laser_level));
		put(k + ".primary_ammo9", p.primary_ammo[9]);
		for (int c = 0; c < 9; ++c)
			put(k + ".counter" + std::to_string(c), p.counters[c]);
		put(k + ".hostages_on_board", int(p.hostages_on_board));
		put(k + ".hostages_level", int(p.hostages_level));
		put(k + ".hours_total", int(p.hours_total));
	};
	put("version", g.header.version);
	put("game_id", g.header.game_id);
	put("callsign", g.header.callsign);
	put("description", g.header.description);
	put("thumbnail101", int(g.thumbnail[101]));
	put("palette767", int(g.palette[767]));
	put("mission", g.mission);
	put("level", g.level);
	put("next_level", g.next_level);
	player("player", g.player);
	put("primary", int(g.primary_weapon));
	put("secondary", int(g.secondary_weapon));
	put("difficulty", g.difficulty);
	put("cheats", g.cheats_enabled);
	put("objects", g.objects.size());
	for (std::size_t i = 0; i < g.objects.size(); ++i) {
		const object_rw &o = g.objects[i];
		const std::string k = "object" + std::to_string(i);
		put(k + ".type", int(o.type));
		put(k + ".signature", o.signature);
		put(k + ".segnum", o.segnum);
		put(k + ".pos.z", o.pos.z);
		put(k + ".shields", o.shields);
		// These three values are read through the physics and light members for each object,
		// whatever its movement and control types are.
		put(k + ".motion.x", o.mtype.phys_info.velocity.x);
		put(k + ".motion.z", o.mtype.phys_info.velocity.z);
		put(k + ".intensity", o.ctype.light_info.intensity);
	}
	put("walls", g.walls.size());
	for (std::size_t i = 0; i < g.walls.size(); ++i) {
		const std::string k = "wall" + std::to_string(i);
		put(k + ".segnum", g.walls[i].segnum);
		put(k + ".sidenum", g.walls[i].sidenum);
		put(k + ".hps", g.walls[i].hps);
		put(k + ".type", int(g.walls[i].type));
	}
	put("expl_walls", g.expl_walls.size());
	// Slot 4 exists only when the list is long enough. If the manifest names it and the list is
	// shorter, the key is absent here and the lookup in expect_manifest fails, instead of this
	// code reading past the end.
	if (g.expl_walls.size() > 4) {
		put("expl_wall4.segnum", g.expl_walls[4].segnum);
		put("expl_wall4.time", g.expl_walls[4].time);
	}
	put("doors", g.doors.size());
	for (std::size_t i = 0; i < g.doors.size(); ++i)
		put("door" + std::to_string(i) + ".front", g.doors[i].front_wallnum[0]);
	put("cloaking_walls", g.cloaking_walls.size());
	put("triggers", g.triggers.size());
	for (std::size_t i = 0; i < g.triggers.size(); ++i) {
		const std::string k = "trigger" + std::to_string(i);
		put(k + ".value", g.triggers[i].value);
		put(k + ".seg0", g.triggers[i].seg[0]);
		put(k + ".side0", g.triggers[i].side[0]);
	}
	put("sides", g.sides.size());
	for (std::size_t i = 0; i < g.sides.size(); ++i) {
		const std::string k = "side" + std::to_string(i);
		put(k + ".wall", g.sides[i].wall_num);
		put(k + ".tmap", g.sides[i].tmap_num);
		put(k + ".tmap2", g.sides[i].tmap_num2);
	}
	put("reactor_destroyed", g.reactor_destroyed);
	put("countdown", g.countdown);
	put("robot_makers", g.robot_makers.size());
	for (std::size_t i = 0; i < g.robot_makers.size(); ++i) {
		put("robot_maker" + std::to_string(i) + ".segnum", g.robot_makers[i].segnum);
		put("robot_maker" + std::to_string(i) + ".flags0", g.robot_makers[i].robot_flags[0]);
	}
	put("reactor_links", g.reactor_triggers.num_links);
	put("reactor_link1.seg", g.reactor_triggers.seg[1]);
	put("reactor_link1.side", g.reactor_triggers.side[1]);
	put("stations", g.stations.size());
	for (std::size_t i = 0; i < g.stations.size(); ++i) {
		put("station" + std::to_string(i) + ".segnum", g.stations[i].segnum);
		put("station" + std::to_string(i) + ".capacity", g.stations[i].capacity);
	}
	put("reactor_been_hit", g.reactor_been_hit);
	put("reactor_next_fire", g.reactor_next_fire_time);
	put("dead_reactor", g.dead_reactor_object);
	put("ai_bytes", g.ai_block.size());
	put("automap", g.automap.size());
	// Each byte of the block gets its own key, so a mismatch is reported with its index, such as
	// automap12.
	for (std::size_t i = 0; i < g.automap.size(); ++i)
		put("automap" + std::to_string(i), int(g.automap[i]));
	put("tail_game_id", g.game_id);
	put("rapidfire", g.rapidfire);
	put("marker0", g.marker_objects[0]);
	put("marker15", g.marker_objects[15]);
	put("marker_message0", g.marker_messages[0]);
	put("afterburner", g.afterburner_charge);
	put("primary_super3", int(g.primary_last_was_super[3]));
	put("secondary_super2", int(g.secondary_last_was_super[2]));
	put("flash", g.flash_effect);
	put("flash_last", g.flash_last_played);
	put("palette_red", g.palette_add[0]);
	put("palette_blue", g.palette_add[2]);
	put("light", g.light.size());
	for (std::size_t i = 0; i < g.light.size(); ++i)
		put("light" + std::to_string(i), int(g.light[i]));
	put("first_secret_visit", g.first_secret_visit);
	put("omega", g.omega_charge);
	// The co-op records are listed for single-player saves too. That does no harm, because
	// expect_manifest looks up the manifest's keys and ignores extra ones here.
	for (int i = 0; i < MAX_PLAYERS; ++i)
		player("coop" + std::to_string(i), g.coop_players[i]);
	put("netgame.title", g.netgame.mission_title);
	put("netgame.level", g.netgame.levelnum);
	put("netgame.numplayers", int(g.netgame.numplayers));
	put("netgame.level_time", g.netgame.level_time);
	return f;
}

// The manifest drives the comparison: each of its lines must have a field here with the same text.
// A fatal assertion returns from this function alone, so the calling test goes on after it.
void expect_manifest(const saved_game &g, const qtools::save_file &file)
{
	const std::map<std::string, std::string> got = fields_of(g);
	std::istringstream lines(file.manifest);
	std::string line;
	int compared = 0;
	while (std::getline(lines, line)) {
		// The split is at the first space, so a value with spaces, such as "before the reactor",
		// stays whole, and a line that ends right after that space gives an empty value.
		const std::size_t space = line.find(' ');
		const std::string key = line.substr(0, space), value = line.substr(space + 1);
		// The size line describes the file and not a field of the record, so it is checked against
		// the byte count and left out of the tally.
		if (key == "size") {
			EXPECT_EQ(std::to_string(file.bytes.size()), value);
			continue;
		}
		const auto it = got.find(key);
		ASSERT_NE(it, got.end()) << "the reader has no field " << key;
		EXPECT_EQ(it->second, value) << key;
		++compared;
	}
	// Without this lower bound an empty or shortened manifest would pass with nothing compared.
	EXPECT_GT(compared, 100);
}

struct layout_case {
	int version;
	bool big_endian, coop;
};

class SavedGameLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(SavedGameLayout, EveryFieldAsTheManifestHasIt)
{
	const layout_case c = GetParam();
	const qtools::save_file file = qtools::write_save(qtools::sample_save(c.version, c.big_endian, c.coop));
	saved_game g;
	std::string why;
	ASSERT_EQ(read(file.bytes, &g, c.coop, 2, &why), 1) << why;
	// The swap flag is expected to be 1 for the big-endian files and 0 for the others, while the
	// field values must come out the same way for both.
	EXPECT_EQ(g.header.swap, c.big_endian ? 1 : 0);
	expect_manifest(g, file);
}

// Versions 20 to 23 run in both byte orders as single-player saves; co-op is covered by version 21
// in little-endian form and version 22 in both.
INSTANTIATE_TEST_SUITE_P(Versions, SavedGameLayout,
                         ::testing::Values(layout_case{20, false, false}, layout_case{21, false, false},
                                           layout_case{22, false, false}, layout_case{23, false, false},
                                           layout_case{20, true, false}, layout_case{21, true, false},
                                           layout_case{22, true, false}, layout_case{23, true, false},
                                           layout_case{21, false, true}, layout_case{22, false, true},
                                           layout_case{22, true, true}),
                         [](const auto &info) {
	                         // gtest needs unique test names made of letters, digits and
	                         // underscores; version 22 in big-endian co-op form becomes
	                         // v22_big_coop.
	                         return "v" + std::to_string(info.param.version) + (info.param.big_endian ? "_big" : "_little") +
	                                (info.param.coop ? "_coop" : "");
                         });

TEST(SavedGameLayout, AFileReadWritesTheSameBytesAgain)
{
	const qtools::save_file file = qtools::write_save(qtools::sample_save(22, false, true));
	saved_game g;
	ASSERT_EQ(read(file.bytes, &g, true), 1);
	// Reading and writing must be exact inverses for this version and byte order. The bytes are
	// turned into a string so that one comparison covers both length and content.
	const std::vector<uint8_t> again = state_write_saved_game(g);
	EXPECT_EQ(std::string(again.begin(), again.end()), file.bytes);
	// The AI block is kept as stored: one of the other byte order or an older version is not
	// passed off as the current form.
	ASSERT_EQ(read(qtools::write_save(qtools::sample_save(22, true, true)).bytes, &g, true), 1);
	// An empty result is how the writer reports that it refuses a record.
	EXPECT_TRUE(state_write_saved_game(g).empty());
	ASSERT_EQ(read(qtools::write_save(qtools::sample_save(21, false, false)).bytes, &g), 1);
	EXPECT_TRUE(state_write_saved_game(g).empty());
	// The record still holds the version 21 save, so storing it must fail for the same reason that
	// writing it gave nothing.
	EXPECT_EQ(state_store_saved_game("never.sg0", g), 0);
}

// The header check that the reader and the slot menu share.
struct header_case {
	const char *name;
	// Changes the bytes of a valid co-op file before the header is read; an empty function leaves
	// the file intact. The description is compared just for the cases that are to be accepted.
	std::function<void(std::string &)> damage;
	bool coop, ok;
	const char *description;
};

class SavedGameHeader : public ::testing::TestWithParam<header_case> {};

TEST_P(SavedGameHeader, MagicVersionByteOrderAndDescription)
{
	const header_case &c = GetParam();
	std::string file = qtools::write_save(qtools::sample_save(22, false, true)).bytes;
	c.damage(file);
	state_header h;
	ASSERT_EQ(state_read_header(bytes_of(file), file.size(), c.coop, &h), c.ok ? 1 : 0);
	if (c.ok) {
		EXPECT_STREQ(h.description, c.description);
	}
}

// Writes the version into bytes 4 to 7, after the magic. Version 20 becomes 0, 0, 0, 20 in
// big-endian order and 20, 0, 0, 0 in little-endian order; the rest of the file keeps its byte
// order.
void put_version(std::string &f, uint32_t v, bool big)
{
	for (int k = 0; k < 4; ++k)
		f[4 + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * (big ? 3 - k : k)));
}

// In a co-op file the description starts at 4 + 4 + 4 + 9 = 21 and takes 20 bytes, so filling them
// all leaves 19 characters once the last byte is cut, and a file of 30 bytes ends inside it. The
// single-player text is written as two literals because the c of "callsig9" would otherwise be
// taken as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedGameHeader,
    ::testing::Values(
        header_case{"coop", [](std::string &) {}, true, true, "before the reactor"},
        // Read as a single-player save, the description is taken from offset 8: the game id.
        header_case{"coop_read_as_single", [](std::string &) {}, false, true, "xV4\x12" "callsig9"},
        header_case{"wrong_magic", [](std::string &f) { f[0] = 'X'; }, true, false, ""},
        header_case{"version_19", [](std::string &f) { put_version(f, 19, false); }, true, false, ""},
        header_case{"big_endian_19", [](std::string &f) { put_version(f, 19, true); }, true, false, ""},
        header_case{"big_endian_20", [](std::string &f) { put_version(f, 20, true); }, true, true, "before the reactor"},
        header_case{"unterminated", [](std::string &f) { f.replace(21, 20, std::string(20, 'd')); }, true, true,
                    "ddddddddddddddddddd"},
        header_case{"cut_in_description", [](std::string &f) { f.resize(30); }, true, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// For up to 900 segments the automap and light blocks are 900 bytes; beyond, one a segment; a
// reader that assumes another level than the one saved refuses the file.
struct segments_case {
	// The number of segments the file is written for and the number the reader is told to expect.
	// The block size is looked at only when the two agree and the file is accepted.
	int saved, read_as;
	bool ok;
	std::size_t block;
};

class SavedGameSegments : public ::testing::TestWithParam<segments_case> {};

TEST_P(SavedGameSegments, BlocksFollowTheLevelsSegmentCount)
{
	const segments_case c = GetParam();
	save_state s = qtools::sample_save();
	s.segments = c.saved;
	const qtools::save_file file = qtools::write_save(s);
	saved_game g;
	std::string why;
	// The reader takes the highest index, not the count, hence the minus one: a level of 901
	// segments is read with 900.
	ASSERT_EQ(read(file.bytes, &g, false, c.read_as - 1, &why), c.ok ? 1 : 0) << why;
	if (!c.ok)
		return;
	EXPECT_EQ(g.automap.size(), c.block);
	EXPECT_EQ(g.light.size(), c.block);
	// Six sides a segment, with no minimum as for the blocks: 3 segments give 18 sides next to
	// blocks of 900 bytes.
	EXPECT_EQ(g.sides.size(), static_cast<std::size_t>(c.saved * 6));
	expect_manifest(g, file);
}

// 900 is the last count with fixed blocks and 901 the first with one byte a segment, so mixing
// these two shifts each block by one byte. With 3 read as 4 both blocks stay at 900 bytes, so the
// refusal has to come from other data that depends on the segment count.
INSTANTIATE_TEST_SUITE_P(Counts, SavedGameSegments,
                         ::testing::Values(segments_case{3, 3, true, 900}, segments_case{900, 900, true, 900},
                                           segments_case{901, 901, true, 901}, segments_case{1200, 1200, true, 1200},
                                           segments_case{900, 901, false, 0}, segments_case{901, 900, false, 0},
                                           segments_case{3, 4, false, 0}));

// Counts beyond their tables and indices outside theirs refuse the file.
struct refusal_case {
	const char *name;
	// Edits the description of the save before it is written. The file is thus laid out correctly
	// for its own counts, and the changed value is what the reader has to judge.
	std::function<void(save_state &)> change;
	bool ok;
	// Defaults to single-player, so just the co-op cases spell it out as the last value.
	bool coop = false;
};

class SavedGameRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(SavedGameRefusal, CountsAndIndices)
{
	const refusal_case &c = GetParam();
	save_state s = qtools::sample_save(22, false, c.coop);
	c.change(s);
	saved_game g;
	std::string why;
	// The reason text is shown when the result is not the expected one, which tells a refusal for
	// another cause from a missing one.
	EXPECT_EQ(read(qtools::write_save(s).bytes, &g, c.coop, 2, &why), c.ok ? 1 : 0) << why;
}

// Entries added by the resize are default ones. The case at the limit is accepted, so such entries
// pass the reader's checks and the case past the limit differs from it by one object.
void objects(save_state &s, std::size_t n)
{
	s.objects.resize(n);
}

// Bad indices sit just outside their range: segment 3 when the highest is 2, side 6 of 0 to 5,
// weapon 10 of 0 to 9. With no objects, the markers and the dead reactor are set to -1 so that
// they do not point past the empty list. A co-op record with object 99 is accepted because that
// player is not in the game.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedGameRefusal,
    ::testing::Values(
        refusal_case{"objects_at_the_limit", [](save_state &s) { objects(s, MAX_OBJECTS); }, true},
        refusal_case{"objects_past_the_limit", [](save_state &s) { objects(s, MAX_OBJECTS + 1); }, false},
        refusal_case{"no_objects", [](save_state &s) { s.objects.clear(); s.markers.fill(-1); s.dead_reactor = -1; }, false},
        refusal_case{"walls_past_the_limit",
                     [](save_state &s) { s.walls.resize(MAX_WALLS + 1, s.walls[0]); }, false},
        refusal_case{"triggers_past_the_limit",
                     [](save_state &s) { s.triggers.resize(MAX_TRIGGERS + 1, s.triggers[0]); }, false},
        refusal_case{"stations_past_the_limit",
                     [](save_state &s) { s.stations.resize(MAX_NUM_FUELCENS + 1, 1); }, false},
        refusal_case{"level_zero", [](save_state &s) { s.level = 0; }, false},
        refusal_case{"secret_level", [](save_state &s) { s.level = -2; }, true},
        refusal_case{"level_past_the_mission_table", [](save_state &s) { s.level = 31; }, false},
        refusal_case{"primary_weapon", [](save_state &s) { s.primary = 10; }, false},
        refusal_case{"secondary_weapon", [](save_state &s) { s.secondary = 10; }, false},
        refusal_case{"difficulty", [](save_state &s) { s.difficulty = 5; }, false},
        refusal_case{"player_object", [](save_state &s) { s.player.objnum = 4; }, false},
        refusal_case{"object_segment", [](save_state &s) { s.objects[1].segnum = 3; }, false},
        refusal_case{"object_type", [](save_state &s) { s.objects[1].type = 19; }, false},
        refusal_case{"player_ship_id", [](save_state &s) { s.objects[0].id = 8; }, false},
        refusal_case{"wall_segment", [](save_state &s) { s.walls[2].segnum = 3; }, false},
        refusal_case{"wall_side", [](save_state &s) { s.walls[2].sidenum = 6; }, false},
        refusal_case{"door_wall", [](save_state &s) { s.doors[0] = 3; }, false},
        refusal_case{"trigger_link", [](save_state &s) { s.triggers[0].seg = 3; }, false},
        refusal_case{"robot_maker_segment", [](save_state &s) { s.robot_makers[0] = -1; }, false},
        refusal_case{"station_segment", [](save_state &s) { s.stations[1] = 3; }, false},
        refusal_case{"dead_reactor_object", [](save_state &s) { s.dead_reactor = 4; }, false},
        refusal_case{"marker_object", [](save_state &s) { s.markers[7] = 4; }, false},
        refusal_case{"coop_ship_object", [](save_state &s) { s.coop_players[1].objnum = 4; }, false, true},
        refusal_case{"coop_absent_player_ignored", [](save_state &s) { s.coop_players[5].objnum = 99; }, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The running game that a damaged file must leave as it was.
struct game_snapshot {
	// The raw memory of the watched globals, one after another. Two snapshots are equal only if no
	// byte of them changed, padding included.
	std::vector<uint8_t> bytes;
	static void add(std::vector<uint8_t> &to, const void *p, std::size_t n)
	{
		const auto *b = static_cast<const uint8_t *>(p);
		to.insert(to.end(), b, b + n);
	}
	static game_snapshot take()
	{
		game_snapshot s;
		add(s.bytes, Objects, sizeof Objects);
		add(s.bytes, Players, sizeof Players);
		add(s.bytes, Walls, sizeof Walls);
		add(s.bytes, Triggers, sizeof Triggers);
		// Eight segments are enough to cover the five, 0 to 4, that the running game below uses.
		add(s.bytes, Segments, sizeof(segment) * 8);
		add(s.bytes, Automap_visited, sizeof Automap_visited);
		add(s.bytes, &GameTime64, sizeof GameTime64);
		add(s.bytes, &Highest_object_index, sizeof Highest_object_index);
		add(s.bytes, &Current_level_num, sizeof Current_level_num);
		add(s.bytes, &Countdown_timer, sizeof Countdown_timer);
		return s;
	}
};

// A small running game: five segments, a few objects of every stored kind the unit tree can
// make without game data, walls, doors, triggers, effects, a player with distinct values.
class SavedGameOfARunningGame : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		// The file layer is set up before the game state and torn down after it.
		vfs::SetUp();
		Game_mode = 0;
		Player_num = 0;
		// The highest index and the count describe the same level and have to agree: 4 and 5.
		Highest_segment_index = 4;
		Num_segments = 5;
		// These resets come before any record is filled in, so they cannot wipe what the lines
		// below set.
		init_objects();
		reset_walls();
		init_exploding_walls();
		GameTime64 = static_cast<fix64>(1000) * F1_0;
		Current_level_num = 2;
		for (int s = 0; s <= Highest_segment_index; ++s)
			for (int k = 0; k < 6; ++k) {
				side &sd = Segments[s].sides[k];
				sd.wall_num = -1;
				// Each side gets its own number, so a side stored in the wrong place shows up:
				// segment 4, side 5 holds 4 * 6 + 5 = 29.
				sd.tmap_num = static_cast<int16_t>(s * 6 + k);
				sd.tmap_num2 = static_cast<int16_t>(k == 2 ? 0x4000 | 7 : 0);
			}
		player &p = Players[0];
		std::snprintf(p.callsign, sizeof p.callsign, "%s", "runner");
		p.ship_object = 0;
		p.connection_state = 1;
		p.energy = 77 * F1_0;
		p.shields = 55 * F1_0 + 3;
		p.score = 4321;
		p.cloak_start_time = GameTime64 - 30 * F1_0;
		// Six hours back is more than the five that a stored time may span, so this one returns as
		// -18000 seconds, while the cloak time of 30 seconds returns unchanged.
		p.invulnerable_start_time = GameTime64 - static_cast<fix64>(6 * 3600) * F1_0;
		p.level_kills = 12;
		p.hostages_rescued = 3;
		p.hostages_on_board = 1;
		p.level_hostages = 4;
		Primary_weapon = 2;
		Secondary_weapon = 1;
		Difficulty_level = 3;

		object &ship = Objects[0];
		ship.type = OBJ_PLAYER;
		ship.id = 0;
		ship.control_type = CT_FLYING;
		ship.movement_type = MT_PHYSICS;
		ship.render_type = RT_NONE;
		ship.mtype.phys_info.velocity = {F1_0, -2 * F1_0, 3};
		ship.mtype.phys_info.turnroll = 0x123;
		ship.mtype.phys_info.flags = PF_TURNROLL | PF_LEVELLING;
		ship.shields = p.shields;
		add(1, OBJ_LIGHT, CT_LIGHT, MT_NONE, 2).ctype.light_info.intensity = 3 * F1_0 / 2;
		add(2, OBJ_CAMERA, CT_NONE, MT_SPINNING, 3).mtype.spin_rate = {F1_0 / 4, 0, -F1_0};
		object &blast = add(4, OBJ_FIREBALL, CT_EXPLOSION, MT_NONE, 4);
		blast.ctype.expl_info = {F1_0, 2 * F1_0, 2, -1, 1, -1};
		// Slot 3 is left unfilled on purpose of the range 0 to 4: the save must still hold five
		// objects, with an OBJ_NONE record in that place, or the indices after it would shift.
		Highest_object_index = 4;

		Num_walls = 2;
		Walls[0] = wall{1, 2, 100 * F1_0, 1, 1, 0, 0, -1, -1, 0, -1, 0};
		Walls[1] = wall{2, 5, 0, 1, 2, 0, 0, 0, -1, 0, -1, 0};
		// The link runs both ways: wall 0 names segment 1, side 2, and that side names wall 0.
		// Wall 1 is tied to segment 2, side 5 in the same way.
		Segments[1].sides[2].wall_num = 0;
		Segments[2].sides[5].wall_num = 1;
		Num_open_doors = 1;
		// The door has one part, with wall 0 in front and wall 1 at the back; -1 fills the second
		// place of each pair.
		ActiveDoors[0] = active_door{1, {0, -1}, {1, -1}, F1_0 / 2};
		Num_cloaking_walls = 0;
		Num_triggers = 1;
		Triggers[0] = trigger{};
		Triggers[0].num_links = 1;
		Triggers[0].seg[0] = 2;
		Triggers[0].side[0] = 5;
		// Slot 3 is used rather than the first, so the test also shows that the position in the
		// table survives.
		expl_wall_list[3] = expl_wall{4, 1, F1_0 / 3};
		Control_center_destroyed = 1;
		Countdown_timer = 25 * F1_0 + F1_0 / 2;
		Dead_controlcen_object_num = -1;
		Num_robot_centers = 0;
		Num_fuelcenters = 0;
		// -1 marks a marker without an object. The reader checks these indices, so each slot gets
		// a definite value before marker 2 is tied to object 1.
		std::fill(std::begin(MarkerObject), std::end(MarkerObject), -1);
		MarkerObject[2] = 1;
		std::snprintf(MarkerMessage[2], sizeof MarkerMessage[2], "%s", "mark");
		std::memset(Automap_visited, 0, sizeof Automap_visited);
		Automap_visited[3] = 1;
		std::memset(Light_subtracted, 0, sizeof Light_subtracted);
		// Index 899 is the last byte of the 900-byte block that a five-segment level is saved
		// with, so a block cut short would lose it.
		Light_subtracted[899] = 0x22;
		// A third and a fifth of F1_0, 21845 and 13107, differ from each other, so two charges
		// stored in each other's place would be noticed.
		Afterburner_charge = F1_0 / 3;
		Omega_charge = F1_0 / 5;
		Time_flash_last_played = GameTime64 - 2 * F1_0;
	}
	void TearDown() override
	{
		// These globals outlive the fixture, so they are put back for whichever test runs next in
		// the same process.
		GameTime64 = 0;
		Current_level_num = 0;
		Control_center_destroyed = 0;
		init_objects();
		reset_walls();
		vfs::TearDown();
	}
	// Clears the slot, then gives it values that depend on n so that objects can be told apart. It
	// does not link the object into its segment or raise Highest_object_index; the caller sets
	// that index once all slots are filled.
	static object &add(int n, uint8_t type, uint8_t control, uint8_t movement, int segnum)
	{
		object &o = Objects[n];
		o = object{};
		o.signature = 100 + n;
		o.type = type;
		o.control_type = control;
		o.movement_type = movement;
		o.render_type = RT_NONE;
		o.segnum = static_cast<int16_t>(segnum);
		o.next = o.prev = o.attached_obj = -1;
		o.pos = {n * F1_0, -n, 7};
		o.shields = n * F1_0;
		o.lifeleft = IMMORTAL_TIME;
		return o;
	}
};

TEST_F(SavedGameOfARunningGame, ReadsBackFieldByFieldThroughTheFileLayer)
{
	saved_game saved;
	// The whole path is used: the live game is collected into a record, written to a file, and
	// read back into a second record that is compared with the first and with the values from
	// SetUp.
	state_collect_saved_game(&saved, "in the middle");
	ASSERT_EQ(state_store_saved_game("runner.sg0", saved), 1);
	saved_game g;
	std::string why;
	ASSERT_EQ(state_load_saved_game("runner.sg0", false, Highest_segment_index, &g, &why), 1) << why;

	EXPECT_STREQ(g.header.description, "in the middle");
	EXPECT_EQ(g.level, 2);
	EXPECT_EQ(g.primary_weapon, 2);
	EXPECT_EQ(g.difficulty, 3);
	EXPECT_EQ(g.game_time, 0);
	ASSERT_EQ(g.objects.size(), 5u);
	// The comparison covers the full stored record, so fields without an expectation of their own
	// are checked as well.
	for (std::size_t i = 0; i < g.objects.size(); ++i)
		EXPECT_EQ(std::memcmp(&g.objects[i], &saved.objects[i], sizeof(object_rw)), 0) << "object " << i;
	EXPECT_EQ(g.objects[3].type, OBJ_NONE);
	ASSERT_EQ(g.walls.size(), 2u);
	EXPECT_EQ(g.walls[0].hps, 100 * F1_0);
	EXPECT_EQ(g.walls[1].trigger, 0);
	ASSERT_EQ(g.doors.size(), 1u);
	EXPECT_EQ(g.doors[0].back_wallnum[0], 1);
	ASSERT_EQ(g.triggers.size(), 1u);
	EXPECT_EQ(g.triggers[0].side[0], 5);
	ASSERT_EQ(g.expl_walls.size(), 10u);
	EXPECT_EQ(g.expl_walls[3].time, F1_0 / 3);
	// Five segments of six sides, stored by segment and then by side: segment 1, side 2 is entry 8
	// and segment 4, side 2 is entry 26.
	ASSERT_EQ(g.sides.size(), 30u);
	EXPECT_EQ(g.sides[1 * 6 + 2].wall_num, 0);
	EXPECT_EQ(g.sides[4 * 6 + 2].tmap_num2, 0x4000 | 7);
	EXPECT_EQ(g.sides[29].tmap_num, 29);
	EXPECT_EQ(g.reactor_destroyed, 1);
	EXPECT_EQ(g.countdown, 25 * F1_0 + F1_0 / 2);
	// Nothing runs the AI between collecting and this line, so its live state still gives the same
	// bytes as the saved block.
	EXPECT_EQ(g.ai_block, ai_state_bytes());
	EXPECT_EQ(g.automap[3], 1);
	EXPECT_EQ(g.light[899], 0x22);
	EXPECT_EQ(g.marker_objects[2], 1);
	EXPECT_STREQ(g.marker_messages[2], "mark");
	EXPECT_EQ(g.afterburner_charge, F1_0 / 3);
	EXPECT_EQ(g.omega_charge, F1_0 / 5);
	// Times are stored relative to the moment of saving: 998 seconds on a clock of 1000 becomes
	// -2, and the game time itself is stored as 0.
	EXPECT_EQ(g.flash_last_played, -2 * F1_0);

	// Back into live records: what was stored comes back, the times relative to the save.
	GameTime64 = 0;
	// With the clock at 0, a relative time and a live time are the same number, so the stored
	// values can be compared directly after the conversion.
	player back{};
	state_player_rw_to_player(&g.player, &back);
	EXPECT_STREQ(back.callsign, "runner");
	EXPECT_EQ(back.shields, 55 * F1_0 + 3);
	EXPECT_EQ(back.score, 4321);
	EXPECT_EQ(back.level_kills, 12);
	EXPECT_EQ(back.hostages_rescued, 3);
	EXPECT_EQ(back.hostages_on_board, 1);
	EXPECT_EQ(back.level_hostages, 4);
	EXPECT_EQ(back.cloak_start_time, -30 * F1_0);
	EXPECT_EQ(back.invulnerable_start_time, -static_cast<fix64>(18000) * F1_0);
	// Converting to a live object and back must give the same bytes. Slot 3 is left out because it
	// holds no object.
	for (int i : {0, 1, 2, 4}) {
		object o{};
		state_object_rw_to_object(&g.objects[static_cast<std::size_t>(i)], &o);
		object_rw again;
		state_object_to_object_rw(&o, &again);
		EXPECT_EQ(std::memcmp(&again, &g.objects[static_cast<std::size_t>(i)], sizeof again), 0) << "object " << i;
	}
	object ship{};
	state_object_rw_to_object(&g.objects[0], &ship);
	EXPECT_EQ(ship.mtype.phys_info.velocity.y, -2 * F1_0);
	EXPECT_EQ(ship.mtype.phys_info.turnroll, 0x123);
	object blast{};
	state_object_rw_to_object(&g.objects[4], &blast);
	EXPECT_EQ(blast.ctype.expl_info.delete_objnum, 2);
	EXPECT_EQ(blast.ctype.expl_info.prev_attach, 1);
}

TEST_F(SavedGameOfARunningGame, CutAndDamagedFilesAreRefusedAndTheGameIsUntouched)
{
	saved_game saved;
	state_collect_saved_game(&saved, "intact");
	const std::vector<uint8_t> file = state_write_saved_game(saved);
	const game_snapshot before = game_snapshot::take();
	saved_game g;
	// The intact file has to be accepted first; otherwise the refusals below would say nothing
	// about the damage.
	ASSERT_EQ(state_read_saved_game(file.data(), file.size(), false, Highest_segment_index, &g), 1);

	// Every length in the header and the records before the AI block, then every 997th, then
	// the last bytes: each one short of the whole file is refused.
	std::vector<std::size_t> lengths;
	// This relies on the file being longer than 9000 bytes, as a length equal to the full size
	// would be accepted and fail the test.
	for (std::size_t n = 0; n < 9000; ++n)
		lengths.push_back(n);
	for (std::size_t n = 9000; n < file.size(); n += 997)
		lengths.push_back(n);
	for (std::size_t n = file.size() - 64; n < file.size(); ++n)
		lengths.push_back(n);
	for (std::size_t n : lengths)
		ASSERT_EQ(state_read_saved_game(file.data(), n, false, Highest_segment_index, &g), 0) << "cut at " << n;
	std::vector<uint8_t> longer = file;
	// One extra byte at the end is refused too, so a file must be used up exactly.
	longer.push_back(0);
	EXPECT_EQ(state_read_saved_game(longer.data(), longer.size(), false, Highest_segment_index, &g), 0);

	// The top bit of every count makes it negative, and a flip low in a count makes it wrong.
	const std::size_t objects_at = 5973, walls_at = objects_at + 4 + 324 * saved.objects.size();
	for (std::size_t at : {objects_at, walls_at}) {
		for (int bit : {0, 31}) {
			std::vector<uint8_t> damaged = file;
			// Bit 31 is bit 7 of the fourth byte, the sign in little-endian order. Bit 0 turns
			// five objects into four and two walls into three, counts that are within their limits
			// but no longer fit the data after them.
			damaged[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<uint8_t>(1 << (bit % 8));
			EXPECT_EQ(state_read_saved_game(damaged.data(), damaged.size(), false, Highest_segment_index, &g), 0)
			    << "count at " << at << " bit " << bit;
		}
	}
	// Bit flips anywhere: refused or not, nothing of the game changes.
	std::mt19937 rng(51);
	// The generator has a fixed seed and an output defined by the standard, so the same 300 flips
	// are tried on each run and a failure can be repeated.
	for (int k = 0; k < 300; ++k) {
		std::vector<uint8_t> damaged = file;
		const std::size_t at = rng() % damaged.size();
		damaged[at] ^= static_cast<uint8_t>(1 << (rng() % 8));
		state_read_saved_game(damaged.data(), damaged.size(), false, Highest_segment_index, &g);
	}
	// The snapshot was taken before the first read, so this covers the cut files and the damaged
	// counts as well. Comparing inside EXPECT_TRUE keeps a failure from printing the whole memory
	// image.
	EXPECT_TRUE(game_snapshot::take().bytes == before.bytes);
}

// The stored times: relative to the save, at most 5 h old, a dying start unbounded.
TEST(StoredRecords, TimesRelativeToTheSave)
{
	// The clock stands at eight hours so that a start six hours ago is still a positive time.
	GameTime64 = static_cast<fix64>(8 * 3600) * F1_0;
	struct row {
		fix64 ago;
		// 0xB9B00000 is -18000 * 65536, five hours in fixed point. Six hours ago is held at that
		// bound, exactly five hours reaches it, and an event of this moment is stored as 0.
		fix stored;
	} rows[] = {{30 * F1_0, -30 * F1_0}, {static_cast<fix64>(6 * 3600) * F1_0, static_cast<fix>(0xB9B00000)},
	            {static_cast<fix64>(18000) * F1_0, static_cast<fix>(0xB9B00000)}, {0, 0}};
	// Weapons, powerups and the player's cloak go through the same rows, so all three must follow
	// one rule for old times.
	for (const row &r : rows) {
		object weapon{};
		weapon.type = OBJ_WEAPON;
		weapon.control_type = CT_WEAPON;
		weapon.ctype.laser_info.creation_time = GameTime64 - r.ago;
		weapon.ctype.laser_info.last_hitobj = 7;
		object_rw rw;
		state_object_to_object_rw(&weapon, &rw);
		const fix weapon_time = rw.ctype.laser_info.creation_time;
		EXPECT_EQ(weapon_time, r.stored) << r.ago;
		object powerup{};
		powerup.type = OBJ_POWERUP;
		powerup.control_type = CT_POWERUP;
		powerup.ctype.powerup_info.creation_time = GameTime64 - r.ago;
		state_object_to_object_rw(&powerup, &rw);
		const fix powerup_time = rw.ctype.powerup_info.creation_time;
		EXPECT_EQ(powerup_time, r.stored) << r.ago;
		player p{};
		p.cloak_start_time = GameTime64 - r.ago;
		player_rw prw;
		state_player_to_player_rw(&p, &prw);
		const fix cloak_time = prw.cloak_time;
		EXPECT_EQ(cloak_time, r.stored) << r.ago;
	}
	// A robot's dying start has no bound; 0 is no death; one that began now still reads as dying.
	object robot{};
	robot.control_type = CT_AI;
	object_rw rw;
	// A start at the current time would give a difference of 0, which already means no death, so
	// it is stored as -1. Six hours stay at -21600 seconds here, which still fits in 32 bits.
	for (const auto &[start, stored] : {std::pair<fix64, fix>{0, 0},
	                                    {GameTime64 - static_cast<fix64>(6 * 3600) * F1_0, -6 * 3600 * F1_0},
	                                    {GameTime64, -1}}) {
		robot.ctype.ai_info.dying_start_time = start;
		state_object_to_object_rw(&robot, &rw);
		const fix dying = rw.ctype.ai_info.dying_start_time;
		EXPECT_EQ(dying, stored);
	}
	// A weapon read back knows the one object it hit last.
	GameTime64 = 0;
	object weapon{};
	weapon.control_type = CT_WEAPON;
	// An old entry is set beforehand to show that the conversion clears the list before it marks
	// object 7.
	weapon.ctype.laser_info.hitobj_list[3] = 1;
	rw = object_rw{};
	rw.control_type = CT_WEAPON;
	rw.ctype.laser_info.last_hitobj = 7;
	rw.ctype.laser_info.creation_time = -5 * F1_0;
	state_object_rw_to_object(&rw, &weapon);
	EXPECT_EQ(weapon.ctype.laser_info.hitobj_list[7], 1);
	EXPECT_EQ(weapon.ctype.laser_info.hitobj_list[3], 0);
	EXPECT_EQ(weapon.ctype.laser_info.creation_time, -5 * F1_0);
}

TEST(StoredRecords, ReservedBytesAndTextsOfAWrittenFile)
{
	const qtools::save_file file = qtools::write_save(qtools::sample_save());
	saved_game g;
	ASSERT_EQ(read(file.bytes, &g), 1);
	// Both texts are filled to their last byte, which leaves no terminator for the writer to find.
	std::memset(g.marker_messages[3], 'm', sizeof g.marker_messages[3]);
	std::memset(g.mission, 'n', sizeof g.mission);
	const std::vector<uint8_t> out = state_write_saved_game(g);
	// The 144 bytes after the marker objects are zero; they begin 144 + 640 + 4 + 20 + 4 + 4 +
	// 12 + 900 + 4 + 4 bytes before the end.
	const std::size_t reserved = out.size() - (144 + 640 + 4 + 20 + 4 + 4 + 12 + 900 + 4 + 4);
	EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(reserved), out.begin() + static_cast<long>(reserved) + 144),
	          std::vector<uint8_t>(144, 0));
	// Texts without their terminator read back cut at their last byte.
	saved_game again;
	// The written file is still accepted: a missing terminator shortens a text by one character,
	// 40 to 39 and 9 to 8, and is no ground for refusal.
	ASSERT_EQ(state_read_saved_game(out.data(), out.size(), false, 2, &again), 1);
	EXPECT_EQ(std::string(again.marker_messages[3]), std::string(39, 'm'));
	EXPECT_EQ(std::string(again.mission), std::string(8, 'n'));
}

TEST(StoredRecords, CountdownTotalInSeconds)
{
	// Fractions are dropped and not rounded: 30.5 seconds count as 30, and one unit short of a
	// full second counts as 0.
	const std::pair<fix, int> rows[] = {{30 * F1_0, 30}, {30 * F1_0 + F1_0 / 2, 30}, {F1_0 - 1, 0}, {127 * F1_0, 127}};
	for (const auto &[left, total] : rows)
		EXPECT_EQ(state_total_countdown_time(left), total) << left;
}

} // namespace
