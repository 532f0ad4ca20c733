// CD audio behind a drive of our own: the drive search, ranges of tracks, the end check every
// two seconds, pause and resume, ejecting, and the disc identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/rbaudio.h"
#include "fake_cd.h"
#include "platform/timer.h"
#include "util/console.h"
#include "util/error.h"

namespace {

// Runs the CD audio code against a fake drive list and a clock that stands still until a test
// moves it. SetUp installs both; a test then fills fake_cd::drives, calls RBAInit to pick a drive,
// and checks the results of the RBA calls or the fields the fake drive recorded. Clock, warnings
// and hook count sit at file level because the callbacks are lambdas without captures. Drives go
// in before RBAInit, and a test that holds a reference to one must not add more, as the vector
// could move them.
uint32_t now_ms = 0;
const timer_source clock_source = {[] { return now_ms; }, [](uint32_t) {}};
std::vector<std::string> warnings;
int hook_calls = 0;

void at_ms(uint32_t ms)
{
	now_ms = ms;
	timer_update();
}

// Finds the text anywhere within one console line, so a prefix does not matter, but a message
// split over two lines is not found.
bool logged(const char *text)
{
	for (const console_buffer &b : con_buffer)
		if (std::string(b.line).find(text) != std::string::npos)
			return true;
	return false;
}

class CdAudio : public ::testing::Test {
protected:
	void SetUp() override
	{
		fake_cd::drives.clear();
		fake_cd::init_result = 0;
		RBASetDrive(&fake_cd::ops);
		timer_reset();
		// The fake clock goes in before at_ms(0), whose timer_update would otherwise read another
		// source.
		timer_set_source(&clock_source);
		at_ms(0);
		warnings.clear();
		hook_calls = 0;
		set_warn_func([](const char *s) { warnings.push_back(s); });
	}
	void TearDown() override
	{
		// RBAExit comes first, while the fake drive is still installed for it to close.
		RBAExit();
		RBASetDrive(nullptr);
		timer_set_source(nullptr);
		clear_warn_func();
	}
};

TEST_F(CdAudio, TheSearchTakesTheFirstDriveWithAnAudioDisc)
{
	// Three drives to pass over, each for its own reason: a data track alone, a failing open,
	// tracks but no disc. The fourth shows that one audio track after a data track is enough.
	fake_cd::drives.push_back({.tracks = {SDL_DATA_TRACK}});
	fake_cd::drives.push_back({.tracks = {}, .open_fails = true});
	fake_cd::drives.push_back({.tracks = fake_cd::audio_disc(5), .disc = false});
	fake_cd::drives.push_back({.tracks = {SDL_DATA_TRACK, SDL_AUDIO_TRACK}});
	RBAInit();
	EXPECT_EQ(RBAEnabled(), 1);
	// Only the failed open warns, with the drive's index counted from 0.
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_NE(warnings[0].find("Could not open cdrom 1 for redbook audio:no such drive"), std::string::npos) << warnings[0];
	EXPECT_EQ(RBAPlayTracks(2, 2, nullptr), 1);
	EXPECT_EQ(fake_cd::drives[3].play_first, 2);
	EXPECT_EQ(fake_cd::drives[0].play_first, -1);
	EXPECT_EQ(RBAGetNumberOfTracks(), 2);
}

TEST_F(CdAudio, WithoutAnAudioDiscNothingPlays)
{
	struct row {
		const char *what;
		std::vector<fake_cd::drive> drives;
		int init;
		const char *log;
	} rows[] = {
		{"no drive", {}, 0, "No cdrom drives found!"},
		{"data discs only", {{.tracks = {SDL_DATA_TRACK}}, {.tracks = {SDL_DATA_TRACK, SDL_DATA_TRACK}}}, 0, "No audio CDs found"},
		{"empty trays", {{.tracks = fake_cd::audio_disc(3), .disc = false}}, 0, "No audio CDs found"},
		{"no CD support", {{.tracks = fake_cd::audio_disc(3)}}, -1, nullptr},
	};
	for (row &r : rows) {
		fake_cd::drives = r.drives;
		fake_cd::init_result = r.init;
		warnings.clear();
		RBAInit();
		EXPECT_EQ(RBAEnabled(), 0) << r.what;
		EXPECT_EQ(RBAPlayTracks(1, 1, nullptr), 0) << r.what;
		EXPECT_EQ(RBAGetNumberOfTracks(), -1) << r.what;
		EXPECT_EQ(RBAGetDiscID(), 0u) << r.what;
		EXPECT_EQ(RBAResume(), -1) << r.what;
		// A row without log text must instead give exactly one warning, carrying the drive's error
		// text.
		if (r.log)
			EXPECT_TRUE(logged(r.log)) << r.what;
		else
			EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: SDL library initialisation failed: no such drive."})) << r.what;
	}
}

TEST_F(CdAudio, ARangeOfTracksCallsItsHookAtTheFirstCheckAfterTheDriveStops)
{
	fake_cd::drives.push_back({.tracks = fake_cd::audio_disc(12)});
	fake_cd::drive &d = fake_cd::drives[0];
	RBAInit();
	ASSERT_EQ(RBAPlayTracks(4, 9, [] { ++hook_calls; }), 1);
	EXPECT_EQ(d.play_first, 4);
	// Both ends count: 9 - 4 + 1 = 6 tracks.
	EXPECT_EQ(d.play_count, 6);
	EXPECT_EQ(RBAPlayTracks(9, 13, nullptr), 0);
	EXPECT_EQ(RBAPlayTracks(0, 3, nullptr), 0);
	// Starts afresh, so the rest does not depend on what the two refused ranges left behind.
	ASSERT_EQ(RBAPlayTracks(4, 9, [] { ++hook_calls; }), 1);
	at_ms(2500);
	RBACheckFinishedHook();
	EXPECT_EQ(hook_calls, 0);
	d.state = CD_STOPPED;
	// Within two seconds of the last check the drive is not asked.
	const int asked = d.status_calls;
	at_ms(4000);
	RBACheckFinishedHook();
	EXPECT_EQ(d.status_calls, asked);
	EXPECT_EQ(hook_calls, 0);
	// 4600 - 2500 = 2100 ms since the drive was last asked. The skipped call at 4000 must not
	// restart the interval, or only 600 ms would have passed.
	at_ms(4600);
	RBACheckFinishedHook();
	EXPECT_EQ(d.status_calls, asked + 1);
	EXPECT_EQ(hook_calls, 1);
	// A stop forgets the hook.
	RBAStop();
	at_ms(7000);
	RBACheckFinishedHook();
	EXPECT_EQ(hook_calls, 1);
}

TEST_F(CdAudio, PauseResumeAndEject)
{
	fake_cd::drives.push_back({.tracks = fake_cd::audio_disc(3)});
	fake_cd::drive &d = fake_cd::drives[0];
	RBAInit();
	EXPECT_EQ(RBAPauseResume(), 0);  // stopped
	ASSERT_EQ(RBAPlayTrack(2), 2);
	// Playing one track runs on to the end of the disc: tracks 2 and 3.
	EXPECT_EQ(d.play_count, 2);
	EXPECT_EQ(RBAPeekPlayStatus(), 1);
	// The toggle returns 1 for pausing and for resuming alike; the play status tells them apart.
	EXPECT_EQ(RBAPauseResume(), 1);
	EXPECT_EQ(RBAPeekPlayStatus(), -1);
	EXPECT_EQ(RBAPauseResume(), 1);
	EXPECT_EQ(RBAPeekPlayStatus(), 1);
	RBAPause();
	EXPECT_EQ(d.state, CD_PAUSED);
	EXPECT_EQ(RBAResume(), 1);
	EXPECT_EQ(d.state, CD_PLAYING);
	RBAEjectDisk();
	EXPECT_EQ(RBAEnabled(), 0);
	EXPECT_EQ(RBAPlayTracks(1, 1, nullptr), 0);
}

TEST_F(CdAudio, TheDiscIdentifierSumsTheDigitsOfTheTrackStartsInSeconds)
{
	// Starts at 150, 4650 and 13650 frames, lead-out at 27150: seconds 2, 62 and 182 (digits
	// 2 + 8 + 11 = 21), 362 - 2 = 360 seconds of music, 3 tracks.
	fake_cd::drives.push_back({.tracks = fake_cd::audio_disc(3)});
	RBAInit();
	// Digit sum from bit 24, seconds from bit 8, track count lowest: 0x15016803. At 75 frames a
	// second the tracks last 60, 120 and 180 seconds, which add up to the 360.
	EXPECT_EQ(RBAGetDiscID(), 21u << 24 | 360u << 8 | 3u);
}

} // namespace
