// The builder's path-distance layouts: the distances they promise, kept when a big mine
// surrounds them.
#include <gtest/gtest.h>

#include "path_fixtures.h"

namespace {

// Measures walking distances between named spots of small layouts, first alone and then inside
// mines of 1000 and 9000 segments. Each row of the table is one promise, and the test builds its
// layout anew for every size. A row may shut one door, which forces the path onto a detour. The
// step count must be the same at every size.
struct promise {
	const char *fixture;
	const char *from, *to;
	int steps;
	const char *blocked_door;  // null: every door open
};

// The door is what separates the two beside-room rows: 1 step through it, 7 around it.
const promise promises[] = {
	{"bent_corridor", "near", "far", 10, nullptr},
	{"bent_corridor", "near", "corner", 2, nullptr},
	{"side_room", "beside", "room", 1, nullptr},
	{"side_room", "beside", "room", 7, "door"},
	{"side_room", "detour", "room", 5, "door"},
	{"side_room", "start", "end", 11, "door"},
	{"long_hall", "centre", "right", 2, nullptr},
	{"long_hall", "start", "far", 19, nullptr},
};

TEST(PathFixtures, KeepTheirDistancesInsideBigMines)
{
	for (const promise &p : promises)
		for (const int segments : {0, 1000, 9000}) {
			SCOPED_TRACE(std::string(p.fixture) + " " + p.from + "-" + p.to + " in " + std::to_string(segments));
			qtools::path_fixture f = qtools::path_fixture_named(p.fixture);
			// Taken before in_mine replaces f, since the numbering check below needs the size of
			// the bare layout.
			const int layout_cells = static_cast<int>(f.grid.level.segments.size());
			if (segments) {
				f = qtools::in_mine(f, segments);
				ASSERT_EQ(static_cast<int>(f.grid.level.segments.size()), segments);
			}
			std::vector<qtools::grid_side_ref> blocked;
			if (p.blocked_door)
				blocked.push_back(f.doors.at(p.blocked_door));
			// Spots and doors are looked up in the current f, so they follow the layout to its
			// place in the mine.
			EXPECT_EQ(qtools::grid_path_steps(f.grid, f.spots.at(p.from), f.spots.at(p.to), blocked), p.steps);
			// The layout comes last, after the filler and the cell that joins them.
			for (const auto &[name, cell] : f.spots)
				EXPECT_GE(f.grid.segment_at(cell), (segments ? segments : layout_cells) - layout_cells) << name;
		}
}

TEST(PathFixtures, RefuseAMineTooSmallAndAnUnknownName)
{
	EXPECT_THROW(qtools::in_mine(qtools::long_hall(), 100), std::invalid_argument);
	EXPECT_THROW(qtools::path_fixture_named("maze"), std::invalid_argument);
}

} // namespace
