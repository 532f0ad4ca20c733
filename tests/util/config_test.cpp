/*
 * Exercises the configuration reader and writer on real files in the fixture's directory. Most
 * tests store a text with put, load it with ReadConfigFile, save it with WriteConfigFile and
 * compare the bytes with the default file, in which defaults_with swaps single lines. The state
 * passes through the globals GameCfg, Game_screen_mode and config_hooks, so a test has to set what
 * it depends on before it reads or writes. The last tests cover a missing file, a missing write
 * directory and a write that breaks off.
 */
#include "util/config.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "util/console.h"
#include "util/default_config.h"
#include "vfs_fixture.h"

namespace {

using namespace std::string_literals;

class Config : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		// The hooks are global and outlive a test; clearing them keeps a callback set by one test
		// from changing what the next one writes.
		config_hooks = {};
		// The writer takes ResolutionX and ResolutionY from this mode, so it must be 640x480 for
		// an untouched configuration to come out equal to the default file.
		Game_screen_mode = SM(640, 480);
	}

	// Reads `content` as the configuration file, writes it out again and returns what was written.
	std::string read_then_write(const std::string &content)
	{
		put("quelvor.cfg", content);
		// EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
		// in a function returning a string.
		EXPECT_EQ(ReadConfigFile(), 0);
		EXPECT_EQ(WriteConfigFile(), 0);
		return get("quelvor.cfg");
	}
};

// The default file with some lines replaced: key -> its whole new line.
std::string defaults_with(const std::map<std::string, std::string> &changed)
{
	std::string out;
	const char *p = default_config_file;
	// Relies on each default line, the last included, ending in a line feed: strchr finds that end
	// and the loop stops on the terminating null after it.
	while (*p) {
		const char *end = std::strchr(p, '\n');
		std::string line(p, end);
		// A key in `changed` that no default line has is ignored, so a misspelt key shows up as a
		// failed comparison and not as an error here.
		auto it = changed.find(line.substr(0, line.find('=')));
		out += (it == changed.end() ? line : it->second) + "\n";
		p = end + 1;
	}
	return out;
}

TEST_F(Config, FirstRunWritesEveryKeyWithItsDefault)
{
	// 1 reports that there was no file to read; once the file has been written, the same call
	// returns 0.
	EXPECT_EQ(ReadConfigFile(), 1);
	EXPECT_EQ(Game_screen_mode, SM(640, 480));
	EXPECT_EQ(WriteConfigFile(), 0);
	EXPECT_EQ(get("quelvor.cfg"), default_config_file);
	EXPECT_EQ(ReadConfigFile(), 0);
	EXPECT_EQ(WriteConfigFile(), 0);
	EXPECT_EQ(get("quelvor.cfg"), default_config_file);
}

TEST_F(Config, ReadingAndWritingAgainGivesTheSameBytes)
{
	// The keys stand in the order the writer uses, since the comparison is byte for byte. Several
	// values sit exactly on their limits: 259 characters for a path, 25 for the mission and 8 for
	// the pilot.
	const std::string file = "DigiVolume=3\nMusicVolume=0\nReverseStereo=1\nOrigTrackOrder=1\nMusicType=3\n"
	                         "CMLevelMusicPlayOrder=2\nCMLevelMusicTrack0=17\nCMLevelMusicTrack1=42\n"
	                         "CMLevelMusicPath=" + std::string(259, 'p') + "\n"
	                         "CMMiscMusic0=/music/title.ogg\nCMMiscMusic1=b.mid\nCMMiscMusic2=c.mp3\n"
	                         "CMMiscMusic3=d e.flac\nCMMiscMusic4=x=y.hmp\nGammaLevel=12\nLastPlayer=Pilot_08\n"
	                         "LastMission=" + std::string(25, 'm') + "\nResolutionX=1024\nResolutionY=768\n"
	                         "AspectX=10\nAspectY=16\nWindowMode=1\nTexFilt=3\nMovieTexFilt=1\nMovieSubtitles=1\n"
	                         "VSync=1\nMultisample=1\nFPSIndicator=1\nGrabInput=0\n";
	EXPECT_EQ(read_then_write(file), file);
	EXPECT_EQ(GameCfg.MusicType, 3);
	EXPECT_EQ(GameCfg.CMLevelMusicTrack[1], 42);
	EXPECT_STREQ(GameCfg.CMMiscMusic[4], "x=y.hmp");  // the value runs from the first "="
	EXPECT_STREQ(GameCfg.LastPlayer, "Pilot_08");
	EXPECT_EQ(Game_screen_mode, SM(1024, 768));
}

struct read_row {
	std::string file;
	std::map<std::string, std::string> changed;  // lines of the written file that differ from the defaults
};

// Each row is a complete file. Keys it does not name must come out with their defaults, which also
// shows that a read does not keep values from the row before.
TEST_F(Config, ReadingRulesForEachKindOfLine)
{
	// Two rows guard against checking a number after it was narrowed. MusicVolume=256 would become
	// 0 in its uint8_t field, and a width of 70000 would become 4464 in 16 bits; both must fall
	// back to the default instead. Width and height are taken or refused as a pair: 1024x199
	// changes neither. The row with a null byte needs the "s" suffix, or the literal would end at
	// that null.
	const read_row rows[] = {
		{"DigiVolume=12\n", {}},
		{"DigiVolume=3\nMusicVolume=-1\n", {{"DigiVolume", "DigiVolume=3"}}},
		{"MusicVolume=256\n", {}},
		{"   MusicType=3\n", {{"MusicType", "MusicType=3"}}},
		{"\t MusicType=2", {{"MusicType", "MusicType=2"}}},
		{"musictype=3\n", {}},
		{"MusicType =3\n", {}},
		{"MusicType=2\r\n", {{"MusicType", "MusicType=2"}}},
		{"GrabInput=0", {{"GrabInput", "GrabInput=0"}}},
		{"GrabInput", {{"GrabInput", "GrabInput=0"}}},  // no "=": an empty value
		{"GrabInput\n", {}},                            // the key then ends in the line feed
		{"Unknown=1\ngarbage\n=5\n\n\n   \nReverseStereo=1\n", {{"ReverseStereo", "ReverseStereo=1"}}},
		{"TexFilt=12abc\n", {{"TexFilt", "TexFilt=12"}}},
		{"TexFilt=-3\n", {{"TexFilt", "TexFilt=-3"}}},
		{"TexFilt=abc\nVSync=+1\n", {{"VSync", "VSync=1"}}},
		{"TexFilt=99999999999\n", {{"TexFilt", "TexFilt=2147483647"}}},
		{"DigiVolume=5\nDigiVolume=6\n", {{"DigiVolume", "DigiVolume=6"}}},
		{"Multisample=1\0junk\nVSync=1\n"s, {{"Multisample", "Multisample=1"}, {"VSync", "VSync=1"}}},
		{"LastPlayer=abcdefghijk\n", {{"LastPlayer", "LastPlayer=abcdefgh"}}},
		{"LastPlayer=../x\n", {}},  // the last pilot becomes a file name: plain names only
		{"LastPlayer=a/b\n", {}},
		// A file edited with CR LF line ends: text values end before the CR.
		{"LastPlayer=ace\r\nCMLevelMusicPath=/music\r\n", {{"LastPlayer", "LastPlayer=ace"}, {"CMLevelMusicPath", "CMLevelMusicPath=/music"}}},
		{"LastMission=m\r", {{"LastMission", "LastMission=m"}}},
		{"LastMission=" + std::string(30, 'm') + "\n", {{"LastMission", "LastMission=" + std::string(25, 'm')}}},
		{"CMMiscMusic2=" + std::string(300, 'c') + "\n", {{"CMMiscMusic2", "CMMiscMusic2=" + std::string(259, 'c')}}},
		{"ResolutionX=300\nResolutionY=1000\n", {}},
		{"ResolutionX=320\nResolutionY=200\n", {{"ResolutionX", "ResolutionX=320"}, {"ResolutionY", "ResolutionY=200"}}},
		{"ResolutionX=1024\nResolutionY=199\n", {}},
		{"ResolutionX=70000\nResolutionY=480\n", {}},  // beyond the screen mode's 16 bits
		{"ResolutionX=abc\n", {}},
	};
	for (const read_row &r : rows) {
		// A refused resolution leaves the mode as it was, so without this reset the 320x200
		// accepted by one row would be written out by the next.
		Game_screen_mode = SM(640, 480);
		EXPECT_EQ(read_then_write(r.file), defaults_with(r.changed)) << "file:\n" << r.file;
	}
}

// Walks config_keys itself, so a text or volume key added to the table is tested without a change
// here.
TEST_F(Config, TextAndVolumeLimitsComeFromTheKeyTable)
{
	for (const config_key &k : config_keys) {
		if (k.kind == cfg_kind::text) {
			// Ten characters beyond the limit. The limit counts characters without the terminating
			// null, hence the plain strlen comparison below.
			put("quelvor.cfg", std::string(k.name) + "=" + std::string(static_cast<std::size_t>(k.limit) + 10, 'x') + "\n");
			ASSERT_EQ(ReadConfigFile(), 0);
			EXPECT_EQ(std::strlen(static_cast<char *>(k.field(GameCfg))), static_cast<std::size_t>(k.limit)) << k.name;
		} else if (k.kind == cfg_kind::volume) {
			// Values outside 0 to 8 become 8, whichever side they are on. The first element names
			// the pair type, and the braces after it take that type.
			for (auto [value, expected] : {std::pair{"0", 0}, {"7", 7}, {"9", 8}, {"-1", 8}, {"300", 8}}) {
				put("quelvor.cfg", std::string(k.name) + "=" + value + "\n");
				ASSERT_EQ(ReadConfigFile(), 0);
				EXPECT_EQ(*static_cast<uint8_t *>(k.field(GameCfg)), expected) << k.name << "=" << value;
			}
		}
	}
}

TEST_F(Config, ResolutionIsWrittenFromTheScreenModeInForce)
{
	// This pair is refused, so 300 and 1000 must appear neither in the mode nor in the file
	// written later.
	put("quelvor.cfg", "ResolutionX=300\nResolutionY=1000\n");
	ASSERT_EQ(ReadConfigFile(), 0);
	EXPECT_EQ(Game_screen_mode, SM(640, 480));
	Game_screen_mode = SM(800, 600);  // as the video code sets it
	ASSERT_EQ(WriteConfigFile(), 0);
	EXPECT_EQ(get("quelvor.cfg"), defaults_with({{"ResolutionX", "ResolutionX=800"}, {"ResolutionY", "ResolutionY=600"}}));
}

// Lives outside the test because the hook lambda that fills it captures nothing.
std::vector<int> gamma_applied;

TEST_F(Config, GammaAndLastPilotPassThroughTheHooks)
{
	config_hooks.set_gamma = [](int level) { gamma_applied.push_back(level); };
	// Differs from the 5 in the file, so the 9 expected after the write can only come from this
	// hook.
	config_hooks.get_gamma = [] { return 9; };
	put("quelvor.cfg", "GammaLevel=5\nLastPlayer=stored\n");
	ASSERT_EQ(ReadConfigFile(), 0);
	EXPECT_EQ(gamma_applied, std::vector<int>{5});
	EXPECT_EQ(GameCfg.GammaLevel, 5);

	ASSERT_EQ(WriteConfigFile(), 0);  // without a pilot hook the stored last pilot is written
	EXPECT_EQ(get("quelvor.cfg"), defaults_with({{"GammaLevel", "GammaLevel=9"}, {"LastPlayer", "LastPlayer=stored"}}));
	// The writer also stores the level it got from the hook, whereas the hook's callsign below
	// goes to the file and leaves GameCfg.LastPlayer alone.
	EXPECT_EQ(GameCfg.GammaLevel, 9);

	config_hooks.current_callsign = [] { return "current"; };
	ASSERT_EQ(WriteConfigFile(), 0);
	EXPECT_EQ(get("quelvor.cfg"), defaults_with({{"GammaLevel", "GammaLevel=9"}, {"LastPlayer", "LastPlayer=current"}}));
	EXPECT_STREQ(GameCfg.LastPlayer, "stored");
}

TEST_F(Config, MissingFileLeavesTheDefaultsAndAnUnwritableOneIsSkipped)
{
	// Spoil two fields first: the read must put the defaults back even though it finds no file.
	GameCfg.MusicType = 3;
	GameCfg.LastPlayer[0] = 'x';
	EXPECT_EQ(ReadConfigFile(), 1);
	EXPECT_EQ(GameCfg.MusicType, 1);
	EXPECT_STREQ(GameCfg.LastPlayer, "");
	// A null write directory turns writing off in PhysicsFS, so the save has nowhere to go and
	// returns 1.
	ASSERT_TRUE(PHYSFS_setWriteDir(nullptr));
	EXPECT_EQ(WriteConfigFile(), 1);
}

// The write fails part-way (the file size limit stands in for a full disk): the old file stays
// whole, the failure is logged and reported, and no temporary file is left.
TEST_F(Config, AWriteThatFailsHalfWayKeepsTheOldFile)
{
	ASSERT_EQ(WriteConfigFile(), 0);
	const std::string old = get("quelvor.cfg");
	// The old file has to be clearly longer than the 40-byte limit set below, or the write could
	// finish before reaching it.
	ASSERT_GT(old.size(), 64u);
	// Makes the new contents differ from the old, so a file that was replaced after all would be
	// noticed.
	GameCfg.DigiVolume = 3;
	std::memset(con_buffer, 0, sizeof con_buffer);
	rlimit saved{};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	// Exceeding the size limit raises SIGXFSZ, which ends the process by default; when it is
	// ignored, the write fails with an error instead.
	const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
	rlimit small = saved;
	// Lower the soft limit alone: an unprivileged process could not raise a lowered hard limit
	// again.
	small.rlim_cur = 40;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	const int result = WriteConfigFile();
	// Limit and signal handler are restored before the first expectation, so that a failing check
	// can still write its report.
	setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, old_handler);
	EXPECT_EQ(result, 1);
	EXPECT_EQ(get("quelvor.cfg"), old);
	EXPECT_FALSE(has("quelvor.cf$"));
	bool logged = false;
	for (const console_buffer &b : con_buffer)
		logged |= std::string(b.line).rfind("Configuration: cannot write quelvor.cfg", 0) == 0;
	EXPECT_TRUE(logged);
	// Where nothing can be written at all, the same.
	std::filesystem::create_directory(root + "quelvor.cf$");
	// A directory now occupies the temporary file's name, so that file cannot be created.
	EXPECT_EQ(WriteConfigFile(), 1);
	EXPECT_EQ(get("quelvor.cfg"), old);
	std::filesystem::remove(root + "quelvor.cf$");
	EXPECT_EQ(WriteConfigFile(), 0);
	EXPECT_NE(get("quelvor.cfg"), old);
}

} // namespace
