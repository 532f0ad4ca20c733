// Sounds attached to objects and to points, heard along the mine's passages: the builder's
// path-distance layouts, alone and inside mines of 1000 and 9000 segments, with the recording
// back end standing in for the device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "front/newdemo.h"
#include "game/gametime.h"
#include "mine_fixture.h"
#include "path_fixtures.h"
#include "platform/timer.h"
#include "sound_recording.h"
#include "util/args.h"
#include "util/config.h"
#include "view/render.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/wall.h"

namespace {

constexpr fix F1 = F1_0;
// A game sound the complete data plays as sound index 32.
constexpr int SOUND = 32;

// Units to 16.16 fixed point, rounded to nearest so that a value such as 0.1 does not lose its
// last bit to the cut a plain cast makes.
fix units(double u)
{
	return static_cast<fix>(std::lround(u * F1));
}

// Full loudness less a fraction of it, the fraction cut toward zero as a 16.16 quotient is.
fix fall(double fraction)
{
	// fall(0.3) takes 0.3 * 65536 = 19660.8, cuts it to 19660 and gives 45876. Rounding would give
	// 45875, and the volumes are compared exactly.
	return F1 - static_cast<fix>(fraction * F1);
}

// Holds the recorder and the layout for all sound tests and puts back the globals they change.
// Tests call build first, then place the listener, which is object 0, and read the outcome from
// SoundObjects and from the recorded calls.
class SoundWorld : public mine_test::mine {
public:
	sound_test::recording_backend rec;
	qtools::path_fixture level;

	void SetUp() override
	{
		mine::SetUp();
		GameArg = game_args{};
		digi_select_backend(&rec);
	}
	void TearDown() override
	{
		// The sounds are cleared while the recorder is still selected, so the stop calls have a
		// back end to go to. Clocks, demo state and the held-back flag are globals and would carry
		// over into the next test.
		digi_init_sounds();
		digi_select_backend(nullptr);
		GameCfg.ReverseStereo = 0;
		Dont_start_sound_objects = 0;
		Newdemo_state = ND_STATE_NORMAL;
		GameTime64 = 0;
		F64_RunTime = 0;
		Last_fcd_flush_time = 0;
		// Path distances are cached by segment, and the next test may load another mine with the
		// same segment numbers, so old entries would give wrong loudness.
		flush_fcd_cache();
		mine::TearDown();
	}

	// The layout alone (segments 0) or inside a mine of that many segments, its doors closed, the
	// viewer at its first spot facing +z with +y up.
	void build(const std::string &fixture, int segments)
	{
		level = qtools::path_fixture_named(fixture);
		if (segments)
			level = qtools::in_mine(level, segments);
		qtools::level_options o;
		o.list_fields = false;
		load_all(level.grid, o);
		if (segments) {
			ASSERT_EQ(Num_segments, segments);
		}
		// The objects must exist before the viewer is turned and moved. The sound table is reset
		// after that, and the calls are cleared last so that a test sees only the calls it causes.
		init_objects();
		Viewer->orient = vmd_identity_matrix;
		place(0, level.spots.begin()->first);
		digi_init_sounds();
		rec.calls.clear();
	}

	// Looks the segment up by grid cell each time, because the same spot can have another number
	// once the layout sits inside a larger mine.
	int seg(const std::string &spot) const { return level.grid.segment_at(level.spots.at(spot)); }
	vms_vector centre(const std::string &spot) const
	{
		const auto c = level.grid.centre(seg(spot));
		return {c[0], c[1], c[2]};
	}
	// Moves an object to a spot's centre plus an offset in units.
	void place(int objnum, const std::string &spot, double dx = 0, double dy = 0, double dz = 0)
	{
		vms_vector p = centre(spot);
		p.x += units(dx);
		p.y += units(dy);
		p.z += units(dz);
		Objects[objnum].pos = p;
		obj_relink(objnum, find_point_seg(p, seg(spot)));
	}
	int robot_at(const std::string &spot)
	{
		const vms_vector p = centre(spot);
		return obj_create(OBJ_ROBOT, 0, seg(spot), p, nullptr, F1, CT_AI, MT_PHYSICS, RT_POLYOBJ);
	}
	// A door is two walls, one on each side of the opening: the cell's own side and the opposite
	// side of the neighbour. Both flags change together so that the passage is the same in either
	// direction.
	void open_door(const std::string &name, bool open)
	{
		const qtools::grid_side_ref &d = level.doors.at(name);
		const int s = level.grid.segment_at(d.cell);
		for (const int w : {Segments[s].sides[d.side].wall_num,
		                    Segments[Segments[s].children[d.side]].sides[qtools::grid_opposite_side(d.side)].wall_num}) {
			ASSERT_GE(w, 0);
			if (open)
				Walls[w].flags |= WALL_DOOR_OPENED;
			else
				Walls[w].flags &= ~WALL_DOOR_OPENED;
		}
	}
	// Returns copies in call order, which stay usable after rec.calls is cleared.
	std::vector<sound_test::recorded_call> calls_of(const std::string &op) const
	{
		std::vector<sound_test::recorded_call> out;
		for (const sound_test::recorded_call &c : rec.calls)
			if (c.op == op)
				out.push_back(c);
		return out;
	}
	int entries_in_use() const
	{
		int n = 0;
		for (const sound_object &s : SoundObjects)
			n += (s.flags & SNDOBJ_IN_USE) != 0;
		return n;
	}
};

// Where a listener hears a sound on an object: the listener's spot, the sound's, the link's
// loudness and reach, and what it should come to.
struct placement {
	const char *fixture;
	const char *listener, *sound;
	fix max_volume, max_distance;
	bool door_open = false;
	bool reverse_stereo = false;
};

// Places the listener, links a looping sound to a new robot and checks the table entry and the
// back end call against each other. It reads SoundObjects[0], so the table must be empty when it
// is called.
void expect_heard(SoundWorld &w, const placement &p, fix volume, int pan)
{
	GameCfg.ReverseStereo = p.reverse_stereo;
	if (!w.level.doors.empty())
		w.open_door("door", p.door_open);
	w.place(0, p.listener);
	const int robot = w.robot_at(p.sound);
	ASSERT_GE(robot, 0);
	const int signature = digi_link_sound_to_object2(SOUND, robot, 1, p.max_volume, p.max_distance);
	ASSERT_GE(signature, 0);
	const sound_object &s = SoundObjects[0];
	EXPECT_EQ(s.signature, signature);
	EXPECT_EQ(s.flags, SNDOBJ_IN_USE | SNDOBJ_ON_OBJECT | SNDOBJ_LOOPING);
	EXPECT_EQ(s.volume, volume);
	EXPECT_EQ(s.pan, pan);
	const auto starts = w.calls_of("start_sound");
	// Silence is a valid outcome: the link keeps its entry and signature but has no channel, so a
	// later update can start it.
	if (volume == 0) {
		EXPECT_TRUE(starts.empty()) << "a silent sound takes no channel";
		EXPECT_EQ(s.channel, -1);
		return;
	}
	ASSERT_EQ(starts.size(), 1u);
	// The last argument is the entry's index, 0 here; sounds without an entry pass -1 in its
	// place.
	EXPECT_EQ(starts[0].args, (std::vector<int>{Sounds[SOUND], volume, pan, SNDOBJ_LOOPING, -1, -1, 0}));
	EXPECT_EQ(s.channel, starts[0].result);
	EXPECT_EQ(N_active_sound_objects, 1);
}

// The edge case list is built before any mine exists, so the check is only packed up here, with
// its arguments copied, and runs once the layout is loaded.
std::function<void(SoundWorld &)> heard(placement p, fix volume, int pan)
{
	return [=](SoundWorld &w) { expect_heard(w, p, volume, pan); };
}

struct edge_case {
	const char *name;
	const char *fixture;
	std::function<void(SoundWorld &)> run;
};

// 160 units of reach: 200 with the quarter added, 20 units a step along the passages.
constexpr fix HALL = 160 * F1;

// With a reach of 200, right and left are two steps away, 40 / 200 = 0.2, and ahead and behind
// three, 0.3. The start is five steps off, so full volume halves, and a link of 3/4 drops by the
// same half to 1/4, not to 3/8. Pan 0 is hard left, 0x8000 the middle and 0xFFFF hard right;
// reversed stereo exchanges the ends.
const edge_case edge_cases[] = {
	{"near_in_a_line_far_along_the_passages", "bent_corridor",
	 [](SoundWorld &w) {
		 // The corridor's ends: 1.2 times the reach of 100 apart in a line, twice it along the U.
		 ASSERT_EQ(vm_vec_dist(w.centre("near"), w.centre("far")), 120 * F1);
		 // The reach of 100 grows by a quarter to 125. The straight 120 would still be heard, the
		 // 200 along the passage is not, so silence proves that the path is what counts.
		 ASSERT_EQ(qtools::grid_path_steps(w.level.grid, w.level.spots.at("near"), w.level.spots.at("far")) * 20, 200);
		 expect_heard(w, {"bent_corridor", "near", "far", F1, 100 * F1}, 0, 0);
	 }},
	{"at_the_listener", "long_hall", heard({"long_hall", "centre", "centre", F1, HALL}, F1, 0x8000)},
	{"half_way_to_the_reach", "long_hall", heard({"long_hall", "start", "centre", F1, HALL}, F1 / 2, 0x8000)},
	{"right", "long_hall", heard({"long_hall", "centre", "right", F1, HALL}, fall(0.2), 0xFFFF)},
	{"left", "long_hall", heard({"long_hall", "centre", "left", F1, HALL}, fall(0.2), 0)},
	{"ahead", "long_hall", heard({"long_hall", "centre", "ahead", F1, HALL}, fall(0.3), 0x8000)},
	{"behind", "long_hall", heard({"long_hall", "centre", "behind", F1, HALL}, fall(0.3), 0x8000)},
	{"right_with_reversed_stereo", "long_hall",
	 heard({"long_hall", "centre", "right", F1, HALL, false, true}, fall(0.2), 0)},
	{"left_with_reversed_stereo", "long_hall",
	 heard({"long_hall", "centre", "left", F1, HALL, false, true}, fall(0.2), 0xFFFF)},
	// The loudness falls by the path over the reach whatever the link's own maximum.
	{"a_quieter_link_falls_as_fast", "long_hall", heard({"long_hall", "start", "centre", 3 * F1 / 4, HALL}, F1 / 4, 0x8000)},
	{"through_the_open_door", "side_room",
	 heard({"side_room", "beside", "room", F1, HALL, true}, fall(0.1), 0xFFFF)},
	{"round_the_closed_door", "side_room",
	 [](SoundWorld &w) {
		 // With the door counted as shut, the way round takes seven steps, 140 of 200 units,
		 // against one step through the open door. The pan stays the same in both cases.
		 const qtools::grid_side_ref door = w.level.doors.at("door");
		 ASSERT_EQ(qtools::grid_path_steps(w.level.grid, w.level.spots.at("beside"), w.level.spots.at("room"), {door}), 7);
		 expect_heard(w, {"side_room", "beside", "room", F1, HALL, false}, fall(0.7), 0xFFFF);
	 }},
	{"a_one_shot_link_takes_no_entry", "long_hall",
	 [](SoundWorld &w) {
		 w.place(0, "centre");
		 const int robot = w.robot_at("right");
		 // A sound that does not loop is started and then left to itself, so -1 here does not mean
		 // failure; the two recorded starts show that both were played.
		 EXPECT_EQ(digi_link_sound_to_object2(SOUND, robot, 0, F1, HALL), -1);
		 EXPECT_EQ(digi_link_sound_to_pos2(SOUND, w.seg("left"), 0, w.centre("left"), 0, F1, HALL), -1);
		 EXPECT_EQ(w.entries_in_use(), 0);
		 const auto starts = w.calls_of("start_sound");
		 ASSERT_EQ(starts.size(), 2u);
		 EXPECT_EQ(starts[0].args, (std::vector<int>{Sounds[SOUND], fall(0.2), 0xFFFF, 0, -1, -1, -1}));
		 EXPECT_EQ(starts[1].args, (std::vector<int>{Sounds[SOUND], fall(0.2), 0, 0, -1, -1, -1}));
		 EXPECT_EQ(N_active_sound_objects, 0);
	 }},
	{"the_151st_link_fails", "long_hall",
	 [](SoundWorld &w) {
		 // Signatures count up one a link.
		 const int first = digi_link_sound_to_pos(SOUND, w.seg("far"), 0, w.centre("far"), 1, F1);
		 ASSERT_GE(first, 0);
		 for (int i = 1; i < MAX_SOUND_OBJECTS; ++i)
			 ASSERT_EQ(digi_link_sound_to_pos(SOUND, w.seg("far"), 0, w.centre("far"), 1, F1), first + i);
		 EXPECT_EQ(digi_link_sound_to_pos(SOUND, w.seg("far"), 0, w.centre("far"), 1, F1), -1);
		 // Object and side links share one table. The two failed links use up no signature, which
		 // is why the next success below gets first + MAX_SOUND_OBJECTS.
		 EXPECT_EQ(digi_link_sound_to_object(SOUND, 0, 1, F1), -1);
		 EXPECT_EQ(w.entries_in_use(), MAX_SOUND_OBJECTS);
		 // A freed entry is the next one taken, with the next signature.
		 digi_kill_sound_linked_to_segment(w.seg("far"), 0, -1);
		 EXPECT_EQ(w.entries_in_use(), 0);
		 EXPECT_EQ(digi_link_sound_to_pos(SOUND, w.seg("far"), 0, w.centre("far"), 1, F1), first + MAX_SOUND_OBJECTS);
	 }},
	{"a_dead_objects_sound_goes_at_the_next_update", "long_hall",
	 [](SoundWorld &w) {
		 w.place(0, "centre");
		 const int gone = w.robot_at("ahead"), reused = w.robot_at("behind");
		 ASSERT_GE(digi_link_sound_to_object(SOUND, gone, 1, F1), 0);
		 ASSERT_GE(digi_link_sound_to_object(SOUND, reused, 1, F1), 0);
		 ASSERT_EQ(N_active_sound_objects, 2);
		 // The channels are noted now because the entries are released by the update, and the stop
		 // calls must name them.
		 const int channel_gone = SoundObjects[0].channel, channel_reused = SoundObjects[1].channel;
		 // One dies; the other's slot goes to a new object in the same place.
		 obj_delete(gone);
		 obj_delete(reused);
		 // The slot is in use again, by another object of the same type and place. Only the
		 // signature tells them apart, so an entry that kept the bare slot number would follow the
		 // wrong robot.
		 ASSERT_EQ(w.robot_at("behind"), reused);
		 ASSERT_NE(Objects[reused].signature, SoundObjects[1].link.obj.objsignature);
		 w.rec.calls.clear();
		 digi_sync_sounds();
		 EXPECT_EQ(w.entries_in_use(), 0);
		 EXPECT_EQ(N_active_sound_objects, 0);
		 const auto stops = w.calls_of("stop_sound");
		 ASSERT_EQ(stops.size(), 2u);
		 EXPECT_EQ(stops[0].args, (std::vector<int>{channel_gone}));
		 EXPECT_EQ(stops[1].args, (std::vector<int>{channel_reused}));
	 }},
	{"of_five_ambient_sounds_the_fifth_starts_later", "long_hall",
	 [](SoundWorld &w) {
		 w.place(0, "centre");
		 // Links made while starts are held back are marked deferred and wait for an update. That
		 // lets one update meet all five at once, where four get channels and the last entry is
		 // left audible but without one.
		 Dont_start_sound_objects = 1;
		 const char *spots[] = {"right", "left", "ahead", "behind", "start"};
		 for (const char *spot : spots)
			 ASSERT_GE(digi_link_sound_to_pos(SOUND, w.seg(spot), 4, w.centre(spot), 1, F1 / 2), 0);
		 Dont_start_sound_objects = 0;
		 for (int i = 0; i < 5; ++i)
			 EXPECT_EQ(SoundObjects[i].flags, SNDOBJ_IN_USE | SNDOBJ_AT_SIDE | SNDOBJ_LOOPING | SNDOBJ_DEFERRED);
		 EXPECT_TRUE(w.calls_of("start_sound").empty()) << "linked while starts were held back";
		 digi_sync_sounds();
		 EXPECT_EQ(w.calls_of("start_sound").size(), 4u);
		 EXPECT_EQ(N_active_sound_objects, 4);
		 EXPECT_GT(SoundObjects[4].volume, 0);
		 EXPECT_EQ(SoundObjects[4].channel, -1);
		 // One ends; the fifth waits until its loudness changes.
		 digi_kill_sound_linked_to_segment(w.seg("right"), 4, SOUND);
		 EXPECT_EQ(N_active_sound_objects, 3);
		 digi_sync_sounds();
		 // A free channel alone does not start the waiting sound: its loudness is what it was, so
		 // the update passes it by.
		 EXPECT_EQ(SoundObjects[4].channel, -1);
		 // A step along the hall: the paths that were long come from the cache no more.
		 w.place(0, "centre", 0, 0, -20);
		 digi_sync_sounds();
		 EXPECT_GE(SoundObjects[4].channel, 0);
		 EXPECT_EQ(N_active_sound_objects, 4);
		 EXPECT_EQ(w.calls_of("start_sound").size(), 5u);
	 }},
	{"a_queued_sound_older_than_30_seconds_is_skipped", "long_hall",
	 [](SoundWorld &w) {
		 digi_start_sound_queued(1);
		 digi_start_sound_queued(2);
		 F64_RunTime = 20 * F1;
		 digi_start_sound_queued(3);
		 auto started = [&] {
			 std::vector<int> sounds;
			 for (const auto &c : w.calls_of("start_sound"))
				 sounds.push_back(c.args[0]);
			 return sounds;
		 };
		 EXPECT_EQ(started(), (std::vector<int>{Sounds[1]})) << "the others wait for the first";
		 EXPECT_EQ(SoundQ_num, 3);
		 // The first ends 31 seconds in: the second is too old by then, the third is not.
		 F64_RunTime = 31 * F1;
		 w.rec.finish(SoundQ_channel);
		 digi_sync_sounds();
		 EXPECT_EQ(started(), (std::vector<int>{Sounds[1], Sounds[3]}));
		 EXPECT_EQ(w.calls_of("start_sound").back().args, (std::vector<int>{Sounds[3], F1 + 1, 0x7FFF, 0, -1, -1, -1}));
		 EXPECT_EQ(SoundQ_num, 1);
	 }},
	{"a_sound_that_translates_to_255_plays_nothing", "long_hall",
	 [](SoundWorld &w) {
		 w.place(0, "centre");
		 // 255 in the translation table means no sound. Each way of starting a sound is tried
		 // below, since each has to stop before it takes an entry, a queue place or the looping
		 // slot.
		 Sounds[7] = 255;
		 // 254 and 255 are numbers the game data never fills.
		 for (const int n : {7, 254, 255}) {
			 SCOPED_TRACE(n);
			 EXPECT_EQ(digi_xlat_sound(n), -1);
			 EXPECT_EQ(digi_play_sample(n, F1), -1);
			 digi_play_sample_once(n, F1);
			 EXPECT_EQ(digi_play_sample_3d(n, 0x8000, F1, 0), -1);
			 digi_start_sound_queued(static_cast<short>(n));
			 digi_play_sample_looping(n, F1, -1, -1);
			 EXPECT_EQ(digi_link_sound_to_object(n, 0, 1, F1), -1);
			 EXPECT_EQ(digi_link_sound_to_object(n, 0, 0, F1), -1);
			 EXPECT_EQ(digi_link_sound_to_pos(n, w.seg("centre"), 0, w.centre("centre"), 1, F1), -1);
			 EXPECT_EQ(digi_link_sound_to_pos(n, w.seg("centre"), 0, w.centre("centre"), 0, F1), -1);
		 }
		 EXPECT_TRUE(w.calls_of("start_sound").empty());
		 EXPECT_EQ(w.entries_in_use(), 0);
		 EXPECT_EQ(SoundQ_num, 0);
		 EXPECT_EQ(digi_looping_sound, -1);
	 }},
};

void PrintTo(const edge_case &c, std::ostream *os)
{
	*os << c.name;
}

class SoundEdgeCase : public SoundWorld, public ::testing::WithParamInterface<std::tuple<edge_case, int>> {};

TEST_P(SoundEdgeCase, Holds)
{
	const auto &[c, segments] = GetParam();
	ASSERT_NO_FATAL_FAILURE(build(c.fixture, segments));
	c.run(*this);
}

// Each case runs alone and inside 1000 and 9000 segments with the same expected numbers, so the
// size of the mine must not change what is heard. Test names have to be unique and free of
// punctuation, hence right_alone and right_in_1000.
INSTANTIATE_TEST_SUITE_P(Layouts, SoundEdgeCase, ::testing::Combine(::testing::ValuesIn(edge_cases), ::testing::Values(0, 1000, 9000)),
                         [](const auto &info) {
	                         const int segments = std::get<1>(info.param);
	                         return std::string(std::get<0>(info.param).name) +
	                                (segments ? "_in_" + std::to_string(segments) : std::string("_alone"));
                         });

} // namespace

namespace {

// The rest on the long hall alone, the listener at its centre.
class SoundHall : public SoundWorld {
protected:
	void SetUp() override
	{
		SoundWorld::SetUp();
		ASSERT_NO_FATAL_FAILURE(build("long_hall", 0));
		place(0, "centre");
	}
};

struct refusal {
	const char *what;
	std::function<int(SoundHall &)> link;
};

// The links run in the loop, after the robot, the freed slot and the emptied sample are ready. A
// refusal must leave no trace: no entry taken and no back end call, even for the one that does not
// loop.
TEST_F(SoundHall, LinksRefuseWhatCannotBeHeard)
{
	const int robot = robot_at("ahead");
	const int freed = robot_at("behind");
	obj_delete(freed);
	GameSounds[Sounds[40]] = {};  // as "-lowmem" leaves it
	const refusal refusals[] = {
		{"a negative volume", [&](SoundHall &) { return digi_link_sound_to_object(SOUND, robot, 1, -1); }},
		{"no sound", [&](SoundHall &) { return digi_link_sound_to_object(-1, robot, 1, F1); }},
		{"no samples", [&](SoundHall &) { return digi_link_sound_to_object(40, robot, 1, F1); }},
		{"a negative object", [&](SoundHall &) { return digi_link_sound_to_object(SOUND, -1, 1, F1); }},
		{"an object past the highest", [&](SoundHall &) { return digi_link_sound_to_object(SOUND, Highest_object_index + 1, 1, F1); }},
		{"a free object slot", [&](SoundHall &) { return digi_link_sound_to_object(SOUND, freed, 1, F1); }},
		{"a free object slot, once", [&](SoundHall &) { return digi_link_sound_to_object(SOUND, freed, 0, F1); }},
		{"a negative segment", [&](SoundHall &h) { return digi_link_sound_to_pos(SOUND, -1, 0, h.centre("ahead"), 1, F1); }},
		{"a segment past the highest",
		 [&](SoundHall &h) { return digi_link_sound_to_pos(SOUND, Highest_segment_index + 1, 0, h.centre("ahead"), 1, F1); }},
		{"a side sound without samples", [&](SoundHall &h) { return digi_link_sound_to_pos(40, h.seg("ahead"), 0, h.centre("ahead"), 1, F1); }},
	};
	for (const refusal &r : refusals)
		EXPECT_EQ(r.link(*this), -1) << r.what;
	EXPECT_EQ(entries_in_use(), 0);
	EXPECT_TRUE(rec.calls.empty());
}

// Walks one link through its states: unchanged, louder, panned, out of reach, back again. An
// update should call the back end only for what differs, so the recorded operations are compared
// as a whole list.
TEST_F(SoundHall, EachUpdateFollowsTheListener)
{
	const int robot = robot_at("ahead");
	// A reach of 150: seven steps and a half.
	ASSERT_GE(digi_link_sound_to_object2(SOUND, robot, 1, F1, 120 * F1), 0);
	const sound_object &s = SoundObjects[0];
	const int channel = s.channel;
	ASSERT_GE(channel, 0);

	rec.calls.clear();
	digi_sync_sounds();
	EXPECT_TRUE(rec.calls.empty()) << "nothing changed";

	// Across the hall: louder or quieter and to one side.
	place(0, "centre", 0, 0, 5);
	digi_sync_sounds();
	EXPECT_EQ(rec.ops(), (std::vector<std::string>{"set_channel_volume"})) << "straight ahead still";
	rec.calls.clear();
	place(0, "right");
	digi_sync_sounds();
	EXPECT_EQ(rec.ops(), (std::vector<std::string>{"set_channel_volume", "set_channel_pan"}));
	EXPECT_LT(s.pan, 0x8000) << "the sound is now to the left";
	EXPECT_EQ(rec.channels[static_cast<std::size_t>(channel)].volume, s.volume);
	EXPECT_EQ(rec.channels[static_cast<std::size_t>(channel)].pan, s.pan);

	// Out of reach: the channel goes, the entry stays; back in reach it starts again.
	rec.calls.clear();
	// The start lies five steps behind the centre and the robot three ahead of it: 160 units, past
	// the reach of 150.
	place(0, "start");
	digi_sync_sounds();
	EXPECT_EQ(rec.ops(), (std::vector<std::string>{"stop_sound"}));
	EXPECT_EQ(s.flags & SNDOBJ_IN_USE, SNDOBJ_IN_USE);
	EXPECT_EQ(s.channel, -1);
	EXPECT_EQ(N_active_sound_objects, 0);
	place(0, "centre");
	digi_sync_sounds();
	ASSERT_EQ(calls_of("start_sound").size(), 1u);
	EXPECT_GE(s.channel, 0);
	EXPECT_EQ(N_active_sound_objects, 1);

	// The sound follows its object, and the listener is whatever the view is drawn from.
	rec.calls.clear();
	// With the robot as viewer the listener is at the sound, so it is at full volume although
	// object 0 has not moved.
	Viewer = &Objects[robot];
	digi_sync_sounds();
	EXPECT_EQ(s.volume, F1);
}

// Entries 0 to 2 are on the segment (two sounds on side 2, one on side 3), 3 and 4 on the robots.
// A kill by segment must match side and sound as well, with -1 for every sound on that side.
TEST_F(SoundHall, KillsBySideSoundAndObject)
{
	const int robot = robot_at("ahead"), other = robot_at("behind");
	const int side = seg("ahead");
	ASSERT_GE(digi_link_sound_to_pos(SOUND, side, 2, centre("ahead"), 1, F1), 0);
	ASSERT_GE(digi_link_sound_to_pos(SOUND + 1, side, 2, centre("ahead"), 1, F1), 0);
	ASSERT_GE(digi_link_sound_to_pos(SOUND, side, 3, centre("ahead"), 1, F1), 0);
	ASSERT_GE(digi_link_sound_to_object(SOUND, robot, 1, F1), 0);
	ASSERT_GE(digi_link_sound_to_object(SOUND, other, 1, F1), 0);
	ASSERT_EQ(N_active_sound_objects, 5);
	auto in_use = [] {
		std::vector<int> out;
		for (int i = 0; i < MAX_SOUND_OBJECTS; ++i)
			if (SoundObjects[i].flags & SNDOBJ_IN_USE)
				out.push_back(i);
		return out;
	};
	// A side number that belongs to no object, and an object number that belongs to no side.
	digi_kill_sound_linked_to_segment(robot, 0, -1);
	digi_kill_sound_linked_to_object(side);
	EXPECT_EQ(in_use(), (std::vector<int>{0, 1, 2, 3, 4}));
	digi_kill_sound_linked_to_segment(side, 2, SOUND + 1);
	EXPECT_EQ(in_use(), (std::vector<int>{0, 2, 3, 4}));
	digi_kill_sound_linked_to_segment(side, 2, 7);
	EXPECT_EQ(in_use(), (std::vector<int>{0, 2, 3, 4})) << "another sound";
	digi_kill_sound_linked_to_segment(side, 2, -1);
	EXPECT_EQ(in_use(), (std::vector<int>{2, 3, 4}));
	digi_kill_sound_linked_to_object(robot);
	EXPECT_EQ(in_use(), (std::vector<int>{2, 4}));
	EXPECT_EQ(N_active_sound_objects, 2);
	// One stop each for entries 1, 0 and 3; the kills that matched nothing made no call.
	EXPECT_EQ(calls_of("stop_sound").size(), 3u);
}

// Four sounds of different kinds are set up: one heard, one out of reach, one looping and one
// queued. Pausing takes their channels but keeps their settings, and resuming must start the three
// that can be heard, in the order queue, linked sound, looping sound.
TEST_F(SoundHall, PauseKeepsTheSoundsAndResumeStartsThemAgain)
{
	ASSERT_GE(digi_link_sound_to_object(SOUND, robot_at("ahead"), 1, F1), 0);
	ASSERT_GE(digi_link_sound_to_pos(SOUND + 1, seg("far"), 0, centre("far"), 1, F1 / 8), 0);
	ASSERT_EQ(SoundObjects[1].channel, -1) << "too far to be heard";
	digi_play_sample_looping(SOUND + 2, F1 / 2, 10, 20);
	digi_start_sound_queued(SOUND + 3);
	ASSERT_GE(SoundQ_channel, 0);
	const fix volume = SoundObjects[0].volume;
	rec.calls.clear();

	digi_pause_digi_sounds();
	EXPECT_EQ(rec.ops(), (std::vector<std::string>{"stop_sound", "stop_sound", "stop_all_channels"}));
	EXPECT_EQ(entries_in_use(), 2);
	EXPECT_EQ(SoundObjects[0].channel, -1);
	EXPECT_EQ(N_active_sound_objects, 0);
	EXPECT_EQ(digi_looping_channel, -1);
	EXPECT_EQ(digi_looping_sound, Sounds[SOUND + 2]) << "its settings stay";
	EXPECT_EQ(SoundQ_channel, -1);
	EXPECT_EQ(SoundQ_num, 1);

	rec.calls.clear();
	digi_resume_digi_sounds();
	const auto starts = calls_of("start_sound");
	ASSERT_EQ(starts.size(), 3u) << "the sound in reach, the queued one and the looping sound";
	EXPECT_EQ(starts[0].args, (std::vector<int>{Sounds[SOUND + 3], F1 + 1, 0x7FFF, 0, -1, -1, -1}));
	EXPECT_EQ(starts[1].args, (std::vector<int>{Sounds[SOUND], volume, 0x8000, SNDOBJ_LOOPING, -1, -1, 0}));
	EXPECT_EQ(starts[2].args, (std::vector<int>{Sounds[SOUND + 2], F1 / 2, 0x7FFF, 1, 10, 20, -1}));
	EXPECT_EQ(SoundObjects[1].channel, -1);
	EXPECT_EQ(N_active_sound_objects, 1);
}

// The second round reuses what the first has silenced, so it also shows that linking and queueing
// work again after a stop.
TEST_F(SoundHall, StopAndInitSilenceEverything)
{
	for (const bool init : {false, true}) {
		SCOPED_TRACE(init ? "init" : "stop");
		ASSERT_GE(digi_link_sound_to_object(SOUND, robot_at("ahead"), 1, F1), 0);
		digi_play_sample_looping(SOUND + 2, F1, -1, -1);
		digi_start_sound_queued(SOUND + 3);
		digi_start_sound_queued(SOUND + 4);
		ASSERT_EQ(N_active_sound_objects, 1);
		rec.calls.clear();
		init ? digi_init_sounds() : digi_stop_digi_sounds();
		EXPECT_EQ(entries_in_use(), 0);
		EXPECT_EQ(N_active_sound_objects, 0);
		EXPECT_EQ(digi_looping_sound, -1);
		EXPECT_EQ(digi_looping_channel, -1);
		EXPECT_EQ(SoundQ_num, 0);
		EXPECT_EQ(SoundQ_channel, -1);
		EXPECT_EQ(calls_of("stop_all_channels").size(), 1u);
		for (const sound_test::recorded_channel &c : rec.channels)
			EXPECT_FALSE(c.playing);
	}
}

TEST_F(SoundHall, TheLoopingSoundIsOneAtATime)
{
	digi_play_sample_looping(SOUND, F1 / 2, 3, 9);
	const int first = digi_looping_channel;
	ASSERT_GE(first, 0);
	EXPECT_EQ(calls_of("start_sound").back().args, (std::vector<int>{Sounds[SOUND], F1 / 2, 0x7FFF, 1, 3, 9, -1}));
	digi_play_sample_looping(SOUND + 1, F1, -1, -1);
	EXPECT_EQ(calls_of("stop_sound").back().args, (std::vector<int>{first}));
	digi_change_looping_volume(F1 / 4);
	EXPECT_EQ(calls_of("set_channel_volume").back().args, (std::vector<int>{digi_looping_channel, F1 / 4}));
	digi_pause_looping_sound();
	EXPECT_EQ(digi_looping_channel, -1);
	// Set while paused, the volume has no channel to go to; it is kept and shows in the start call
	// when the sound resumes.
	digi_change_looping_volume(F1 / 8);
	digi_unpause_looping_sound();
	EXPECT_EQ(calls_of("start_sound").back().args, (std::vector<int>{Sounds[SOUND + 1], F1 / 8, 0x7FFF, 1, -1, -1, -1}));
	digi_stop_looping_sound();
	EXPECT_EQ(digi_looping_sound, -1);
	rec.calls.clear();
	digi_unpause_looping_sound();
	EXPECT_TRUE(rec.calls.empty()) << "no looping sound to start";
}

// Of 40 requests, 0 to 30 are held and 31 to 39 dropped, one place fewer than the array has. Each
// turn of the loop checks that an update leaves a playing sound alone and moves on only after it
// has finished. The clock stands still, so none grows too old.
TEST_F(SoundHall, TheQueueHoldsThirtyOneAndPlaysThemInTurn)
{
	for (int i = 0; i < 40; ++i)
		digi_start_sound_queued(static_cast<short>(i));
	EXPECT_EQ(SoundQ_num, MAX_SOUND_QUEUE - 1);
	for (int played = 1; played < MAX_SOUND_QUEUE; ++played) {
		ASSERT_EQ(calls_of("start_sound").size(), static_cast<std::size_t>(played));
		EXPECT_EQ(calls_of("start_sound").back().args[0], Sounds[played - 1]);
		digi_sync_sounds();
		EXPECT_EQ(calls_of("start_sound").size(), static_cast<std::size_t>(played)) << "still playing";
		rec.finish(SoundQ_channel);
		digi_sync_sounds();
	}
	EXPECT_EQ(SoundQ_num, 0);
	EXPECT_EQ(SoundQ_channel, -1);
}

// In playback an object may sit in another slot than the one the link recorded. Giving the new
// robot the old signature imitates that; the old slot gets a fresh one so that only one object
// matches.
TEST_F(SoundHall, PlaybackFindsTheSoundsObjectBySignature)
{
	const int robot = robot_at("ahead");
	ASSERT_GE(digi_link_sound_to_object(SOUND, robot, 1, F1), 0);
	const fix heard_ahead = SoundObjects[0].volume;
	// The recorded object lives in another slot during playback, nearer the listener.
	const int moved = robot_at("centre");
	Objects[moved].signature = Objects[robot].signature;
	Objects[robot].signature = obj_get_signature();
	Newdemo_state = ND_STATE_PLAYBACK;
	digi_sync_sounds();
	ASSERT_EQ(entries_in_use(), 1);
	EXPECT_GT(SoundObjects[0].volume, heard_ahead);
	// Gone from the recording: object 0 stands in, whose signature does not match.
	Objects[moved].signature = obj_get_signature();
	digi_sync_sounds();
	EXPECT_EQ(entries_in_use(), 0);
}

struct xlat_case {
	const char *what;
	bool low_memory;
	int soundno;
	int xlat;
};

// In low memory a number goes through AltSounds before Sounds: 10 leads to 12 and on to 4, 13 to
// 11 and on to 5, while 11 leads to 255, which means none.
TEST_F(SoundHall, TranslationGoesThroughTheAlternatesWithLowMemory)
{
	Sounds[10] = 4;
	Sounds[11] = 5;
	Sounds[12] = 4;
	AltSounds[10] = 12;
	AltSounds[11] = 255;
	AltSounds[13] = 11;
	const xlat_case cases[] = {
		{"plain", false, 10, 4},    {"negative", false, -1, -1},        {"past the table", false, 256, -1},
		{"alternate", true, 10, 4}, {"no alternate", true, 11, -1},     {"alternate's sound", true, 13, 5},
	};
	for (const xlat_case &c : cases) {
		GameArg.SysLowMemory = c.low_memory;
		EXPECT_EQ(digi_xlat_sound(c.soundno), c.xlat) << c.what;
	}
	GameArg.SysLowMemory = 0;
	// Sounds 4, 10 and 12 all play index 4, and the search from the bottom stops at 4. Once entry
	// 5 no longer plays index 5, the next match for it is 11.
	EXPECT_EQ(digi_unxlat_sound(4), 4) << "the first game number of the sound";
	EXPECT_EQ(digi_unxlat_sound(5), 5);
	Sounds[5] = 255;
	EXPECT_EQ(digi_unxlat_sound(5), 11);
	Sounds[200] = 255;
	EXPECT_EQ(digi_unxlat_sound(200), 0) << "none";
	EXPECT_EQ(digi_unxlat_sound(-1), -1);
	GameArg.SysLowMemory = 1;
	// The search runs over AltSounds here, where entry 10 holds 12.
	EXPECT_EQ(digi_unxlat_sound(12), 10) << "through the alternates' table";
}

} // namespace
