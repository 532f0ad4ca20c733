// The seam between the game and its sound back ends: which back end a selector chooses and what
// it logs, forwarders that hand every operation on unchanged (the start's sound index narrowed to
// 16 bits), opening that resets the sound objects first, and the effects volume's setter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/digi.h"
#include "sound_fixture.h"
#include "sound_recording.h"
#include "util/console.h"
#include "world/object_sounds.h"

namespace {

using sound_test::recording_backend;
using sound_test::sound_tables;

struct selection_case {
	int selector;
	const char *log;  // as the log keeps it, without the line's end
	int plays_by_channel;  // the plain back end tracks its channels, the library's never answers
};

// GoogleTest finds this through argument-dependent lookup and names a failing case by its selector
// instead of dumping its bytes.
void PrintTo(const selection_case &c, std::ostream *os)
{
	*os << "selector " << c.selector;
}

// The parameter interface is added separately because sound_tables already brings the test base
// class, which TestWithParam would bring a second time.
class selection : public sound_tables, public ::testing::WithParamInterface<selection_case> {};

TEST_P(selection, SelectorChoosesTheBackEndAndSaysWhich)
{
	const selection_case &c = GetParam();
	put_tones(1, 50000);
	digi_select_system(c.selector);
	// The last console line is checked before digi_init runs, so nothing logged while opening can
	// take its place.
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, c.log);
	EXPECT_EQ(con_buffer[CON_LINES_MAX - 1].level, CON_NORMAL);
	ASSERT_EQ(digi_init(), 0);
	ASSERT_EQ(digi_start_sound(0, F1_0, 0x8000, 1, -1, -1, -1), 0);
	// The start above had to return 0, so channel 0 is the one just started; the library case
	// expects 0 even so.
	EXPECT_EQ(digi_is_channel_playing(0), c.plays_by_channel);
	digi_close();
}

INSTANTIATE_TEST_SUITE_P(Cases, selection,
                         ::testing::Values(selection_case{SDLMIXER_SYSTEM, "Using SDL_mixer library", 0},
                                           selection_case{SDLAUDIO_SYSTEM, "Using plain old SDL audio", 1},
                                           selection_case{0, "Using plain old SDL audio", 1},
                                           selection_case{3, "Using plain old SDL audio", 1}));

class forwarders : public ::testing::Test {
protected:
	void SetUp() override { digi_select_backend(&rec); }
	// The recorder is a member of the fixture, so its pointer must be withdrawn before the fixture
	// is destroyed.
	void TearDown() override { digi_select_backend(nullptr); }
	recording_backend rec;
};

TEST_F(forwarders, EachOperationReachesItsSlotUnchanged)
{
	// Differing arguments make a swapped slot or parameter visible. The recorder writes them in
	// decimal, so 0x12345 appears as 74565.
	digi_close();
	digi_reset();
	digi_set_channel_volume(3, 0x12345);
	digi_set_channel_pan(4, 0xFFFF);
	EXPECT_EQ(digi_start_sound(7, 0x8000, 0x1234, 1, 10, 20, 42), 0);
	digi_stop_sound(5);
	digi_end_sound(6);
	digi_is_sound_playing(8);
	// The one nonzero answer in this sequence shows that the back end's result is returned, not a
	// constant 0.
	EXPECT_EQ(digi_is_channel_playing(0), 1);
	digi_stop_all_channels();
	digi_set_digi_volume(0x4000);
	std::vector<std::string> got;
	for (const auto &call : rec.calls)
		got.push_back(call.text());
	EXPECT_EQ(got, (std::vector<std::string>{
	                   "close -> 0",
	                   "reset -> 0",
	                   "set_channel_volume 3 74565 -> 0",
	                   "set_channel_pan 4 65535 -> 0",
	                   "start_sound 7 32768 4660 1 10 20 42 -> 0",
	                   "stop_sound 5 -> 0",
	                   "end_sound 6 -> 0",
	                   "is_sound_playing 8 -> 0",
	                   "is_channel_playing 0 -> 1",
	                   "stop_all_channels -> 0",
	                   "set_digi_volume 16384 -> 0",
	               }));
}

TEST_F(forwarders, StartNarrowsTheSoundIndexTo16Bits)
{
	// Only the low 16 bits survive, read as signed: 0x10005 keeps 5, and 40000 becomes 40000 -
	// 65536 = -25536.
	const struct {
		int given, arrives;
	} cases[] = {{5, 5}, {0x10005, 5}, {32767, 32767}, {32768, -32768}, {40000, -25536}, {-1, -1}};
	for (const auto &c : cases) {
		// Cleared for each case, so the single call expected below belongs to this start.
		rec.calls.clear();
		digi_start_sound(c.given, F1_0, 0x8000, 0, -1, -1, -1);
		ASSERT_EQ(rec.calls.size(), 1u);
		EXPECT_EQ(rec.calls[0].args[0], c.arrives) << c.given;
	}
}

TEST_F(forwarders, InitResetsTheSoundObjectsBeforeOpening)
{
	// The first, a middle and the last slot are dirtied, so a reset that stops short of either end
	// is caught.
	for (int i : {0, 75, MAX_SOUND_OBJECTS - 1}) {
		SoundObjects[i].flags = SNDOBJ_IN_USE | SNDOBJ_ON_OBJECT | SNDOBJ_LOOPING;
		SoundObjects[i].channel = i % 16;
	}
	N_active_sound_objects = 3;
	// Head 4 and tail 9 agree with the count of 5. Afterwards the two need only be equal, wherever
	// they meet.
	SoundQ_head = 4;
	SoundQ_tail = 9;
	SoundQ_num = 5;
	SoundQ_channel = 2;
	// A nonzero result tells the back end's answer apart from a plain success.
	rec.init_result = 1;

	EXPECT_EQ(digi_init(), 1) << "the back end's answer";
	EXPECT_EQ(rec.ops(), (std::vector<std::string>{"stop_all_channels", "init"}));
	for (const sound_object &s : SoundObjects) {
		EXPECT_EQ(s.flags, 0);
		EXPECT_EQ(s.channel, -1);
	}
	EXPECT_EQ(N_active_sound_objects, 0);
	EXPECT_EQ(SoundQ_num, 0);
	EXPECT_EQ(SoundQ_head, SoundQ_tail);
	EXPECT_EQ(SoundQ_channel, -1);
}

TEST(effects_volume, StoredBeforeAnyBackEndAndHandedOnAfter)
{
	digi_select_backend(nullptr);
	digi_set_volume(0x2000);
	EXPECT_EQ(digi_volume, 0x2000);
	recording_backend rec;
	digi_select_backend(&rec);
	digi_set_volume(0x6000);
	// One call in total means that selecting the back end did not itself send the volume stored
	// earlier.
	ASSERT_EQ(rec.calls.size(), 1u);
	EXPECT_EQ(rec.calls[0].text(), "set_digi_volume 24576 -> 0");
	// The recorder is local, so it is deselected before it goes out of scope.
	digi_select_backend(nullptr);
}

} // namespace
