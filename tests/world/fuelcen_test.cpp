// Energy and repair centres: what they give by special and want, the charging sound's spacing,
// the refill of their stock only while the player is elsewhere; the saved-game blocks of
// stations, robot makers and the reactor's sides: both byte orders, every truncation, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "combat/matcen.h"
#include "flight_fixture.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "record_writer.h"
#include "util/physfsx.h"
#include "world/fuelcen.h"
#include "world/segment.h"

namespace {

using namespace flight_test;

// Fixture for every test here: a row of four cells, each with a different role, so that a test
// picks a behaviour by segment number. Cell 0 makes robots, 1 is an energy centre, 2 a repair
// centre and 3 is plain.
class Stations : public world {
protected:
	void SetUp() override
	{
		// The base sets up first, so that nothing it does can replace the clock and level set
		// below.
		world::SetUp();
		// An eighth of a second per frame makes the amounts exact in fixed point: 25 a second
		// gives 3.125 a frame.
		FrameTime = F1_0 / 8;
		GameTime64 = 100 * F1_0;
		PlayerSegment = nullptr;
		build("size 20\ncells 0..3 0 0\nspecial 1 0 0 energy\nspecial 2 0 0 repair\nmatcen 0 0 0 robots 1\n");
	}
	void TearDown() override
	{
		Game_mode = GAME_MODE_OVER;
		world::TearDown();
	}

	// A segment's value is used as its index into Station, so this is meant for segments that have
	// a station; the tests ask it for 1 and 2.
	int station_of(int seg) const { return Segment2s[seg].value; }

	PHYSFSX_file file(const std::string &bytes)
	{
		// One file name serves all blocks, so each call replaces the bytes of the call before. The
		// tests read each block before they ask for the next.
		put("block.sav", bytes);
		return PHYSFSX_file(PHYSFSX_openReadBuffered("block.sav"));
	}
};

// Every multi-byte field reversed, record by record.
std::string big_endian(std::string bytes, const qtools::record_layout &layout)
{
	// Flattens the layout to one size per value: a field with a count of 3 adds three entries,
	// since each element is reversed by itself.
	std::vector<int> sizes;
	for (const qtools::record_field &f : layout)
		for (int k = 0; k < f.count; ++k)
			sizes.push_back(qtools::field_size(f.kind));
	// The size index wraps at the end of the layout, so records lying back to back are all
	// converted. With sizes 4 and 2, bytes 0 to 3 and 4 to 5 are reversed, then 6 to 9 as the next
	// record. The bytes must be whole records and the layout not empty.
	for (std::size_t at = 0, f = 0; at < bytes.size(); at += static_cast<std::size_t>(sizes[f]), f = (f + 1) % sizes.size())
		std::reverse(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + sizes[f]);
	return bytes;
}

TEST_F(Stations, CentresGiveTwentyFiveASecondOfWhatTheyHoldAtMostWhatIsWanted)
{
	// At most 25 / 8 = 3.125 is given per call: wanting 50 gives 3.125, wanting 1 gives 1, and a
	// want of 0 or below gives 0. The plain cell and the robot maker give nothing.
	struct row {
		int seg;
		double wanted, fuel, shields;
	} rows[] = {{1, 50, 3.125, 0}, {1, 1, 1, 0}, {2, 50, 0, 3.125}, {2, 0.5, 0, 0.5},
	            {2, 0, 0, 0},    {2, -5, 0, 0}, {3, 50, 0, 0},   {0, 50, 0, 0}};
	for (const row &r : rows) {
		// Both calls are made on each segment, so an energy centre is also shown to give no
		// shields and a repair centre no fuel.
		EXPECT_EQ(fuelcen_give_fuel(&Segments[r.seg], units(r.wanted)), units(r.fuel)) << r.seg << " " << r.wanted;
		EXPECT_EQ(repaircen_give_shields(&Segments[r.seg], units(r.wanted)), units(r.shields)) << r.seg << " " << r.wanted;
		EXPECT_EQ(PlayerSegment, &Segments[r.seg]);
	}
	EXPECT_EQ(Station[station_of(1)].capacity, Fuelcen_max_amount) << "giving takes nothing from the stock";
	EXPECT_EQ(fuelcen_give_fuel(nullptr, F1_0), 0);
	EXPECT_EQ(PlayerSegment, nullptr) << "no segment is remembered too";
	// The log is started just before a single call, which must account for the one expected entry.
	start_log();
	fuelcen_give_fuel(&Segments[1], F1_0);
	EXPECT_EQ(logged("detect_escort_goal_accomplished"), std::vector<std::string>{"detect_escort_goal_accomplished -4"});
}

TEST_F(Stations, TheChargingSoundPlaysAtMostEveryQuarterSecond)
{
	// F1_0 / 20 is 3276 raw and a quarter second 16384, so five frames (16380) fall just short and
	// the sound returns on the sixth (19656). That meets both bounds checked below, the upper one
	// being 19660.
	FrameTime = F1_0 / 20;
	const auto charging = [&] {
		int n = 0;
		// Counts all such sounds recorded so far, so callers compare the count before and after a
		// call.
		for (const sound_test::recorded_call &c : sound.calls)
			n += c.op == "start_sound" && c.args[0] == digi_xlat_sound(SOUND_REFUEL_STATION_GIVING_FUEL);
		return n;
	};
	std::vector<fix64> times;
	for (int f = 0; f < 40; ++f) {
		const int before = charging();
		fuelcen_give_fuel(&Segments[1], 50 * F1_0);
		if (charging() > before)
			times.push_back(GameTime64);
		GameTime64 += FrameTime;
	}
	// Plays six frames apart fit seven times into 40 frames if the first call sounds, and six
	// times if the first sound comes on frame 6.
	ASSERT_GE(times.size(), 6u);
	for (std::size_t i = 1; i < times.size(); ++i) {
		EXPECT_GT(times[i] - times[i - 1], F1_0 / 4);
		EXPECT_LE(times[i] - times[i - 1], F1_0 / 4 + FrameTime);
	}
	// A new level's clock starts below the last time: the sound comes back at once.
	GameTime64 = F1_0;
	const int before = charging();
	// The same count is used for the repair centre, which must therefore start the same sound.
	repaircen_give_shields(&Segments[2], 50 * F1_0);
	EXPECT_EQ(charging(), before + 1);
}

TEST_F(Stations, StocksRefillOnlyWhileThePlayerIsElsewhere)
{
	fuelcen &energy = Station[station_of(1)];
	fuelcen &repair = Station[station_of(2)];
	energy.capacity = repair.capacity = 50 * F1_0;
	PlayerSegment = &Segments[1];
	fuelcen_update_all();
	EXPECT_EQ(energy.capacity, 50 * F1_0);
	// One call adds FrameTime to the stock, which is one unit a second.
	EXPECT_EQ(repair.capacity, 50 * F1_0 + FrameTime);
	PlayerSegment = &Segments[3];
	fuelcen_update_all();
	EXPECT_EQ(energy.capacity, 50 * F1_0 + FrameTime);
	// One raw unit below the maximum, so adding a whole FrameTime would overshoot and the stock
	// must stop at the limit.
	energy.capacity = Fuelcen_max_amount - 1;
	fuelcen_update_all();
	EXPECT_EQ(energy.capacity, Fuelcen_max_amount);
}

TEST_F(Stations, SavedBlocksReadInBothByteOrders)
{
	const qtools::record_layout sl = qtools::station_layout(), ml = qtools::robot_maker_layout(),
	                            cl = qtools::reactor_sides_layout();
	std::vector<qtools::record_values> stations;
	// Types 1 to 3 and segments 3 down to 1 stay within what the reader accepts for this level,
	// and differ between records so that a mix-up shows.
	for (int i = 0; i < 3; ++i) {
		qtools::record_values v = qtools::sample_values(sl, i);
		qtools::set_value(v, sl, "type", 1 + i);
		qtools::set_value(v, sl, "segnum", 3 - i);
		stations.push_back(v);
	}
	qtools::record_values maker = qtools::sample_values(ml, 1);
	qtools::set_value(maker, ml, "segnum", 0);
	// Station 2 exists only once the three stations are read, so the station block has to be read
	// before this one.
	qtools::set_value(maker, ml, "fuelcen_num", 2);
	qtools::record_values sides = qtools::zero_values(cl);
	qtools::set_value(sides, cl, "num_links", 2);
	qtools::set_values(sides, cl, "seg", {1, 3});
	qtools::set_values(sides, cl, "side", {2, 5});
	for (int swap : {0, 1}) {
		std::string s = qtools::write_records(sl, stations), m = qtools::write_records(ml, {maker}),
		            c = qtools::write_records(cl, {sides});
		// Only the bytes change; the expected values below are the same for both orders.
		if (swap)
			s = big_endian(s, sl), m = big_endian(m, ml), c = big_endian(c, cl);
		PHYSFSX_file fs = file(s);
		ASSERT_TRUE(fuelcen_read_block(fs.get(), 3, swap));
		EXPECT_EQ(Num_fuelcenters, 3);
		EXPECT_EQ(Station[2].type, 3);
		EXPECT_EQ(Station[2].segnum, 1);
		EXPECT_EQ(Station[1].timer, qtools::get_value(stations[1], sl, "timer"));
		EXPECT_EQ(Station[0].center.z, qtools::get_value(stations[0], sl, "center", 2));
		PHYSFSX_file fm = file(m);
		ASSERT_TRUE(matcen_info_read_block(fm.get(), 1, swap));
		EXPECT_EQ(Num_robot_centers, 1);
		EXPECT_EQ(RobotCenters[0].fuelcen_num, 2);
		EXPECT_EQ(RobotCenters[0].interval, qtools::get_value(maker, ml, "interval"));
		PHYSFSX_file fc = file(c);
		ASSERT_TRUE(control_center_triggers_read_block(fc.get(), swap));
		EXPECT_EQ(ControlCenterTriggers.num_links, 2);
		EXPECT_EQ(ControlCenterTriggers.side[1], 5);
	}
}

TEST_F(Stations, ACutBlockChangesNothing)
{
	const qtools::record_layout sl = qtools::station_layout();
	qtools::record_values v = qtools::zero_values(sl);
	// A type of 0 would be refused by itself. With 1 the whole block is valid, so a refusal can
	// only come from the cut.
	qtools::set_value(v, sl, "type", 1);
	const std::string whole = qtools::write_records(sl, {v, v});
	const int stations = Num_fuelcenters;
	const fuelcen first = Station[0];
	// Runs from an empty file to one byte short. Cuts in the second record show that a complete
	// first record is not enough to change the count.
	for (std::size_t cut = 0; cut < whole.size(); ++cut) {
		PHYSFSX_file f = file(whole.substr(0, cut));
		EXPECT_FALSE(fuelcen_read_block(f.get(), 2, 0)) << cut;
		EXPECT_EQ(Num_fuelcenters, stations);
		EXPECT_EQ(Station[0].segnum, first.segnum);
	}
	const qtools::record_layout ml = qtools::robot_maker_layout(), cl = qtools::reactor_sides_layout();
	const std::string maker = qtools::write_records(ml, {qtools::zero_values(ml)});
	const std::string sides = qtools::write_records(cl, {qtools::zero_values(cl)});
	const int makers = Num_robot_centers;
	const control_center_triggers level_sides = ControlCenterTriggers;
	// The block holds 0 links, so a 1 that survives shows that nothing was taken from it.
	ControlCenterTriggers.num_links = 1;
	for (std::size_t cut = 0; cut < maker.size(); ++cut) {
		PHYSFSX_file f = file(maker.substr(0, cut));
		EXPECT_FALSE(matcen_info_read_block(f.get(), 1, 1)) << cut;
		EXPECT_EQ(Num_robot_centers, makers);
	}
	for (std::size_t cut = 0; cut < sides.size(); ++cut) {
		PHYSFSX_file f = file(sides.substr(0, cut));
		EXPECT_FALSE(control_center_triggers_read_block(f.get(), 0)) << cut;
		EXPECT_EQ(ControlCenterTriggers.num_links, 1);
	}
	// The triggers are global, so the level's own are put back.
	ControlCenterTriggers = level_sides;
}

TEST_F(Stations, BlocksNamingWhatTheLevelLacksAreRefused)
{
	const qtools::record_layout sl = qtools::station_layout(), ml = qtools::robot_maker_layout(),
	                            cl = qtools::reactor_sides_layout();
	// Types 1 to 4 and segments 0 to 3 pass; the values just outside, a count of 71 and a negative
	// count are refused.
	struct station_row {
		int type, segnum, n;
		bool ok;
	} stations[] = {{1, 0, 1, true}, {4, 3, 1, true}, {0, 0, 1, false},  {5, 0, 1, false},
	                {1, -1, 1, false}, {1, 4, 1, false}, {1, 0, 71, false}, {1, 0, -1, false}};
	for (const station_row &r : stations) {
		qtools::record_values v = qtools::zero_values(sl);
		qtools::set_value(v, sl, "type", r.type);
		qtools::set_value(v, sl, "segnum", r.segnum);
		// At least one record is written, because a count of -1 cast to size_t would ask for a
		// huge vector. The row with 71 gets all its records, so it is not refused for being short.
		const std::vector<qtools::record_values> recs(static_cast<std::size_t>(std::max(r.n, 1)), v);
		PHYSFSX_file f = file(qtools::write_records(sl, recs));
		EXPECT_EQ(fuelcen_read_block(f.get(), r.n, 0), r.ok) << r.type << " " << r.segnum << " " << r.n;
	}
	// The refused blocks left the count of the last accepted one. The rows below rely on it: with
	// one station, maker station 0 is valid and 1 is not.
	ASSERT_EQ(Num_fuelcenters, 1);
	struct maker_row {
		int segnum, station, n;
		bool ok;
	} makers[] = {{0, 0, 1, true}, {0, 1, 1, false}, {0, -1, 1, false}, {9, 0, 1, false}, {0, 0, 21, false}};
	for (const maker_row &r : makers) {
		qtools::record_values v = qtools::zero_values(ml);
		qtools::set_value(v, ml, "segnum", r.segnum);
		qtools::set_value(v, ml, "fuelcen_num", r.station);
		const std::vector<qtools::record_values> recs(static_cast<std::size_t>(r.n), v);
		PHYSFSX_file f = file(qtools::write_records(ml, recs));
		EXPECT_EQ(matcen_info_read_block(f.get(), r.n, 0), r.ok) << r.segnum << " " << r.station << " " << r.n;
	}
	// The number of links is brought into 0 to 10: 14 keeps 10 and -3 keeps 0. Only links in use
	// are checked, so segment 40 and side 9 pass when there are none.
	struct sides_row {
		int links, seg, side;
		bool ok;
		int kept;
	} sides[] = {{1, 3, 5, true, 1}, {1, 4, 0, false, 0}, {1, 0, 6, false, 0}, {1, -1, 0, false, 0}, {14, 0, 0, true, 10},
	             {-3, 40, 9, true, 0}};
	for (const sides_row &r : sides) {
		qtools::record_values v = qtools::zero_values(cl);
		qtools::set_value(v, cl, "num_links", r.links);
		qtools::set_values(v, cl, "seg", std::vector<int64_t>(10, r.seg));
		qtools::set_values(v, cl, "side", std::vector<int64_t>(10, r.side));
		// Cleared for each row, so that a refused block is seen to leave 0 and not the count of an
		// earlier row.
		ControlCenterTriggers.num_links = 0;
		PHYSFSX_file f = file(qtools::write_records(cl, {v}));
		EXPECT_EQ(control_center_triggers_read_block(f.get(), 0), r.ok) << r.links << " " << r.seg << " " << r.side;
		EXPECT_EQ(ControlCenterTriggers.num_links, r.kept);
	}
}

} // namespace
