// The pilot options file and the netgame profile: the writer's exact lines, the reader's
// quirks, ranges and bounds, and the profile's round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "front/netgame_profile.h"
#include "front/pilot_options.h"
#include "front/playsave.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "net/multi.h"
#include "util/args.h"
#include "util/vfs_fixture.h"

namespace {

// Starts from a new pilot's settings, so a value the reader leaves alone shows its default. The
// options calls are given their file name, while the netgame profile derives ace.ngp from the
// callsign set here.
class PilotOptions : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		GameArg = game_args{};
		std::snprintf(Players[Player_num].callsign, sizeof Players[Player_num].callsign, "%s", "ace");
		new_player_config();
	}
	void TearDown() override
	{
		Players[Player_num].callsign[0] = 0;
		vfs::TearDown();
	}
};

// The part of the file up to the weapon keys as a new pilot has it. It stops after that heading
// because the test sets its own key values below.
const char new_pilot_options[] =
	"[Q2K OPTIONS]\n"
	"[keyboard]\nsensitivity0=16\nsensitivity1=16\nsensitivity2=16\nsensitivity3=16\nsensitivity4=16\n[end]\n"
	"[joystick]\nsensitivity0=8\nsensitivity1=8\nsensitivity2=8\nsensitivity3=8\nsensitivity4=8\nsensitivity5=8\n"
	"deadzone0=0\ndeadzone1=0\ndeadzone2=0\ndeadzone3=0\ndeadzone4=0\ndeadzone5=0\n[end]\n"
	"[mouse]\nflightsim=0\nsensitivity0=8\nsensitivity1=8\nsensitivity2=8\nsensitivity3=8\nsensitivity4=8\n"
	"sensitivity5=8\nfsdead=0\nfsindi=1\n[end]\n"
	"[weapon keys v2]\n";

TEST_F(PilotOptions, TheWriterPutsEveryLineInItsOrder)
{
	// Fills the first and the last weapon, entries 0 to 2 and 27 to 29, with values of one and two
	// hex digits and with 0.
	PlayerCfg.KeySettingsQ2K[0] = 0x2;
	PlayerCfg.KeySettingsQ2K[1] = 0xff;
	PlayerCfg.KeySettingsQ2K[2] = 0x0;
	PlayerCfg.KeySettingsQ2K[27] = 0xb;
	PlayerCfg.KeySettingsQ2K[28] = 0xab;
	PlayerCfg.KeySettingsQ2K[29] = 0x1;
	PlayerCfg.ReticleRGBA[0] = 10;
	PlayerCfg.HudStyle = 2;
	// The writer reports success with 1, the reader with 0.
	ASSERT_EQ(write_player_q2k("ace.plx"), 1);
	EXPECT_FALSE(has("ace.pl$"));
	const std::string text = get("ace.plx");
	// Has to hold before the rest is cut off by length, or the comparison after it would start at
	// the wrong place.
	ASSERT_EQ(text.substr(0, std::strlen(new_pilot_options)), new_pilot_options);
	const std::string rest = text.substr(std::strlen(new_pilot_options));
	std::string weapons = "1=0x2,0xff,0x0\n";
	for (int w = 2; w <= 9; ++w) {
		char line[40];
		// Weapon w has three bytes from 3 * (w - 1) on: weapon 2 starts at 3, weapon 9 at 24.
		// Weapon 10 starts at 27 and is written last under the key 0.
		const uint8_t *b = PlayerCfg.KeySettingsQ2K + 3 * (w - 1);
		std::snprintf(line, sizeof line, "%d=0x%x,0x%x,0x%x\n", w, b[0], b[1], b[2]);
		weapons += line;
	}
	weapons += "0=0xb,0xab,0x1\n[end]\n";
	// The colour is 10,32,0,0 because only the first number was changed; 32 is a new pilot's
	// second. The single [end] at the bottom closes the file itself, after the one that closes the
	// last section.
	EXPECT_EQ(rest, weapons +
	                    "[cockpit]\nhud=2\nrettype=0\nretrgba=10,32,0,0\nretsize=0\n[end]\n"
	                    "[toggles]\nescorthotkeys=1\npersistentdebris=0\nprshot=0\nnoredundancy=0\nmultimessages=0\n"
	                    "norankings=0\nautomapfreeflight=0\nnofireautoselect=0\n[end]\n"
	                    "[graphics]\nalphaeffects=0\ndynlightcolor=0\n[end]\n"
	                    "[plx version]\nplx version=0.0.3\n[end]\n"
	                    "[end]\n");
}

TEST_F(PilotOptions, WhatTheWriterWritesReadsBack)
{
	PlayerCfg.KeyboardSensitivity[4] = 2;
	PlayerCfg.JoystickDeadzone[5] = 9;
	PlayerCfg.MouseFlightSim = 1;
	PlayerCfg.MouseFlightSimDeadzone = 16;
	PlayerCfg.MouseFlightSimIndicator = 0;
	PlayerCfg.KeySettingsQ2K[13] = 0x7f;
	// Some values here are the highest accepted, 8 for the reticle type and 32 for a colour, so a
	// bound one too low in the reader would show.
	PlayerCfg.ReticleType = 8;
	PlayerCfg.ReticleRGBA[3] = 32;
	PlayerCfg.ReticleSize = 3;
	PlayerCfg.NoFireAutoselect = 1;
	PlayerCfg.DynLightColor = 1;
	const player_config written = PlayerCfg;
	ASSERT_EQ(write_player_q2k("ace.plx"), 1);
	// Puts the defaults back, so the values checked below can come only from the file.
	new_player_config();
	ASSERT_EQ(read_player_q2k("ace.plx"), 0);
	EXPECT_EQ(PlayerCfg.KeyboardSensitivity[4], 2);
	EXPECT_EQ(PlayerCfg.JoystickDeadzone[5], 9);
	EXPECT_EQ(PlayerCfg.MouseFlightSim, 1);
	EXPECT_EQ(PlayerCfg.MouseFlightSimDeadzone, 16);
	EXPECT_EQ(PlayerCfg.MouseFlightSimIndicator, 0);
	EXPECT_EQ(0, std::memcmp(PlayerCfg.KeySettingsQ2K, written.KeySettingsQ2K, sizeof written.KeySettingsQ2K));
	EXPECT_EQ(PlayerCfg.ReticleType, 8);
	EXPECT_EQ(PlayerCfg.ReticleRGBA[3], 32);
	EXPECT_EQ(PlayerCfg.ReticleSize, 3);
	EXPECT_EQ(PlayerCfg.NoFireAutoselect, 1);
	EXPECT_EQ(PlayerCfg.DynLightColor, 1);
}

// The new text must start the file, so the old contents are replaced and not added to. A file
// without a single line is refused like a missing one, with a result other than 0.
TEST_F(PilotOptions, TheOldFileIsReplacedWholeAndAMissingOrEmptyFileIsRefused)
{
	put("ace.plx", "old");
	ASSERT_EQ(write_player_q2k("ace.plx"), 1);
	EXPECT_EQ(get("ace.plx").substr(0, 13), "[Q2K OPTIONS]");
	EXPECT_NE(read_player_q2k("missing.plx"), 0);
	put("empty.plx", "");
	EXPECT_NE(read_player_q2k("empty.plx"), 0);
}

// An options file and a check of what a new pilot becomes after reading it. The check is a
// std::function because keyboard() returns a lambda that captures, which a function pointer could
// not hold.
struct quirk_case {
	const char *name;
	std::string file;
	std::function<void(const player_config &)> check;
};

// Makes GoogleTest print the case's name in place of its members.
void PrintTo(const quirk_case &c, std::ostream *os)
{
	*os << c.name;
}

class PilotOptionsQuirk : public PilotOptions, public ::testing::WithParamInterface<quirk_case> {};

TEST_P(PilotOptionsQuirk, ReadsAsTheGameAlwaysHas)
{
	put("ace.plx", GetParam().file);
	// Odd contents are not an error: the read succeeds in every case, and what was not understood
	// leaves its default.
	ASSERT_EQ(read_player_q2k("ace.plx"), 0);
	GetParam().check(PlayerCfg);
}

// Builds a check of the five keyboard sensitivities. The wanted values are copied into the lambda,
// since it runs long after this call. 16 is the default, so {1, 16, 16, 16, 5} means that only
// entries 0 and 4 were read.
auto keyboard(std::vector<int> want)
{
	return [want](const player_config &p) {
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(p.KeyboardSensitivity[i], want[i]) << "axis " << i;
	};
}

// After 49 x the setting begins a new piece and counts. After 48 its "s" still belongs to the
// first piece, and "ensitivity2" is no key. An end is found by the letters "end" anywhere:
// "spending" closes the section, so sensitivity1 is lost, and "[weekend]" stops the whole read.
// Keys of an unknown section are skipped up to its end, so the sensitivity0 there has no effect.
// In the last case the word stops at the colon, and the section is [toggles].
INSTANTIATE_TEST_SUITE_P(
	Files, PilotOptionsQuirk,
	::testing::Values(
		quirk_case{"line_feeds", "[Q2K OPTIONS]\n[keyboard]\nsensitivity0=1\nsensitivity4=5\n[end]\n[end]\n",
	               keyboard({1, 16, 16, 16, 5})},
		quirk_case{"windows_line_ends", "[Q2K OPTIONS]\r\n[keyboard]\r\nsensitivity0=1\r\nsensitivity4=5\r\n[end]\r\n[end]\r\n",
	               keyboard({1, 16, 16, 16, 5})},
		quirk_case{"lone_carriage_returns", "[Q2K OPTIONS]\r[keyboard]\rsensitivity0=1\rsensitivity4=5\r[end]\r",
	               keyboard({1, 16, 16, 16, 5})},
		// 49 characters make a line; what follows is the next one.
		quirk_case{"long_line_split_at_49", "[keyboard]\n" + std::string(49, 'x') + "sensitivity2=5\n[end]\n",
	               keyboard({16, 16, 5, 16, 16})},
		quirk_case{"long_line_split_at_49_not_48", "[keyboard]\n" + std::string(48, 'x') + "sensitivity2=5\n[end]\n",
	               keyboard({16, 16, 16, 16, 16})},
		quirk_case{"key_containing_end_ends_the_section", "[keyboard]\nsensitivity0=1\nspending=1\nsensitivity1=2\n[end]\n",
	               keyboard({1, 16, 16, 16, 16})},
		quirk_case{"top_level_end_word_stops_reading", "[weekend]\n[keyboard]\nsensitivity0=1\n[end]\n",
	               keyboard({16, 16, 16, 16, 16})},
		quirk_case{"case_of_keys_and_sections", "[KeyBoard]\nSensitivity0=7\n[END]\n", keyboard({7, 16, 16, 16, 16})},
		quirk_case{"unknown_section_skipped_whole", "[colours]\nsensitivity0=3\n[end]\n[keyboard]\nsensitivity1=4\n[end]\n",
	               keyboard({16, 4, 16, 16, 16})},
		quirk_case{"value_out_of_range_keeps_the_default",
	               "[keyboard]\nsensitivity0=17\nsensitivity1=-1\nsensitivity2=99999999999999\n[end]\n[cockpit]\nhud=3\n"
	               "rettype=9\nretsize=5\nretrgba=33,-1,4\n[end]\n[toggles]\nprshot=2\n[end]\n",
	               [](const player_config &p) {
		               // 17 is one above the range, -1 below it, and the third number is too large
		               // for an int. None is pulled to the nearest bound; the default stays.
		               keyboard({16, 16, 16, 16, 16})(p);
		               EXPECT_EQ(p.HudStyle, 0);
		               EXPECT_EQ(p.ReticleType, 0);
		               EXPECT_EQ(p.ReticleSize, 0);
		               // The colour numbers are judged one by one: 33 and -1 are refused and leave
		               // 0 and 32, while the 4 after them is taken.
		               EXPECT_EQ(p.ReticleRGBA[0], 0);
		               EXPECT_EQ(p.ReticleRGBA[1], 32);
		               EXPECT_EQ(p.ReticleRGBA[2], 4);
		               EXPECT_EQ(p.PrShot, 0);
	               }},
		quirk_case{"colour_numbers_in_three_bases", "[cockpit]\nretrgba=0x10,010,3\n[end]\n",
	               [](const player_config &p) {
		               // The prefix decides the base: 0x10 is 16, 010 is octal and gives 8, and 3
		               // is decimal.
		               EXPECT_EQ(p.ReticleRGBA[0], 16);
		               EXPECT_EQ(p.ReticleRGBA[1], 8);
		               EXPECT_EQ(p.ReticleRGBA[2], 3);
		               EXPECT_EQ(p.ReticleRGBA[3], 0) << "a missing number leaves its entry";
	               }},
		quirk_case{"old_weapon_keys_skipped", "[weapon keys]\n1=0x5,0x6,0x7\n[end]\n",
	               [](const player_config &p) {
		               // Keys under the heading without "v2" are of the older form and must not
		               // reach the bindings, so the defaults stand unchanged.
		               EXPECT_EQ(0, std::memcmp(p.KeySettingsQ2K, DefaultKeySettingsQ2K, NUM_Q2K_CONTROLS));
	               }},
		quirk_case{"weapon_keys_v2", "[weapon keys v2]\n1=0x5,0x6,0x7\n0=0x10,0x11\n11=0x1,0x1,0x1\n-3=0x1,0x1,0x1\n[end]\n",
	               [](const player_config &p) {
		               // The numbers behind weapon 1 go to entries 0 to 2, the same places the
		               // writer takes them from.
		               EXPECT_EQ(p.KeySettingsQ2K[0], 5);
		               EXPECT_EQ(p.KeySettingsQ2K[1], 6);
		               EXPECT_EQ(p.KeySettingsQ2K[2], 7);
		               // The key 0 stands for weapon 10, whose bytes begin at 3 * 9 = 27.
		               EXPECT_EQ(p.KeySettingsQ2K[27], 0x10);
		               EXPECT_EQ(p.KeySettingsQ2K[28], 0x11);
		               // This differs from the colours, where a missing number leaves the old one.
		               EXPECT_EQ(p.KeySettingsQ2K[29], 0) << "a missing value is 0";
		               // By the same formula weapon 11 would start at 30 and weapon -3 at -12,
		               // both outside the ten weapons, so they have to be refused before the index
		               // is used. The 24 bytes compared are those of weapons 2 to 9.
		               EXPECT_EQ(0, std::memcmp(p.KeySettingsQ2K + 3, DefaultKeySettingsQ2K + 3, 24))
			               << "weapon numbers outside 1 to 10 go nowhere";
	               }},
		quirk_case{"version_0_56_0_loses_two_mouse_bindings", "[plx version]\nplx version=0.56.0\n[end]\n",
	               [](const player_config &p) {
		               // This version in the file makes the reader unbind entries 28 and 29 of the
		               // mouse row. Entry 27 is checked to show that the change starts no earlier.
		               EXPECT_EQ(p.KeySettings[2][28], KC_UNBOUND);
		               EXPECT_EQ(p.KeySettings[2][29], KC_UNBOUND);
		               EXPECT_EQ(p.KeySettings[2][27], DefaultKeySettings[2][27]);
	               }},
		quirk_case{"version_0_0_3_keeps_them", "[plx version]\nplx version=0.0.3\n[end]\n",
	               [](const player_config &p) {
		               // 0.0.3 is the version the writer itself puts in, so a pilot's own file
		               // must leave these bindings alone.
		               EXPECT_EQ(p.KeySettings[2][28], DefaultKeySettings[2][28]);
		               EXPECT_EQ(p.KeySettings[2][29], DefaultKeySettings[2][29]);
	               }},
		quirk_case{"text_after_a_colon_is_not_the_word", "[toggles]:[keyboard]\nprshot=1\n[end]\n",
	               [](const player_config &p) { EXPECT_EQ(p.PrShot, 1); }}),
	[](const auto &info) { return std::string(info.param.name); });

// Keeps the pilot of the options tests and adds a host's settings to read a profile over.
class NetgameProfile : public PilotOptions {
protected:
	// The values checked later differ from 0, so a setting left alone can be told from one
	// overwritten with 0.
	static netgame_info host_defaults()
	{
		netgame_info n{};
		std::snprintf(n.game_name, sizeof n.game_name, "%s", "default");
		n.gamemode = 2;
		n.difficulty = 1;
		n.PacketsPerSec = 10;
		n.KillGoal = 5;
		return n;
	}
};

TEST_F(NetgameProfile, EveryKeyReadsBackAsWritten)
{
	netgame_info n{};
	// Fifteen characters are the longest name that is kept; the terminator takes the sixteenth
	// place.
	std::snprintf(n.game_name, sizeof n.game_name, "%s", "fifteen chars!!");
	n.gamemode = 7;
	n.RefusePlayers = 1;
	n.difficulty = 4;
	n.game_flags = 0x81;
	// Does not fit a signed 32-bit number, so it comes back only if it is written and read as
	// unsigned.
	n.AllowedItems = 0xfffffffeu;
	n.Allow_marker_view = 1;
	// This value and the -7 below show that negative numbers keep their sign.
	n.AlwaysLighting = -2;
	n.ShowEnemyNames = 1;
	n.BrightPlayers = 1;
	n.InvulAppear = 4;
	n.KillGoal = 20;
	n.PlayTimeAllowed = 3600;
	n.control_invul_time = -7;
	n.PacketsPerSec = 20;
	n.ShortPackets = 1;
	n.NoFriendlyFire = 1;
	n.Tracker = 1;
	write_netgame_profile(&n);
	// Position 0 means that the file begins with these four lines in just this order.
	EXPECT_EQ(get("ace.ngp").find("game_name=fifteen chars!!\ngamemode=7\nRefusePlayers=1\ndifficulty=4\n"), 0u);
	EXPECT_NE(get("ace.ngp").find("\nngp version=0.0.3\n"), std::string::npos);

	// Starts from zeros and not from the host's defaults. The values written are all different
	// from 0, so a key that was not read would show.
	netgame_info r{};
	read_netgame_profile(&r);
	EXPECT_STREQ(r.game_name, n.game_name);
	EXPECT_EQ(r.gamemode, 7);
	EXPECT_EQ(r.RefusePlayers, 1);
	EXPECT_EQ(r.difficulty, 4);
	EXPECT_EQ(r.game_flags, 0x81);
	EXPECT_EQ(r.AllowedItems, 0xfffffffeu);
	EXPECT_EQ(r.Allow_marker_view, 1);
	EXPECT_EQ(r.AlwaysLighting, -2);
	EXPECT_EQ(r.ShowEnemyNames, 1);
	EXPECT_EQ(r.BrightPlayers, 1);
	EXPECT_EQ(r.InvulAppear, 4);
	EXPECT_EQ(r.KillGoal, 20);
	EXPECT_EQ(r.PlayTimeAllowed, 3600);
	EXPECT_EQ(r.control_invul_time, -7);
	EXPECT_EQ(r.PacketsPerSec, 20);
	EXPECT_EQ(r.ShortPackets, 1);
	EXPECT_EQ(r.NoFriendlyFire, 1);
	EXPECT_EQ(r.Tracker, 1);
}

// A profile's text and a check of the settings after it was read over host_defaults().
struct profile_case {
	const char *name;
	std::string file;
	std::function<void(const netgame_info &)> check;
};

// Puts the case's name into the test output in place of the file's text.
void PrintTo(const profile_case &c, std::ostream *os)
{
	*os << c.name;
}

class NetgameProfileQuirk : public NetgameProfile, public ::testing::WithParamInterface<profile_case> {};

TEST_P(NetgameProfileQuirk, AppliesOverTheHostsDefaults)
{
	put("ace.ngp", GetParam().file);
	netgame_info n = host_defaults();
	// The profile is read into settings already filled in, so each key changes its own field and
	// the others keep the host's value.
	read_netgame_profile(&n);
	GetParam().check(n);
}

// Unlike the options file, keys here must match in case, so "GameMode" is ignored. A value ends at
// the next "=", which makes "A=B" an "A". In the long line "game_name=" and 38 x make 48
// characters, so "gamemode=7" begins exactly where the line is cut; were the tail read as a new
// line, the mode would become 7.
INSTANTIATE_TEST_SUITE_P(
	Files, NetgameProfileQuirk,
	::testing::Values(
		profile_case{"keys_match_with_case", "GameMode=5\ngamemode=3\n",
	                 [](const netgame_info &n) { EXPECT_EQ(n.gamemode, 3); }},
		profile_case{"key_case_differs", "GameMode=5\n", [](const netgame_info &n) { EXPECT_EQ(n.gamemode, 2); }},
		profile_case{"value_ends_at_the_next_equals", "game_name=A=B\n",
	                 [](const netgame_info &n) { EXPECT_STREQ(n.game_name, "A"); }},
		profile_case{"game_name_cut_to_15", "game_name=abcdefghijklmnopqrstuvwxyz\n",
	                 [](const netgame_info &n) { EXPECT_STREQ(n.game_name, "abcdefghijklmno"); }},
		profile_case{"white_space_and_trailing_text", "   KillGoal=  12 goals\n\n\t\nPlayTimeAllowed=-3x\n",
	                 [](const netgame_info &n) {
		                 // Space before the key and before the number is skipped, and the number
		                 // ends at the first character that does not belong to it: "  12 goals"
		                 // gives 12, "-3x" gives -3. The blank lines between them have no effect.
		                 EXPECT_EQ(n.KillGoal, 12);
		                 EXPECT_EQ(n.PlayTimeAllowed, -3);
	                 }},
		profile_case{"values_out_of_range", "gamemode=8\nPacketsPerSec=1\ndifficulty=5\n",
	                 [](const netgame_info &n) {
		                 // The three refused values lie one outside their ranges: 7 is the highest
		                 // mode, 2 the lowest packet rate and 4 the highest difficulty. The host's
		                 // own values stay.
		                 EXPECT_EQ(n.gamemode, 2);
		                 EXPECT_EQ(n.PacketsPerSec, 10);
		                 EXPECT_EQ(n.difficulty, 1);
	                 }},
		profile_case{"packets_per_second_in_range", "PacketsPerSec=2\n",
	                 [](const netgame_info &n) { EXPECT_EQ(n.PacketsPerSec, 2); }},
		// A long line keeps its first 48 characters; its tail is not a line of its own.
		profile_case{"long_line_tail_dropped", "game_name=" + std::string(38, 'x') + "gamemode=7\nKillGoal=9\n",
	                 [](const netgame_info &n) {
		                 EXPECT_EQ(n.gamemode, 2);
		                 // The name is cut twice, first with the line and then to the 15
		                 // characters its field can hold.
		                 EXPECT_STREQ(n.game_name, "xxxxxxxxxxxxxxx");
		                 // Shows that reading goes on with the next real line after the dropped
		                 // tail.
		                 EXPECT_EQ(n.KillGoal, 9);
	                 }},
		profile_case{"ngp_version_ignored", "ngp version=9.9.9\n",
	                 [](const netgame_info &n) { EXPECT_STREQ(n.game_name, "default"); }},
		profile_case{"empty_file", "", [](const netgame_info &n) { EXPECT_EQ(n.KillGoal, 5); }}),
	[](const auto &info) { return std::string(info.param.name); });

// Reading reports nothing back, so a missing file can be seen only by the settings being
// unchanged.
TEST_F(NetgameProfile, AMissingProfileLeavesTheDefaults)
{
	netgame_info n = host_defaults();
	read_netgame_profile(&n);
	EXPECT_STREQ(n.game_name, "default");
	EXPECT_EQ(n.KillGoal, 5);
}

} // namespace
