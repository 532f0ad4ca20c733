// Missions and their companion settings files: the line rules, the keys and their lists, the
// mission list (built-ins by archive size, the walk of "missions/", promotion, sorting, the
// anarchy filter), loading by name, and the list box that chooses a mission.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/robot.h"
#include "extra_data_writer.h"
#include "fatal.h"
#include "ham_writer.h"
#include "hog_writer.h"
#include "mission_writer.h"
#include "util/config.h"
#include "util/console.h"
#include "util/vfs_fixture.h"
#include "world/game_mode.h"
#include "world/mission.h"
#include "world/netgame.h"

namespace {

// Filled by record_warning() through the hook that SetUp installs. Tests compare the list whole,
// so one warning too many fails them as surely as a missing one.
std::vector<std::string> warnings;

void record_warning(const char *text)
{
	warnings.emplace_back(text);
}

// Every companion setting, for comparing them whole.
struct settings {
	// The order matters: current_settings(), defaults, scrambled and the "every_key" case fill
	// these by position.
	int camera_type, lock, zoom, freedom, speed, stop_offset, escape, gravity, gravity_on;
	std::vector<int> triggers;
	// Member by member, so a trigger list of another length differs even when the rates in front
	// agree.
	bool operator==(const settings &) const = default;
};

// gtest finds this by the argument's type and uses it when a comparison fails.
void PrintTo(const settings &s, std::ostream *os)
{
	*os << "type " << s.camera_type << " lock " << s.lock << " zoom " << s.zoom << " freedom " << s.freedom << " speed "
	    << s.speed << " stop " << s.stop_offset << " escape " << s.escape << " gravity " << s.gravity << "/" << s.gravity_on
	    << " triggers";
	for (int t : s.triggers)
		*os << " " << t;
}

// Reads the game's globals into one value. Only the first num_cam_triggers rates are copied, so
// what lies behind the count in cam_speed_trigger does not affect a comparison.
settings current_settings()
{
	return {level_camera_state_default, lock_player_to_direction, manual_camera_zoom, camera_percent_freedom,
	        level_camera_speed_default, reactor_camera_stop_offset, escape_sequence_speed, gravity, gravity_on,
	        std::vector<int>(cam_speed_trigger, cam_speed_trigger + num_cam_triggers)};
}

// What a load leaves for keys its companion file does not set: freedom 50, speed 20, escape speed
// 20, gravity 0 and switched off, no triggers. Most expected values in the cases are built from
// this through with().
const settings defaults = {1, 1, 1, 50, 20, 0, 20, 0, 0, {}};

// Values no file sets, to tell kept settings from defaults.
void scramble_settings()
{
	// Each value differs from its counterpart in defaults, 13 against 20 for the speed for
	// instance, so a load that forgets to reset one of them is caught.
	level_camera_state_default = 3;
	lock_player_to_direction = 7;
	manual_camera_zoom = 9;
	camera_percent_freedom = 11;
	level_camera_speed_default = 13;
	reactor_camera_stop_offset = 15;
	escape_sequence_speed = 17;
	gravity = 19;
	gravity_on = 1;
	// The defaults have no triggers, so a count of 1 is enough to show whether the list was reset.
	num_cam_triggers = 1;
	cam_speed_trigger[0] = 21;
}

// Must repeat scramble_settings() value for value; the tests that expect untouched settings
// compare against it.
const settings scrambled = {3, 7, 9, 11, 13, 15, 17, 19, 1, {21}};

// The smallest mission that loads: a title and one level name. The level file itself need not
// exist for the mission to load.
qtools::mission_text plain_mission(const std::string &title, std::vector<std::string> levels = {"one.rl2"})
{
	qtools::mission_text m;
	m.title = title;
	m.levels = std::move(levels);
	return m;
}

// Fixture for missions in a scratch file system. Tests write mission and companion files with the
// helpers, then list or load them through the game's own functions. The game keeps its state in
// globals, so SetUp and TearDown must clear what one test could leave for the next.
class Missions : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		// Emptied before the hook is set, so only this test's warnings are counted.
		warnings.clear();
		set_warn_func(record_warning);
		GameCfg.LastMission[0] = 0;
	}
	void TearDown() override
	{
		// Goes before the base's TearDown: a loaded mission can have its archive on the search
		// path, and freeing the mission takes it off again.
		free_mission();
		clear_warn_func();
		vfs::TearDown();
	}

	// The second game's built-in mission from "q2.mn2" at the root, as an archive of no known size
	// would have it (the warning is expected).
	void builtin_from_file(const qtools::mission_text &m = plain_mission("Built In"))
	{
		put("q2.mn2", qtools::write_mission(m));
		// Empty but needed: a mission whose companion file is missing is listed, yet does not
		// load.
		put("q2.mnc", "");
	}

	// The path is relative to "missions/", has no extension and may name folders, as in
	// "sub/dir/gamma". The companion file is written even when its text is empty, because a load
	// fails without one.
	void add_on(const std::string &path, const qtools::mission_text &m, const std::string &companion = "",
	            const qtools::text_options &o = {})
	{
		put("missions/" + path + ".mn2", qtools::write_mission(m, o));
		put("missions/" + path + ".mnc", companion);
	}

	// The listed missions' file names and titles, in order.
	static std::vector<std::string> listing(int anarchy_mode)
	{
		// Freeing the list sets num_missions back to 0, so the names are copied out first and the
		// count is read only while the list lives.
		mission_list_entry *list = build_mission_list(anarchy_mode);
		std::vector<std::string> out;
		for (int i = 0; i < num_missions; ++i)
			out.push_back(std::string(list[i].filename) + ":" + list[i].mission_name);
		free_mission_list(list);
		return out;
	}

	// Loads the add-on mission of that file name.
	static int load(const char *name)
	{
		// Takes the bare file name, without folder or extension: "packed" finds "deep/packed".
		// Gives 1 for a load and 0 for a failure or no match.
		return load_mission_by_name(name);
	}
};

// ---- companion files ----

struct companion_case {
	// Becomes part of the test's name, so it must be unique and made of letters, digits and
	// underscores.
	const char *name;
	// The companion file's bytes as they stand, line ends included, since those are part of what
	// is tested.
	std::string text;
	settings expected;
	const char *logged = nullptr;  // a line the reading must log, naming the file, key and value
};

// Without this gtest would print the case as raw bytes.
void PrintTo(const companion_case &c, std::ostream *os)
{
	*os << c.name;
}

// Works on a copy of defaults, so a case names just the settings its file changes and the rest are
// still compared.
settings with(std::function<void(settings &)> f)
{
	settings s = defaults;
	f(s);
	return s;
}

std::vector<companion_case> companion_cases()
{
	std::string sixty = "num_cam_triggers=60\n";
	std::vector<int> fifty;
	for (int i = 0; i < 60; ++i) {
		// Line 55 looks like a key, but it is a rate line: not a key, not kept.
		sixty += i == 55 ? "camera_speed=9\n" : std::to_string(i) + "\n";
		if (i < 50)
			fifty.push_back(i);
	}
	// A key on a last line without a line end is dropped, yet a rate there counts. An unreadable
	// number reads as 0. A number too big for an int stops at the largest one before the range is
	// applied, so 2147483648 is logged as 2147483647 and 100 is used. A refused camera type leaves
	// the default 1, not the scrambled 3. Rates missing at the end of the file are 0. Rates are
	// clamped one by one: 101, -300, 100 become 100, -100, 100.
	return {
		{"gravity_alone", "gravity=3\n", with([](settings &s) { s.gravity = 3, s.gravity_on = 1; })},
		{"spaces_around_the_equals", "camera_speed = 5\n", with([](settings &s) { s.speed = 5; })},
		{"key_without_equals", "camera_speed 5\n", defaults},
		{"key_without_value", "camera_speed=   \n", defaults},
		{"last_line_without_line_end", "camera_type=0\ncamera_speed=5", with([](settings &s) { s.camera_type = 0; })},
		{"cr_line_ends", "camera_type=2\rcamera_speed=7\r", with([](settings &s) { s.camera_type = 2, s.speed = 7; })},
		{"crlf_line_ends", "camera_type=2\r\ncamera_speed=7\r\n", with([](settings &s) { s.camera_type = 2, s.speed = 7; })},
		{"keys_in_any_case", "CAMERA_SPEED=8\nEscape_Sequence_Speed=40\n", with([](settings &s) { s.speed = 8, s.escape = 40; })},
		{"value_cut_at_white_space", "camera_percent_freedom=30 percent\n", with([](settings &s) { s.freedom = 30; })},
		{"unreadable_number", "camera_type=fast\n", with([](settings &s) { s.camera_type = 0; })},
		{"every_key",
		 "camera_type=2\nlock_player_to_direction=0\nmanual_camera_zoom=0\ncamera_percent_freedom=70\ncamera_speed=12\n"
		 "reactor_camera_stop_offset=4\nescape_sequence_speed=33\ngravity=200\n",
		 {2, 0, 0, 70, 12, 4, 33, 200, 1, {}}},
		{"unknown_lines_ignored", "; a comment\nspeed=4\n\ncamera_speed=6\n", with([](settings &s) { s.speed = 6; })},
		// The rest of a line past 79 characters is read as a line of its own.
		{"long_line_rest", std::string(79, 'x') + "camera_speed=7\n", with([](settings &s) { s.speed = 7; })},
		{"trigger_rates", "num_cam_triggers=2\n30\n-10 ; slow down\ncamera_speed=3\n",
		 with([](settings &s) { s.triggers = {30, -10}, s.speed = 3; })},
		{"trigger_rates_past_the_end", "num_cam_triggers=3\n30\n", with([](settings &s) { s.triggers = {30, 0, 0}; })},
		{"trigger_rates_without_line_end", "num_cam_triggers=2\n30\n40", with([](settings &s) { s.triggers = {30, 40}; })},
		{"negative_trigger_count", "num_cam_triggers=-4\ncamera_speed=3\n", with([](settings &s) { s.speed = 3; }),
		 "missions/m.mnc: num_cam_triggers -4 is outside 0..50: 0 is used"},
		{"more_trigger_rates_than_kept", sixty + "camera_type=0\n",
		 with([&](settings &s) { s.triggers = fifty, s.camera_type = 0; }),
		 "missions/m.mnc: num_cam_triggers 60 is outside 0..50: 50 is used"},
		// Values outside their ranges: clamped, or refused for the camera's state.
		{"speed_below_the_range", "camera_speed=-2147483648\n", with([](settings &s) { s.speed = -100; }),
		 "missions/m.mnc: camera_speed -2147483648 is outside -100..100: -100 is used"},
		{"speed_above_the_range", "camera_speed=2147483648\n", with([](settings &s) { s.speed = 100; }),
		 "missions/m.mnc: camera_speed 2147483647 is outside -100..100: 100 is used"},
		{"escape_speed_above_the_range", "escape_sequence_speed=500\n", with([](settings &s) { s.escape = 100; }),
		 "missions/m.mnc: escape_sequence_speed 500 is outside -100..100: 100 is used"},
		{"unknown_camera_type", "camera_type=99\n", defaults, "missions/m.mnc: camera_type 99 is outside 0..3: refused"},
		{"negative_camera_type", "camera_type=-1\ncamera_speed=4\n", with([](settings &s) { s.speed = 4; }),
		 "missions/m.mnc: camera_type -1 is outside 0..3: refused"},
		{"gravity_above_a_byte", "gravity=2147483647\n", with([](settings &s) { s.gravity = 255, s.gravity_on = 1; }),
		 "missions/m.mnc: gravity 2147483647 is outside 0..255: 255 is used"},
		{"zoom_above_a_byte", "manual_camera_zoom=256\n", with([](settings &s) { s.zoom = 255; }),
		 "missions/m.mnc: manual_camera_zoom 256 is outside 0..255: 255 is used"},
		{"trigger_rates_past_the_range", "num_cam_triggers=3\n101\n-300\n100\n",
		 with([](settings &s) { s.triggers = {100, -100, 100}; }),
		 "missions/m.mnc: camera trigger rate -300 is outside -100..100: -100 is used"},
	};
}

// Adds the case parameter to the Missions fixture, so every case runs with its own SetUp and
// TearDown.
class CompanionFiles : public Missions, public ::testing::WithParamInterface<companion_case> {};

// Loads an add-on with the case's companion text and compares the settings as a whole, then
// searches the console for the line the case expects, or for the absence of any line about that
// file.
TEST_P(CompanionFiles, SetTheirKeysOverTheDefaults)
{
	builtin_from_file();
	add_on("m", plain_mission("M"), GetParam().text);
	// Done before the load, so a default found afterwards was put there by the load and not left
	// over.
	scramble_settings();
	// The console buffer is global and each case uses the same file name, so a line logged by an
	// earlier case would be found again here.
	std::memset(con_buffer, 0, sizeof con_buffer);
	ASSERT_EQ(load("m"), 1);
	EXPECT_EQ(current_settings(), GetParam().expected);
	bool found = false, any = false;
	// Goes through the whole buffer, as the line's place in it is not known.
	for (const console_buffer &b : con_buffer) {
		const std::string line = b.line;
		any |= line.find("missions/m.mnc: ") != std::string::npos;
		// The pointer is tested first: find() must not be given a null one.
		found |= GetParam().logged && line.find(GetParam().logged) != std::string::npos;
	}
	// A case with an expected line checks that this line is there and does not mind others;
	// "trigger_rates_past_the_range" clamps two rates but names one.
	if (GetParam().logged)
		EXPECT_TRUE(found) << GetParam().logged;
	else
		EXPECT_FALSE(any) << "a value in range is taken without a word";
}

INSTANTIATE_TEST_SUITE_P(Cases, CompanionFiles, ::testing::ValuesIn(companion_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Missions, WithoutItsCompanionFileAMissionDoesNotLoadAndTheSettingsStay)
{
	builtin_from_file();
	add_on("m", plain_mission("M"), "camera_speed=5\n");
	// Removed after add_on(), which always writes one. The mission is still found by name, but its
	// load has to fail.
	std::filesystem::remove(root + "missions/m.mnc");
	scramble_settings();
	EXPECT_EQ(load("m"), 0);
	EXPECT_EQ(Current_mission, nullptr);
	// Not even the defaults were set: a load that fails for want of the companion file must not
	// touch the settings.
	EXPECT_EQ(current_settings(), scrambled);
}

// ---- mission files ----

struct mission_case {
	// Used in the test's name, so it must be unique and hold only letters, digits and underscores.
	const char *name;
	std::string text;
	std::vector<std::pair<std::string, std::string>> files;  // beside the mission, at the root
	// What the load returns. With 0 the test stops after checking that no mission is loaded, and
	// the fields below are not looked at.
	int loads;
	// Compared with exactly last_level names, so a name announced but missing from the file stands
	// here as an empty string.
	std::vector<std::string> levels = {};
	std::vector<std::pair<std::string, int>> secrets = {};  // stored names and bases
	// Minus the number of secret levels accepted before the first bad line. With eight levels,
	// bases 2 and 0 give -1: the first is taken, the second ends the list.
	int last_secret_level = 0;
	// The count the file announces, cut to 6. It does not shrink for a bad line, so it can be
	// larger than the secret levels that last_secret_level allows.
	int n_secret_levels = 0;
	// With no text file found, both names fall back to the mission's file name with ".txb".
	std::string briefing = "m.txb", ending = "m.txb";
	// 0 for a plain "name", 1 for "xname", 2 for "zname".
	int enhanced = 0;
};

void PrintTo(const mission_case &c, std::ostream *os)
{
	*os << c.name;
}

// Counts from 1 and ends each line, so further keys can be appended directly.
std::string numbered_levels(int n)
{
	std::string s;
	for (int i = 1; i <= n; ++i)
		s += "lev" + std::to_string(i) + ".rl2\n";
	return s;
}

// The names numbered_levels() writes, as the loader should store them; the two must use the same
// pattern.
std::vector<std::string> numbered_names(int n)
{
	std::vector<std::string> v;
	for (int i = 1; i <= n; ++i)
		v.push_back("lev" + std::to_string(i) + ".rl2");
	return v;
}

std::vector<mission_case> mission_cases()
{
	// Eight levels for the secret level cases, so bases 1 to 8 are valid, and 0 and 9 fall just
	// outside.
	const std::string eight = "num_levels=8\n" + numbered_levels(8);
	// A level name may have 12 characters: the 13 of "thirteen_char" end the list after "a.rl2",
	// and the next "num_levels" is read as a key that adds "c.rl2". Of 31 levels 30 are kept, and
	// the secret level behind them is still read, so the surplus line was consumed. A text's
	// extension in the file does not count: "outro.xyz" becomes "outro.tex", which wins over an
	// "outro.txb" beside it. In the last case the "zname" line stands before "xname", and 2 is
	// still the result.
	return {
		{"levels", "name=M\nnum_levels=2\na.rl2\nb.rl2 first level\n", {}, 1, {"a.rl2", "b.rl2"}},
		{"cr_line_ends", "name=M\rnum_levels=2\ra.rl2\rb.rl2\r", {}, 1, {"a.rl2", "b.rl2"}},
		{"crlf_line_ends", "name=M\r\nnum_levels=2\r\na.rl2\r\nb.rl2\r\n", {}, 1, {"a.rl2", "b.rl2"}},
		{"level_list_past_the_end", "name=M\nnum_levels=3\na.rl2\nb.rl2\n", {}, 1, {"a.rl2", "b.rl2", ""}},
		{"level_line_without_line_end", "name=M\nnum_levels=1\na.rl2", {}, 1, {"a.rl2"}},
		{"key_line_without_line_end", "name=M\nnum_levels=1", {}, 0, {}},
		{"no_levels", "name=M\ntype=normal\n", {}, 0, {}},
		{"long_level_name_ends_the_list", "name=M\nnum_levels=3\na.rl2\nthirteen_char\nnum_levels=1\nc.rl2\n", {}, 1,
		 {"a.rl2", "c.rl2"}},
		{"more_levels_than_kept", "name=M\nnum_levels=31\n" + numbered_levels(31) + "num_secrets=1\ns.rl2,30\n", {}, 1,
		 numbered_names(30), {{"s.rl2", 30}}, -1, 1},
		{"secret_levels", "name=M\n" + eight + "num_secrets=2\nsa.rl2,3\nsb.rl2 , 8\n", {}, 1, numbered_names(8),
		 {{"sa.rl2", 3}, {"sb.rl2", 8}}, -2, 2},
		{"secret_base_beyond_the_levels", "name=M\n" + eight + "num_secrets=1\ns.rl2,9\n", {}, 1, numbered_names(8),
		 {{"s.rl2", 9}}, 0, 1},
		{"secret_base_zero", "name=M\n" + eight + "num_secrets=2\nsa.rl2,2\nsb.rl2,0\n", {}, 1, numbered_names(8),
		 {{"sa.rl2", 2}, {"sb.rl2", 0}}, -1, 2},
		{"secret_line_without_comma", "name=M\n" + eight + "num_secrets=2\nsa.rl2,2\nsb.rl2\n", {}, 1, numbered_names(8),
		 {{"sa.rl2", 2}}, -1, 2},
		{"more_secrets_than_kept",
		 "name=M\n" + eight + "num_secrets=7\ns1,1\ns2,2\ns3,3\ns4,4\ns5,5\ns6,6\ns7,7\nnum_levels=1\nlast.rl2\n", {}, 1,
		 [] {
			 // The second "num_levels" adds to the first list: eight names and then "last.rl2" as
			 // the ninth. That it is read as a key also shows that the seventh secret line was
			 // consumed though only six are kept.
			 std::vector<std::string> v = numbered_names(8);
			 v.push_back("last.rl2");
			 return v;
		 }(),
		 {{"s1", 1}, {"s2", 2}, {"s3", 3}, {"s4", 4}, {"s5", 5}, {"s6", 6}}, -6, 6},
		{"briefing_and_ending_by_extension", "name=M\nbriefing=intro.txt\nending=outro.xyz\nnum_levels=1\na.rl2\n",
		 {{"intro.txb", "b"}, {"outro.tex", "e"}, {"outro.txb", "e"}}, 1, {"a.rl2"}, {}, 0, 0, "intro.txb", "outro.tex"},
		{"ending_only", "name=M\nending=fin\nnum_levels=1\na.rl2\n", {{"fin.tex", "e"}}, 1, {"a.rl2"}, {}, 0, 0, "m.txb",
		 "fin.tex"},
		{"briefing_that_does_not_exist", "name=M\nbriefing=none.tex\nnum_levels=1\na.rl2\n", {}, 1, {"a.rl2"}},
		{"own_briefing_text", "name=M\nnum_levels=1\na.rl2\n", {{"m.tex", ""}}, 1, {"a.rl2"}, {}, 0, 0, "m.tex",
		 "m.tex"},
		// Their extra game data, with nothing in it.
		{"xname", "xname=M\nnum_levels=1\na.rl2\n", {{"m.ham", qtools::write_mission_ham({})}}, 1, {"a.rl2"}, {}, 0, 0, "m.txb", "m.txb", 1},
		{"zname_after_xname", "name=M\nzname=M\nxname=M\nnum_levels=1\na.rl2\n",
		 {{"m.ham", [] {
			 // The "zname" case writes its extra data with kind 2, where the "xname" case leaves
			 // the kind at its default.
			 qtools::mission_ham h;
			 h.kind = 2;
			 return qtools::write_mission_ham(h);
		 }()}}, 1, {"a.rl2"}, {}, 0, 0, "m.txb",
		 "m.txb", 2},
	};
}

class MissionFiles : public Missions, public ::testing::WithParamInterface<mission_case> {};

// Writes the case's mission text unchanged, loads it and compares the fields of Current_mission
// with the case.
TEST_P(MissionFiles, LoadTheirLevelsSecretLevelsAndTexts)
{
	const mission_case &c = GetParam();
	builtin_from_file();
	// Written directly and not with add_on(), which would build well-formed text; here the raw
	// lines are what is tested.
	put("missions/m.mn2", c.text);
	put("missions/m.mnc", "");
	for (const auto &[name, bytes] : c.files)
		put(name, bytes);
	ASSERT_EQ(load("m"), c.loads);
	if (!c.loads) {
		EXPECT_EQ(Current_mission, nullptr);
		// There is no mission to read after a failed load.
		return;
	}
	const mission &m = *Current_mission;
	// Cut by the mission's own last_level, so a wrong count shows up as a list of another length.
	std::vector<std::string> levels(m.level_names, m.level_names + m.last_level);
	EXPECT_EQ(levels, c.levels);
	std::vector<std::pair<std::string, int>> secrets;
	// Runs over the expected secrets, not last_secret_level: a refused entry is stored all the
	// same, as "s.rl2" with base 9 is while last_secret_level stays 0.
	for (std::size_t i = 0; i < c.secrets.size(); ++i)
		secrets.emplace_back(m.secret_level_names[i], m.secret_level_table[i]);
	EXPECT_EQ(secrets, c.secrets);
	EXPECT_EQ(m.last_secret_level, c.last_secret_level);
	EXPECT_EQ(m.n_secret_levels, c.n_secret_levels);
	EXPECT_STREQ(m.briefing_text_filename, c.briefing.c_str());
	EXPECT_STREQ(m.ending_text_filename, c.ending.c_str());
	EXPECT_EQ(m.enhanced, c.enhanced);
	EXPECT_STREQ(m.filename, "m");
	// Only built-in missions of the second game carry an archive size; an add-on has 0.
	EXPECT_EQ(m.builtin_hogsize, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissionFiles, ::testing::ValuesIn(mission_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Missions, AMissionsArchiveJoinsTheSearchPathUntilTheMissionIsFreed)
{
	builtin_from_file();
	qtools::mission_package p;
	p.name = "packed";
	p.mission = plain_mission("Packed");
	// "one.rl2" and "packed.tex" exist only inside the archive, so neither can be found unless the
	// load mounts it.
	p.archive = {{"one.rl2", "level bytes"}, {"packed.tex", "briefing"}};
	for (const qtools::hog_file &f : qtools::mission_package_files(p))
		put("missions/deep/" + f.name, f.data);
	ASSERT_EQ(load("packed"), 1);
	// The path keeps the folder below "missions/" but neither that prefix nor the extension.
	EXPECT_STREQ(Current_mission->path, "deep/packed");
	EXPECT_EQ(vfs_test::read_vfs("one.rl2"), "level bytes");
	// The text is found in the archive, so the archive has to be on the search path before the
	// texts are looked up. Otherwise the name would be the fallback "packed.txb".
	EXPECT_STREQ(Current_mission->briefing_text_filename, "packed.tex");
	free_mission();
	EXPECT_EQ(Current_mission, nullptr);
	// read_vfs() gives this text for a file it cannot find.
	EXPECT_EQ(vfs_test::read_vfs("one.rl2"), "<missing>");
}

TEST_F(Missions, LoadingAMissionReadsTheGameDataAgain)
{
	builtin_from_file();
	add_on("m", plain_mission("M"));
	put("quelvor2.ham", qtools::write_ham(qtools::minimal_ham()).bytes);
	// Marks the data in memory. Only a fresh read of "quelvor2.ham" can bring the robot count back
	// above 0 and replace the strength.
	Robot_info[0].strength = 12345;
	N_robot_types = 0;
	ASSERT_EQ(load("m"), 1);
	EXPECT_GT(N_robot_types, 0);
	EXPECT_NE(Robot_info[0].strength, 12345);
}

struct mission_data_case {
	const char *name;
	int game_mode;
	uint8_t first_game_weapons;
	// Whether "quelvor1.ham" is expected to be read in place of "quelvor2.ham".
	bool first_games_file;
};

void PrintTo(const mission_data_case &c, std::ostream *os)
{
	*os << c.name;
}

class MissionGameData : public Missions, public ::testing::WithParamInterface<mission_data_case> {
protected:
	void TearDown() override
	{
		// Both are globals that steer which data file a load reads; left set, they would change
		// the loads of later tests.
		Game_mode = GAME_MODE_OVER;
		Netgame = {};
		Missions::TearDown();
	}
};

TEST_P(MissionGameData, ANetworkGameWithTheFirstGamesWeaponsLoadsTheFirstGamesFile)
{
	builtin_from_file();
	add_on("m", plain_mission("M"));
	// The two files told apart by one value.
	const qtools::ham_data own = qtools::minimal_ham();
	qtools::ham_data first = own;
	// Any other number would do, as long as the two files differ in the value read back at the
	// end.
	first.first_multi_bitmap = own.first_multi_bitmap + 6;
	put("quelvor2.ham", qtools::write_ham(own).bytes);
	put("quelvor1.ham", qtools::write_ham(first).bytes);
	// Both must be set before the load, which is when the data file is chosen.
	Game_mode = GetParam().game_mode;
	Netgame.first_game_weapons = GetParam().first_game_weapons;
	ASSERT_EQ(load("m"), 1);
	EXPECT_EQ(First_multi_bitmap_num, (GetParam().first_games_file ? first : own).first_multi_bitmap);
}

// The first game's file needs both conditions; the second and third case each take one of them
// away.
INSTANTIATE_TEST_SUITE_P(Games, MissionGameData,
                         ::testing::Values(mission_data_case{"network_first_game_weapons", GAME_MODE_NETWORK, 1, true},
                                           mission_data_case{"network_own_weapons", GAME_MODE_NETWORK, 0, false},
                                           mission_data_case{"no_network_game", GAME_MODE_OVER, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the list ----

TEST_F(Missions, ListTitlesPromotionSortingAndTheAnarchyFilter)
{
	// A title that would sort last, so that its first place in the list can only come from being
	// built in.
	builtin_from_file(plain_mission("zz Built In"));
	// The title ends at the semicolon, so "beta" is listed.
	add_on("beta", plain_mission("beta; the second"));
	add_on("Alpha", plain_mission("ALPHA"));
	add_on("q2k", plain_mission("Zulu"));
	add_on("sub/dir/gamma", plain_mission("gamma"));
	// Longer than a title may be: 25 of the 40 letters are kept.
	add_on("long", plain_mission(std::string(40, 'L')));
	add_on("arena", [] {
		qtools::mission_text m = plain_mission("Arena");
		// In capitals, to show that the type is matched in any case.
		m.type = "ANARCHY";
		return m;
	}());
	add_on("x", [] {
		qtools::mission_text m = plain_mission("Extended");
		m.title_key = "xname";
		return m;
	}());
	// Not a title on the first line, and files that are not mission files.
	put("missions/untitled.mn2", "num_levels=1\na.rl2\nname=Late\n");
	// The companion file is there, so it is the missing title on the first line that keeps this
	// mission out.
	put("missions/untitled.mnc", "");
	put("missions/notes.mn2x", "name=Notes\n");
	// The extension is matched in any case. This mission has no companion file and is listed
	// nonetheless; only loading asks for one.
	put("missions/upper.MN2", "name=Upper\nnum_levels=1\na.rl2\n");
	// "q2" comes first and "q2k" second in spite of their titles. The rest is sorted by title
	// without regard to case or folder: ALPHA, Arena, beta, Extended, gamma, the row of L, Upper.
	const std::vector<std::string> expected = {"q2:zz Built In", "q2k:Zulu",       "Alpha:ALPHA",  "arena:Arena",
	                                           "beta:beta",      "x:Extended",     "gamma:gamma",  std::string("long:") + std::string(25, 'L'),
	                                           "upper:Upper"};
	EXPECT_EQ(listing(1), expected);
	std::vector<std::string> without_arena = expected;
	// Index 3 is "arena:Arena", the one anarchy mission; the index must follow if the expected
	// order changes.
	without_arena.erase(without_arena.begin() + 3);
	EXPECT_EQ(listing(0), without_arena);
	EXPECT_EQ(num_missions, 0) << "freeing the list";
	// One warning for each of the two listings. The size is -1 because the test has no main
	// archive.
	EXPECT_EQ(warnings, std::vector<std::string>(2, "Warning: Unknown hogsize -1, trying q2.mn2\n"));
}

TEST_F(Missions, ASymbolicLinkBackUpTheTreeIsWalkedOnce)
{
	builtin_from_file();
	add_on("a/one", plain_mission("One"));
	// The link in "missions/a" points to "missions" itself, so a walk that followed it blindly
	// would meet "a/one" again through "a/up/a/one", and so on without end.
	std::filesystem::create_directory_symlink("..", root + "missions/a/up");
	// PhysicsFS passes over symbolic links until they are permitted, and the test would then prove
	// nothing. The switch is global, so it is turned off again below; EXPECT_EQ does not leave the
	// test, so that line is reached even on a failure.
	PHYSFS_permitSymbolicLinks(1);
	EXPECT_EQ(listing(1), (std::vector<std::string>{"q2:Built In", "one:One"}));
	PHYSFS_permitSymbolicLinks(0);
}

TEST_F(Missions, LoadByNameLoadsEveryMatchAndKeepsTheLast)
{
	builtin_from_file();
	// The titles fix the order: "A twin" sorts before "B twin", so B is the later match. The file
	// names differ in case, so finding "TWIN" by "twin" also shows that case is ignored.
	add_on("first/twin", plain_mission("A twin", {"a.rl2"}));
	add_on("second/TWIN", plain_mission("B twin", {"b.rl2"}));
	ASSERT_EQ(load_mission_by_name("twin"), 1);
	EXPECT_STREQ(Current_mission->mission_name, "B twin");
	EXPECT_STREQ(Current_mission->level_names[0], "b.rl2");
	// No match loads nothing and leaves the mission as it was.
	EXPECT_EQ(load_mission_by_name("nobody"), 0);
	// Stops here on a null pointer, which the next line would read through.
	ASSERT_NE(Current_mission, nullptr);
	EXPECT_STREQ(Current_mission->mission_name, "B twin");
}

// ---- built-in missions by archive size ----

struct builtin_case {
	const char *name;
	const char *archive;
	// The exact size in bytes the archive is padded to; the built-in mission is chosen by it.
	int size;
	// Whether "q2.mn2" and "q2.mnc" are put into the archive.
	bool mission_file, companion_file;
	const char *fatal;  // the list stops with this
	std::vector<std::string> warnings;
	// The file name is expected as the entry's path too. Both are null where the list is never
	// built.
	const char *filename, *title;
	int loads;
	std::vector<std::string> levels;
	std::vector<std::pair<std::string, int>> secrets;
	const char *briefing, *ending;
	// Also true where the load fails, since that leaves the settings alone as well.
	bool settings_kept;  // the table is used: no companion file is read
};

void PrintTo(const builtin_case &c, std::ostream *os)
{
	*os << c.name;
}

std::vector<builtin_case> builtin_cases()
{
	const std::vector<std::string> from_file = {"f1.rl2", "f2.rl2"};
	const std::vector<std::string> demo = {"q2leva-1.rl2", "q2leva-2.rl2", "q2leva-3.rl2", "q2leva-4.rl2"};
	// The four demo levels followed by four of its own, eight in all, so the second secret level's
	// base 5 is the first of the added ones.
	std::vector<std::string> edition = demo;
	for (int i = 1; i <= 4; ++i)
		edition.push_back("q2levb-" + std::to_string(i) + ".rl2");
	// An unknown size warns and falls back to "q2.mn2". Without the companion file the mission is
	// listed but its load gives 0; without the mission file the listing itself ends in a fatal
	// error. The demo, shareware and edition sizes need neither file: their levels and texts come
	// from the game's tables.
	return {
		{"full", "quelvor2.hog", 7107354, true, true, nullptr, {}, "q2", "From File", 1, from_file, {{"fs.rl2", 1}},
		 "robot.txb", "", false},
		{"full_second", "quelvor2.hog", 7110007, true, true, nullptr, {}, "q2", "From File", 1, from_file, {{"fs.rl2", 1}},
		 "robot.txb", "", false},
		{"full_third", "quelvor2.hog", 7595079, true, true, nullptr, {}, "q2", "From File", 1, from_file, {{"fs.rl2", 1}},
		 "robot.txb", "", false},
		{"unknown_size", "quelvor2.hog", 3000000, true, true, nullptr, {"Warning: Unknown hogsize 3000000, trying q2.mn2\n"},
		 "q2", "From File", 1, from_file, {{"fs.rl2", 1}}, "robot.txb", "", false},
		{"full_without_companion", "quelvor2.hog", 7107354, true, false, nullptr, {}, "q2", "From File", 0, {}, {}, "", "",
		 true},
		{"full_without_mission_file", "quelvor2.hog", 7107354, false, true, "Error: Could not find required mission file <q2.mn2>",
		 {}, nullptr, nullptr, 0, {}, {}, "", "", true},
		{"demo", "q2demo.hog", 4292746, false, false, nullptr, {}, "q2demo", "Quelvor 2 Demo", 1, demo, {{"q2leva-s.rl2", 1}},
		 "brief2.txb", "ending2.txb", true},
		{"shareware", "q2demo.hog", 2292566, false, false, nullptr, {}, "q2demo", "Quelvor 2 Demo", 1,
		 {"q2leva-1.sl2", "q2leva-2.sl2", "q2leva-3.sl2"}, {}, "brief2.txb", "ending2.txb", true},
		// The full archive's size decides even beside a demo archive.
		{"edition", "quelvor2.hog", 6132957, false, false, nullptr, {}, "q2", "Quelvor 2 Vault Edition", 1, edition,
		 {{"q2leva-s.rl2", 1}, {"q2levb-s.rl2", 5}}, "vault2.txb", "vault2e.txb", true},
	};
}

class BuiltinMissions : public Missions, public ::testing::WithParamInterface<builtin_case> {};

// Builds an archive of exactly the case's size, mounts it, and checks first the entry in the list
// and then the mission loaded from it.
TEST_P(BuiltinMissions, FollowTheMainArchivesSize)
{
	const builtin_case &c = GetParam();
	// The archive holds the mission files at its root, as the game's data does.
	std::vector<qtools::hog_file> files;
	if (c.mission_file) {
		qtools::mission_text m = plain_mission("From File", {"f1.rl2", "f2.rl2"});
		m.secrets = {{"fs.rl2", 1}};
		files.push_back({"q2.mn2", qtools::write_mission(m)});
	}
	if (c.companion_file)
		files.push_back({"q2.mnc", "camera_speed=9\n"});
	// Must come last: the padding is worked out from the files already collected, so that the
	// archive as a whole reaches the size.
	files.push_back(qtools::hog_padding(files, static_cast<std::size_t>(c.size), "pad.bin"));
	const std::string hog = qtools::hog_archive(files);
	// Off by one byte, the archive would count as an unknown size and the case would test
	// something else.
	ASSERT_EQ(hog.size(), static_cast<std::size_t>(c.size));
	put(c.archive, hog);
	// Mounted at the root and appended to the search path, so "q2.mn2" inside it is found as if it
	// lay at the root.
	ASSERT_TRUE(PHYSFS_mount((root + c.archive).c_str(), nullptr, 1));

	mission_list_entry *list = nullptr;
	// Gives the message of a fatal error, or an empty string if there was none. The list is
	// captured by reference, so it is set when the call returns normally.
	const std::string fatal = fatal_message_of([&] { list = build_mission_list(0); });
	EXPECT_EQ(warnings, c.warnings);
	if (c.fatal) {
		EXPECT_EQ(fatal, c.fatal);
		// The listing was cut short, so there is no list to read or free.
		return;
	}
	ASSERT_EQ(fatal, "");
	ASSERT_EQ(num_missions, 1);
	EXPECT_STREQ(list[0].filename, c.filename);
	EXPECT_STREQ(list[0].path, c.filename);
	EXPECT_STREQ(list[0].mission_name, c.title);
	EXPECT_EQ(list[0].builtin_hogsize, c.size);
	EXPECT_EQ(list[0].game_version, 2);
	EXPECT_EQ(list[0].location, ML_CURDIR);

	// Set right before the load, so the check below tells a load that read "q2.mnc" (speed 9, the
	// rest defaults) from one that left everything alone.
	scramble_settings();
	ASSERT_EQ(load_mission(list), c.loads);
	// Freed before Current_mission is read: the loaded mission must not depend on the list entry
	// it came from.
	free_mission_list(list);
	if (c.settings_kept)
		EXPECT_EQ(current_settings(), scrambled);
	else
		EXPECT_EQ(current_settings(), with([](settings &s) { s.speed = 9; }));
	if (!c.loads) {
		EXPECT_EQ(Current_mission, nullptr);
		return;
	}
	const mission &m = *Current_mission;
	EXPECT_EQ(std::vector<std::string>(m.level_names, m.level_names + m.last_level), c.levels);
	std::vector<std::pair<std::string, int>> secrets;
	// Secret levels are numbered downwards from -1, so a last_secret_level of -2 means two
	// entries.
	for (int i = 0; i < -m.last_secret_level; ++i)
		secrets.emplace_back(m.secret_level_names[i], m.secret_level_table[i]);
	EXPECT_EQ(secrets, c.secrets);
	EXPECT_EQ(m.n_secret_levels, c.secrets.size());
	EXPECT_STREQ(m.briefing_text_filename, c.briefing);
	EXPECT_STREQ(m.ending_text_filename, c.ending);
	EXPECT_STREQ(m.mission_name, c.title);
	EXPECT_EQ(m.builtin_hogsize, c.size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BuiltinMissions, ::testing::ValuesIn(builtin_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct q1_case {
	const char *name;
	int size;
	const char *title;
	// The warning expected besides the one for the missing main archive, or null for none.
	const char *warning;
	// Compared as a pair; the names between them are not checked.
	std::vector<std::string> first_last;  // the first and last level names
	int levels;
	std::vector<std::pair<std::string, int>> secrets;
	const char *briefing, *ending;
};

void PrintTo(const q1_case &c, std::ostream *os)
{
	*os << c.name;
}

class FirstGameMission : public Missions, public ::testing::WithParamInterface<q1_case> {};

// Lays an archive of the case's size at the root and lists and loads the first game's mission,
// whose title, levels and texts must follow that size.
TEST_P(FirstGameMission, FollowsItsArchivesSize)
{
	const q1_case &c = GetParam();
	builtin_from_file();
	// A marker that exists only in this archive; reading it at the end shows that the load mounted
	// it.
	std::vector<qtools::hog_file> files = {{"q1file.txt", "from the first game"}};
	files.push_back(qtools::hog_padding(files, static_cast<std::size_t>(c.size), "pad.bin"));
	// Only written, not mounted: that is left to the code under test.
	put("quelvor.hog", qtools::hog_archive(files));
	std::vector<std::string> expected_warnings = {"Warning: Unknown hogsize -1, trying q2.mn2\n"};
	if (c.warning)
		expected_warnings.push_back(c.warning);
	mission_list_entry *list = build_mission_list(0);
	EXPECT_EQ(warnings, expected_warnings);
	// The second game's built-in mission and this one.
	ASSERT_EQ(num_missions, 2);
	// Promoted in front of the second game's mission.
	EXPECT_STREQ(list[0].filename, "quelvor");
	EXPECT_STREQ(list[0].mission_name, c.title);
	EXPECT_EQ(list[0].game_version, 1);
	// The size picks the mission's contents but is not kept in the entry, unlike for the second
	// game's built-in mission.
	EXPECT_EQ(list[0].builtin_hogsize, 0);
	ASSERT_EQ(load_mission(list), 1);
	free_mission_list(list);
	const mission &m = *Current_mission;
	// Has to hold before the next line, which uses last_level - 1 as an index.
	ASSERT_EQ(m.last_level, c.levels);
	EXPECT_EQ((std::vector<std::string>{m.level_names[0], m.level_names[m.last_level - 1]}), c.first_last);
	std::vector<std::pair<std::string, int>> secrets;
	for (int i = 0; i < -m.last_secret_level; ++i)
		secrets.emplace_back(m.secret_level_names[i], m.secret_level_table[i]);
	EXPECT_EQ(secrets, c.secrets);
	EXPECT_STREQ(m.briefing_text_filename, c.briefing);
	EXPECT_STREQ(m.ending_text_filename, c.ending);
	// Its archive joined the search path.
	EXPECT_EQ(vfs_test::read_vfs("q1file.txt"), "from the first game");
}

// An unknown size gets the same title, levels and texts as the full game, with a warning on top.
INSTANTIATE_TEST_SUITE_P(
	Sizes, FirstGameMission,
	::testing::Values(q1_case{"demo", 2339773, "Quelvor Demo", nullptr, {"level01.skl", "level07.skl"}, 7, {}, "briefing.txb", "ending.txb"},
	                  q1_case{"short_demo", 3370339, "Quelvor Demo", nullptr, {"level01.skl", "level03.skl"}, 3, {}, "briefing.txb",
	                          "ending.txb"},
	                  q1_case{"edition", 4492107, "Quelvor: Vault Edition", nullptr, {"level01.rkl", "vault15.rkl"}, 15,
	                          {{"levels1.rkl", 10}}, "vaultbr.txb", "vaulten.txb"},
	                  q1_case{"full", 6856183, "Quelvor: Ostrafel", nullptr, {"level01.rkl", "level27.rkl"}, 27,
	                          {{"levels1.rkl", 10}, {"levels2.rkl", 21}, {"levels3.rkl", 24}}, "briefing.txb", "endreg.txb"},
	                  q1_case{"unknown", 5000000, "Quelvor: Ostrafel", "Warning: Unknown Q1 hogsize 5000000\n",
	                          {"level01.rkl", "level27.rkl"}, 27, {{"levels1.rkl", 10}, {"levels2.rkl", 21}, {"levels3.rkl", 24}},
	                          "briefing.txb", "endreg.txb"}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Missions, AFirstGameAddOnWithoutTheFirstGamesArchiveWarnsAndLoads)
{
	builtin_from_file();
	// The extension ".msn" marks a mission of the first game, where ".mn2" marks one of the
	// second.
	put("missions/old.msn", qtools::write_mission(plain_mission("Old", {"level01.rkl"})));
	put("missions/old.mnc", "");
	ASSERT_EQ(load("old"), 1);
	EXPECT_EQ(Current_mission->game_version, 1);
	// The first warning is the one about the main archive's size. The count is asserted because
	// the next check reads the second entry.
	ASSERT_EQ(warnings.size(), 2u);
	EXPECT_EQ(warnings[1],
	          "Warning: quelvor.hog not available, this mission may be missing some files required for briefings and exit "
	          "sequence\n");
}

} // namespace
