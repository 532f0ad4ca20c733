// The pilot file: the writer's round trip, every older version and the other byte order against
// the test writer's manifest, the integrity value, refusals, bad values, the highest levels, and
// the level start's way to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fatal.h"
#include "front/newdemo.h"
#include "front/playsave.h"
#include "game/front_hooks.h"
#include "game/gameseq.h"
#include "pilot_writer.h"
#include "data/text.h"
#include "util/args.h"
#include "util/vfs_fixture.h"

namespace {

// One message as the code under test gave it. A null title is stored as "", so has_title keeps the
// difference between a null title and an empty one.
struct shown {
	std::string title, button, text;
	bool has_title;
};
// Stands at namespace scope because the hook that fills it is a lambda without captures. SetUp
// clears it, so a test sees only its own messages.
std::vector<shown> messages;

// Each test starts as a new pilot "ace" with no mission, no demo and an empty message list. The
// files are reached through the base fixture's put, get, has and root.
class PilotFile : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		GameArg = game_args{};
		Newdemo_state = ND_STATE_NORMAL;
		Current_mission = nullptr;
		control_type_win = 0;
		messages.clear();
		Text_string[34] = const_cast<char *>("OK");
		Text_string[199] = const_cast<char *>("Pilot");
		Text_string[200] = const_cast<char *>("too old");
		Text_string[521] = const_cast<char *>("cannot write");
		// The title may be null and is tested first, since a std::string cannot be built from a
		// null pointer. Button and text go in untested, so callers must give both.
		pilot_message = [](const char *title, const char *button, const char *text) {
			messages.push_back({title ? title : "", button, text, title != nullptr});
		};
		// The callsign makes the file names, ace.plr and ace.plx, so it has to be set before the
		// first read or write.
		callsign("ace");
		// Cleared before the defaults go in, so nothing of an earlier test survives in a field or
		// behind the end of a string. differing_fields compares whole arrays and would report such
		// leftovers.
		std::memset(&PlayerCfg, 0, sizeof PlayerCfg);
		new_player_config();
	}
	void TearDown() override
	{
		// The globals are let go before the base fixture ends. Current_mission may point into the
		// fixture object itself, as in HighestLevels, and must not outlive it.
		pilot_message = nullptr;
		Current_mission = nullptr;
		Players[Player_num].callsign[0] = 0;
		vfs::TearDown();
	}
	static void callsign(const char *name)
	{
		std::snprintf(Players[Player_num].callsign, sizeof Players[Player_num].callsign, "%s", name);
	}
	// Joins the texts with a "|" after each one, so one comparison checks wording and number
	// together: a single message "a" gives "a|", none gives "".
	std::string texts() const
	{
		std::string s;
		for (const shown &m : messages)
			s += m.text + "|";
		return s;
	}
};

// Every field of the record, by name, for a comparison that says which one differs.
#define PILOT_FIELDS(X)                                                                                              \
	X(ControlType) X(PrimaryOrder) X(SecondaryOrder) X(KeySettings) X(KeySettingsQ2K) X(DifficultyLevel) X(AutoLevel) \
	X(HighestLevelCount) X(HighestLevels) X(KeyboardSensitivity) X(JoystickSensitivity) X(JoystickDeadzone)         \
	X(MouseFlightSim) X(MouseSensitivity) X(MouseFlightSimDeadzone) X(MouseFlightSimIndicator) X(CockpitMode)       \
	X(CockpitWindowView) X(MessageMacro) X(LifetimeKills) X(LifetimeKilled) X(ReticleType) X(ReticleRGBA)            \
	X(ReticleSize) X(MissileView) X(HeadlightOnPickup) X(GuidedMissileMainView) X(GuidebotName) X(GuidebotNameChosen) \
	X(HudStyle) X(EscortHotKeys) X(PersistentDebris) X(PrShot) X(NoRedundancy) X(MultiMessages) X(NoRankings)       \
	X(AutomapFreeFlight) X(NoFireAutoselect) X(AlphaEffects) X(DynLightColor)

// Gives the names of the fields that differ, each with a space behind it, and "" for equal
// records. It compares field by field, so padding between fields cannot cause a difference. A
// stored field missing from PILOT_FIELDS would go unchecked here.
std::string differing_fields(const player_config &a, const player_config &b)
{
	std::string out;
#define COMPARE(f)                                  \
	if (std::memcmp(&a.f, &b.f, sizeof a.f) != 0) \
		out += #f " ";
	PILOT_FIELDS(COMPARE)
#undef COMPARE
	return out;
}

// A pilot unlike a new one in every stored field.
void change_every_field()
{
	player_config &p = PlayerCfg;
	p.ControlType = 3;
	// Both orders must hold 0 to 9 and 255 exactly once. With a number twice or out of range the
	// reader puts the default order in place, and the round trip would fail for the wrong reason.
	const uint8_t primary[11] = {3, 1, 255, 0, 2, 4, 5, 6, 7, 8, 9};
	const uint8_t secondary[11] = {255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	std::memcpy(p.PrimaryOrder, primary, 11);
	std::memcpy(p.SecondaryOrder, secondary, 11);
	// Neighbouring controls get different values, 3, 4, 5 and so on, so a row read back one place
	// off would show.
	for (int i = 0; i < MAX_CONTROLS; ++i)
		p.KeySettings[0][i] = static_cast<uint8_t>(i + 3);
	// The fields do not share one file: the Q2K keys, sensitivities, reticle and toggles travel in
	// ace.plx, the rest in ace.plr. The round trip needs both.
	p.KeySettingsQ2K[4] = 0x2b;
	p.DifficultyLevel = 4;
	// A new pilot has 1 here, so the change is to 0. The same holds for MissileView,
	// HeadlightOnPickup, EscortHotKeys and MouseFlightSimIndicator below.
	p.AutoLevel = 0;
	// Entry 0 stays the new pilot's. The next two try the limits: "eightchr" fills the nine bytes
	// of a name with its terminator, and 255 is the highest level a byte holds.
	p.HighestLevelCount = 3;
	std::snprintf(p.HighestLevels[1].MissionName, 9, "%s", "second");
	p.HighestLevels[1].HighestLevel = 9;
	std::snprintf(p.HighestLevels[2].MissionName, 9, "%s", "eightchr");
	p.HighestLevels[2].HighestLevel = 255;
	p.KeyboardSensitivity[2] = 3;
	p.JoystickSensitivity[5] = 16;
	p.JoystickDeadzone[0] = 4;
	p.MouseFlightSim = 1;
	p.MouseSensitivity[1] = 0;
	p.MouseFlightSimDeadzone = 7;
	p.MouseFlightSimIndicator = 0;
	// The file holds one cockpit mode and the reader puts it into both entries, so two different
	// values could not come back.
	p.CockpitMode[0] = p.CockpitMode[1] = 3;
	p.CockpitWindowView[0] = 4;
	p.CockpitWindowView[1] = 1;
	// The text has 34 characters, which with the terminator makes 35, the full length of a stored
	// macro.
	std::snprintf(p.MessageMacro[2], MAX_MESSAGE_LEN, "%s", "a macro of thirty-four characters!");
	p.LifetimeKills = 99999;
	// A negative count shows that the sign survives. Both counts also go into the integrity value,
	// so the read stays silent only if writer and reader compute it alike.
	p.LifetimeKilled = -5;
	p.ReticleType = 2;
	p.ReticleRGBA[3] = 30;
	p.ReticleSize = 4;
	p.MissileView = 0;
	p.HeadlightOnPickup = 0;
	p.GuidedMissileMainView = 1;
	// Nine characters are the most a guidebot name keeps. The reader fills both names from the one
	// stored name, so they have to be equal here.
	std::snprintf(p.GuidebotName, sizeof p.GuidebotName, "%s", "NINECHARS");
	std::snprintf(p.GuidebotNameChosen, sizeof p.GuidebotNameChosen, "%s", "NINECHARS");
	p.HudStyle = 2;
	p.EscortHotKeys = 0;
	p.PersistentDebris = 1;
	p.PrShot = 1;
	p.NoRedundancy = p.MultiMessages = p.NoRankings = p.AutomapFreeFlight = p.NoFireAutoselect = 1;
	p.AlphaEffects = p.DynLightColor = 1;
}

TEST_F(PilotFile, EveryStoredFieldReadsBackAsWritten)
{
	change_every_field();
	const player_config written = PlayerCfg;
	ASSERT_EQ(write_player_file(), 0);
	EXPECT_TRUE(has("ace.plr"));
	EXPECT_TRUE(has("ace.plx"));
	// The names ending in "$" are the temporary files of the two writes; none may be left after a
	// write that worked.
	EXPECT_FALSE(has("ace.pr$"));
	EXPECT_FALSE(has("ace.pl$"));

	// Without this reset the old values would still stand in PlayerCfg, and a read that did
	// nothing would pass.
	std::memset(&PlayerCfg, 0, sizeof PlayerCfg);
	new_player_config();
	ASSERT_EQ(read_player_file(), 0) << texts();
	EXPECT_EQ(differing_fields(PlayerCfg, written), "");
	EXPECT_TRUE(messages.empty()) << texts();
}

// Only GuidebotName is changed, and GuidebotNameChosen stays "GUIDE-BOT". The chosen name is the
// one written, so the read brings it back into both fields and the cheat's name is lost.
TEST_F(PilotFile, TheCheatNameIsGoneAtTheNextRead)
{
	std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "CHEATER");
	ASSERT_EQ(write_player_file(), 0);
	ASSERT_EQ(read_player_file(), 0);
	EXPECT_STREQ(PlayerCfg.GuidebotName, "GUIDE-BOT");
	EXPECT_STREQ(PlayerCfg.GuidebotNameChosen, "GUIDE-BOT");
}

TEST_F(PilotFile, TheLayoutIsTheTestWritersByteForByte)
{
	// Builds by hand what a new pilot's file should hold. Keys and weapon orders are copied from
	// PlayerCfg, so for these the test proves their place in the file and not their values.
	qtools::pilot_values v;
	v.difficulty = 1;
	v.auto_level = 1;
	v.missile_view = 1;
	v.headlight = 1;
	// A new pilot has one entry in the list of highest levels: no mission name, level 1.
	v.highest = {{"", 1}};
	v.macros = {"Why can't we all just get along?", "Hey, I got a present for ya", "I got a hankerin' for a spankerin'",
	            "This one's headed for Uranus"};
	for (int row = 0; row < 3; ++row)
		std::memcpy(v.keys[row].data(), PlayerCfg.KeySettings[row], 60);
	std::memcpy(v.primary.data(), PlayerCfg.PrimaryOrder, 11);
	std::memcpy(v.secondary.data(), PlayerCfg.SecondaryOrder, 11);
	v.guidebot = "GUIDE-BOT";
	ASSERT_EQ(write_player_file(), 0);
	// The game writes version 24, so that is the layout asked of the test writer. The whole
	// contents are compared, and a single extra or missing byte fails.
	EXPECT_EQ(get("ace.plr"), qtools::write_pilot_file(v, 24).bytes);
}

// One file layout to read: the version number, and whether its numbers stand in the other byte
// order.
struct version_case {
	int version;
	bool swapped;
};

class PilotFileVersion : public PilotFile, public ::testing::WithParamInterface<version_case> {};

// Each version has the fields its layout holds and a new pilot's for the rest.
TEST_P(PilotFileVersion, ReadsTheManifestWithDefaultsForWhatItLacks)
{
	const auto [version, swapped] = GetParam();
	const qtools::pilot_values v = qtools::sample_pilot();
	const qtools::pilot_file f = qtools::write_pilot_file(v, version);
	// The swap takes the file object and not just its bytes, while the plain case stores the bytes
	// as they are.
	put("ace.plr", swapped ? qtools::swap_pilot_file(f) : f.bytes);
	// Tells which optional fields this version holds. The expectations below choose by it between
	// the sample's value and a new pilot's.
	const qtools::pilot_version_traits t = qtools::pilot_version(version);

	ASSERT_EQ(read_player_file(), 0) << texts();
	EXPECT_TRUE(messages.empty()) << texts();
	const player_config &p = PlayerCfg;
	EXPECT_EQ(p.DifficultyLevel, v.difficulty);
	EXPECT_EQ(p.AutoLevel, v.auto_level);
	EXPECT_EQ(p.CockpitMode[0], v.cockpit);
	EXPECT_EQ(p.CockpitMode[1], v.cockpit);
	EXPECT_EQ(p.MissileView, v.missile_view);
	EXPECT_EQ(p.HeadlightOnPickup, v.headlight);
	EXPECT_EQ(p.GuidedMissileMainView, v.guided_main_view);
	// Must hold before the loop, which would otherwise compare entries the reader never filled.
	ASSERT_EQ(p.HighestLevelCount, static_cast<int>(v.highest.size()));
	for (std::size_t i = 0; i < v.highest.size(); ++i) {
		EXPECT_EQ(p.HighestLevels[i].MissionName, v.highest[i].first);
		EXPECT_EQ(p.HighestLevels[i].HighestLevel, v.highest[i].second);
	}
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(p.MessageMacro[i], v.macros[i]);
	for (int row = 0; row < 3; ++row)
		EXPECT_EQ(0, std::memcmp(p.KeySettings[row], v.keys[row].data(), 60)) << "row " << row;
	EXPECT_EQ(p.ControlType, v.control_type);
	// This second control type is a global outside PlayerCfg. SetUp set it to 0, so 0 after the
	// read of an older version shows that nothing was taken for it.
	EXPECT_EQ(control_type_win, t.second_control_type ? v.second_control_type : 0);
	EXPECT_EQ(0, std::memcmp(p.PrimaryOrder, v.primary.data(), 11));
	EXPECT_EQ(0, std::memcmp(p.SecondaryOrder, v.secondary.data(), 11));
	EXPECT_EQ(p.CockpitWindowView[0], v.view_left);
	EXPECT_EQ(p.CockpitWindowView[1], v.view_right);
	EXPECT_EQ(p.LifetimeKills, t.lifetime_counts ? v.kills : 0);
	EXPECT_EQ(p.LifetimeKilled, t.lifetime_counts ? v.killed : 0);
	EXPECT_EQ(p.GuidebotName, t.guidebot_name ? v.guidebot : "GUIDE-BOT");
	EXPECT_EQ(p.GuidebotNameChosen, t.guidebot_name ? v.guidebot : "GUIDE-BOT");
}

// Ten versions, 17 to 26, in two byte orders make 20 cases.
std::vector<version_case> every_version()
{
	std::vector<version_case> out;
	for (int v = 17; v <= 26; ++v)
		for (bool s : {false, true})
			out.push_back({v, s});
	return out;
}

INSTANTIATE_TEST_SUITE_P(Versions, PilotFileVersion, ::testing::ValuesIn(every_version()),
                         [](const auto &info) {
	                         // Gives names like "v17" and "v17_swapped". GoogleTest accepts only
	                         // letters, digits and underscores in them.
	                         return "v" + std::to_string(info.param.version) + (info.param.swapped ? "_swapped" : "");
                         });

TEST_F(PilotFile, AChangedLifetimeCountIsCaughtZeroedAndWrittenAtOnce)
{
	qtools::pilot_values v = qtools::sample_pilot();
	// Raises the count but keeps the integrity value computed from the count 1000 lower. With
	// own_integrity set, the test writer stores the given value instead of a matching one.
	v.kills += 1000;  // the integrity value is still the one of the old count
	v.own_integrity = true;
	v.integrity = qtools::pilot_lifetime_checksum(v.kills - 1000, v.killed);
	put("ace.plr", qtools::write_pilot_file(v, 24).bytes);

	// A mismatch is no failed read: the result is still 0, both counts drop to 0 and one message
	// is shown.
	ASSERT_EQ(read_player_file(), 0);
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_FALSE(messages[0].has_title);
	EXPECT_EQ(messages[0].button, "Shame on me");
	EXPECT_EQ(messages[0].text, "Trying to cheat eh?");
	EXPECT_EQ(PlayerCfg.LifetimeKills, 0);
	EXPECT_EQ(PlayerCfg.LifetimeKilled, 0);
	// The test stored only ace.plr, so an ace.plx can only come from a write made during the read.
	EXPECT_TRUE(has("ace.plx"));

	// Rewritten with the counts at 0 and their value: the next read is clean.
	messages.clear();
	ASSERT_EQ(read_player_file(), 0);
	EXPECT_TRUE(messages.empty()) << texts();
	// The rewrite must change the counts alone; a difficulty gone back to its default would mean
	// the pilot was replaced.
	EXPECT_EQ(PlayerCfg.DifficultyLevel, v.difficulty);
}

TEST_F(PilotFile, AFileCutBeforeItsIntegrityValueProvesNoCounts)
{
	std::string bytes = qtools::write_pilot_file(qtools::sample_pilot(), 23).bytes;
	// Takes 5 + 1 + 2 = 8 bytes off the end: the name ROVER, its terminator and two bytes before
	// it, which reaches into the integrity value. Counts without their proof are treated like
	// changed ones.
	bytes.resize(bytes.size() - std::string("ROVER").size() - 1 - 2);
	put("ace.plr", bytes);
	ASSERT_EQ(read_player_file(), 0);
	EXPECT_EQ(PlayerCfg.LifetimeKills, 0);
	EXPECT_EQ(texts(), "Trying to cheat eh?|");
}

// A damaged file and the way its read must end. One of message and fatal is empty, and the test
// picks its checks by that.
struct refusal_case {
	const char *name;
	std::string bytes;
	std::string message;  // the text shown; "" for a fatal end
	// Empty when the read should show a message and return -1.
	std::string fatal;
};

// GoogleTest finds this by its name and prints the case's name with it, instead of the raw bytes
// of a pilot file.
void PrintTo(const refusal_case &c, std::ostream *os)
{
	*os << c.name;
}

std::string sample_bytes(int version = 24)
{
	return qtools::write_pilot_file(qtools::sample_pilot(), version).bytes;
}

// Changes only the count in the head and leaves the list as it is. A count of 5001 is one above
// what the record can hold, so it must be refused before any entry is stored.
std::string with_count(int count)
{
	qtools::pilot_values v = qtools::sample_pilot();
	v.count_override = static_cast<int16_t>(count);
	return qtools::write_pilot_file(v, 24).bytes;
}

// A cut file says what it is, not the last error of some other file.
const std::string SHORT_PILOT = "Error reading PLR file\n\nThe file is damaged or short.";

class PilotFileRefusal : public PilotFile, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(PilotFileRefusal, IsReportedAndReadsNoFurther)
{
	const refusal_case &c = GetParam();
	put("ace.plr", c.bytes);
	// Stays 0 if the read ends in a fatal error, since the assignment inside the lambda is then
	// not reached. It is therefore checked only for the other cases.
	int result = 0;
	const std::string fatal = fatal_message_of([&] { result = read_player_file(); });
	EXPECT_EQ(fatal, c.fatal);
	if (c.fatal.empty()) {
		EXPECT_EQ(result, -1);
		ASSERT_EQ(messages.size(), 1u) << texts();
		// Compares only the beginning, so a message may go on after the expected text.
		EXPECT_EQ(messages[0].text.substr(0, c.message.size()), c.message);
	}
}

// The wrong magic is the right one, RLPQ, backwards. Version 16 is written as the bytes 10 00 at
// offset 4, with an explicit length because the string contains a zero. The cuts keep 21 + 30 + 50
// = 101, then 501, then 676 bytes. Two ways of ending show: a cut within the macros or key rows
// gives a message, one within a single number or byte ends in the fatal error of the low-level
// reader.
INSTANTIATE_TEST_SUITE_P(
	Files, PilotFileRefusal,
	::testing::Values(refusal_case{"wrong_magic", "QPLR" + sample_bytes().substr(4), "Invalid player file", ""},
	                  refusal_case{"empty", "", "Invalid player file", ""},
	                  refusal_case{"version_16", sample_bytes(17).replace(4, 2, std::string("\x10\x00", 2)), "too old", ""},
	                  refusal_case{"count_above_5000", with_count(5001), "Invalid player file", ""},
	                  refusal_case{"count_negative", with_count(-1), "Invalid player file", ""},
	                  refusal_case{"cut_in_the_macros", sample_bytes().substr(0, 21 + 30 + 50), SHORT_PILOT, ""},
	                  refusal_case{"cut_in_the_mouse_row", sample_bytes().substr(0, 21 + 30 + 140 + 120 + 180 + 10),
	                               SHORT_PILOT, ""},
	                  refusal_case{"cut_in_the_version", "RLPQ\x18", "", "Error: Error reading short in PHYSFSX_readShort()"},
	                  refusal_case{"cut_in_the_orders", sample_bytes().substr(0, 21 + 30 + 641 - 21 + 5), "",
	                               "Error: Error reading byte in PHYSFSX_readByte()"}),
	[](const auto &info) { return std::string(info.param.name); });

// A missing file has its own result, 2, apart from the -1 of a refused file, so a caller can take
// it as no error. The record in memory stays as it was.
TEST_F(PilotFile, AMissingFileChangesNothingAndSaysNothing)
{
	PlayerCfg.DifficultyLevel = 4;
	EXPECT_EQ(read_player_file(), 2);
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 4);
	EXPECT_TRUE(messages.empty());
	// Such a name would lead out of the pilots' folder, so it counts as a missing file and not as
	// an error.
	callsign("../up");
	EXPECT_EQ(read_player_file(), 2) << "a callsign that is no plain name names no file";
}

// edit spoils one value of the sample and check looks at the field after the read. Both are plain
// function pointers, so the lambdas given for them cannot capture.
struct bad_value_case {
	const char *name;
	void (*edit)(qtools::pilot_values &);
	void (*check)(const player_config &);
};

class PilotFileBadValue : public PilotFile, public ::testing::WithParamInterface<bad_value_case> {};

TEST_P(PilotFileBadValue, TakesItsDefault)
{
	qtools::pilot_values v = qtools::sample_pilot();
	GetParam().edit(v);
	put("ace.plr", qtools::write_pilot_file(v, 24).bytes);
	ASSERT_EQ(read_player_file(), 0);
	GetParam().check(PlayerCfg);
	// No edit touches the control type, so the sample's 3 must arrive whatever else was replaced.
	EXPECT_EQ(PlayerCfg.ControlType, 3) << "the rest of the file is read";
}

// The order the reader falls back to: the weapons from 9 down to 0, then 255.
const uint8_t default_primary[11] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};

// One bad number costs only its own field: a right window view of 5 becomes 0 while the left keeps
// its 2. A weapon order is replaced as a whole, because one wrong entry means that another is
// missing. The cockpit byte 0xff reads as -1 and is caught below the range as 5 is above it. Nine
// letters without a terminator fill the name field, and the last gives way to the terminator,
// leaving eight.
INSTANTIATE_TEST_SUITE_P(
	Values, PilotFileBadValue,
	::testing::Values(
		bad_value_case{"cockpit_mode", [](auto &v) { v.cockpit = 5; },
	                   [](const player_config &p) { EXPECT_EQ(p.CockpitMode[0], 0); EXPECT_EQ(p.CockpitMode[1], 0); }},
		bad_value_case{"negative_cockpit_mode", [](auto &v) { v.cockpit = 0xff; },
	                   [](const player_config &p) { EXPECT_EQ(p.CockpitMode[0], 0); }},
		bad_value_case{"window_view", [](auto &v) { v.view_right = 5; },
	                   [](const player_config &p) { EXPECT_EQ(p.CockpitWindowView[1], 0); EXPECT_EQ(p.CockpitWindowView[0], 2); }},
		bad_value_case{"difficulty", [](auto &v) { v.difficulty = 5; },
	                   [](const player_config &p) { EXPECT_EQ(p.DifficultyLevel, 1); }},
		bad_value_case{"weapon_twice", [](auto &v) { v.primary[0] = 1; },
	                   [](const player_config &p) { EXPECT_EQ(0, std::memcmp(p.PrimaryOrder, default_primary, 11)); }},
		bad_value_case{"weapon_out_of_range", [](auto &v) { v.secondary[3] = 10; },
	                   [](const player_config &p) { EXPECT_EQ(p.SecondaryOrder[0], 9); }},
		bad_value_case{"long_guidebot_name", [](auto &v) { v.guidebot = "A-NAME-OF-MANY-CHARACTERS"; },
	                   [](const player_config &p) { EXPECT_STREQ(p.GuidebotName, "A-NAME-OF"); }},
		bad_value_case{"unterminated_mission_name",
	                   [](auto &v) { v.highest = {{std::string(9, 'm'), 4}}; },
	                   [](const player_config &p) { EXPECT_STREQ(p.HighestLevels[0].MissionName, "mmmmmmmm"); }}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(PilotFile, AFailedWriteKeepsTheOldFile)
{
	ASSERT_EQ(write_player_file(), 0);
	const std::string old = get("ace.plr");
	PlayerCfg.DifficultyLevel = 4;
	// Nothing can be written where a directory stands: neither the temporary file ...
	std::filesystem::create_directory(root + "ace.pr$");
	EXPECT_EQ(write_player_file(), -1);
	// The old file must be unchanged to the byte, which is why the new contents go to a temporary
	// file first.
	EXPECT_EQ(get("ace.plr"), old);
	std::filesystem::remove(root + "ace.pr$");
	// ... nor over a pilot file that is a directory: reported, and the temporary file goes.
	std::filesystem::remove(root + "ace.plr");
	// The directory gets something in it so that it cannot simply be removed to make room, as an
	// empty one could.
	std::filesystem::create_directories(root + "ace.plr/x");
	EXPECT_EQ(write_player_file(), -1);
	EXPECT_EQ(texts().substr(0, 12), "cannot write");
	EXPECT_FALSE(has("ace.pr$"));
}

// Leftovers are found by the current pilot's name, not by their ending: the two of ace go, and the
// one of bob stays because it may belong to somebody else's write.
TEST_F(PilotFile, TemporaryFilesLeftByAKilledWriteGoAtTheNextWrite)
{
	put("ace.pr$", "half");
	put("ace.pl$", "half");
	put("bob.pr$", "another pilot's");
	ASSERT_EQ(write_player_file(), 0);
	EXPECT_FALSE(has("ace.pr$"));
	EXPECT_FALSE(has("ace.pl$"));
	EXPECT_TRUE(has("bob.pr$"));
	EXPECT_TRUE(has("ace.plr"));
}

// During playback the write is refused before any file is touched, so neither of the two files
// appears.
TEST_F(PilotFile, NothingIsWrittenWhileADemoPlaysBack)
{
	Newdemo_state = ND_STATE_PLAYBACK;
	EXPECT_EQ(write_player_file(), -1);
	EXPECT_FALSE(has("ace.plr"));
	EXPECT_FALSE(has("ace.plx"));
	// The state is global, and tests outside this fixture do not reset it.
	Newdemo_state = ND_STATE_NORMAL;
}

TEST_F(PilotFile, PlayersFolderHoldsThePilotWithTheOption)
{
	// The folder is not made here, so the write has to create it where it is missing.
	GameArg.SysPlayersDir = 1;
	callsign("longname");
	ASSERT_EQ(write_player_file(), 0);
	EXPECT_TRUE(has("Players/longname.plr"));
	EXPECT_TRUE(has("Players/longname.plx"));
	EXPECT_EQ(read_player_file(), 0);
}

// Adds a current mission to the pilot, by default "exile". The mission's file name is what the
// list of highest levels is searched for.
class HighestLevels : public PilotFile {
protected:
	void SetUp() override
	{
		PilotFile::SetUp();
		m_ = mission{};
		// The mission keeps a pointer to the buffer and no copy, so use() renames the current
		// mission by writing into name_.
		m_.filename = name_;
		Current_mission = &m_;
	}
	void use(const char *name) { std::snprintf(name_, sizeof name_, "%s", name); }
	mission m_{};
	char name_[16] = "exile";
};

TEST_F(HighestLevels, TheMissionsEntryIsFoundWithoutCaseOrAddedAtTheEnd)
{
	PlayerCfg.HighestLevelCount = 2;
	std::snprintf(PlayerCfg.HighestLevels[1].MissionName, 9, "%s", "EXILE");
	PlayerCfg.HighestLevels[1].HighestLevel = 5;
	// "EXILE" in the list matches the mission "exile", so entry 1 is returned and the count stays
	// 2. The unknown mission below gets index 2, the old count, and starts at level 0.
	EXPECT_EQ(find_hli_entry(), 1);
	EXPECT_EQ(PlayerCfg.HighestLevelCount, 2);
	use("other");
	EXPECT_EQ(find_hli_entry(), 2);
	EXPECT_EQ(PlayerCfg.HighestLevelCount, 3);
	EXPECT_STREQ(PlayerCfg.HighestLevels[2].MissionName, "other");
	EXPECT_EQ(PlayerCfg.HighestLevels[2].HighestLevel, 0);
}

// With 5000 entries there is no room for another mission. The last one is given up: "m4999"
// becomes "exile" with level 6, the count stays 5000 and the entry before it is untouched.
TEST_F(HighestLevels, The5001stMissionReusesEntry4999)
{
	PlayerCfg.HighestLevelCount = MAX_MISSIONS;
	for (int i = 0; i < MAX_MISSIONS; ++i) {
		std::snprintf(PlayerCfg.HighestLevels[i].MissionName, 9, "m%d", i);
		PlayerCfg.HighestLevels[i].HighestLevel = 3;
	}
	ASSERT_EQ(write_player_file(), 0);
	EXPECT_EQ(set_highest_level(6), 0);
	ASSERT_EQ(read_player_file(), 0);
	EXPECT_EQ(PlayerCfg.HighestLevelCount, MAX_MISSIONS);
	EXPECT_STREQ(PlayerCfg.HighestLevels[4999].MissionName, "exile");
	EXPECT_EQ(PlayerCfg.HighestLevels[4999].HighestLevel, 6);
	EXPECT_STREQ(PlayerCfg.HighestLevels[4998].MissionName, "m4998");
}

TEST_F(HighestLevels, OnlyAHigherLevelRaisesTheEntryAndTheFileIsWrittenEitherWay)
{
	EXPECT_FALSE(has("ace.plr"));
	EXPECT_EQ(set_highest_level(4), 0) << "a pilot without a file gets one";
	EXPECT_EQ(get_highest_level(), 4);
	// Removed so that its return proves a write, although level 2 is below the stored 4 and
	// changes nothing in the record.
	std::filesystem::remove(root + "ace.plx");
	EXPECT_EQ(set_highest_level(2), 0);
	EXPECT_TRUE(has("ace.plx"));
	// Cut to a byte, -1 would be 255 and would beat every level. It has to count as lower than 4.
	EXPECT_EQ(set_highest_level(-1), 0);
	EXPECT_EQ(get_highest_level(), 4);
	// Levels are stored in one byte, so 300 is held at 255 and does not wrap round to 44.
	EXPECT_EQ(set_highest_level(300), 0);
	EXPECT_EQ(get_highest_level(), 255);
}

// Start-up hands the game flow the pilot file: a level started outside a network game raises
// the highest level, one started in it reads the file again.
TEST_F(HighestLevels, StartUpGivesTheLevelStartThePilotFile)
{
	// Checked before the calls, since an unset hook could not be called.
	ASSERT_TRUE(front_hooks.set_highest_level);
	ASSERT_TRUE(front_hooks.read_player_file);
	EXPECT_EQ(front_hooks.set_highest_level(3), 0);
	EXPECT_EQ(get_highest_level(), 3);
	// Changed in memory only. The file was written by the hook above with difficulty 1, so getting
	// 1 back shows that the second hook really read it.
	PlayerCfg.DifficultyLevel = 4;
	EXPECT_EQ(front_hooks.read_player_file(), 0);
	EXPECT_EQ(PlayerCfg.DifficultyLevel, 1) << "the file's, a new pilot's";
}

} // namespace
