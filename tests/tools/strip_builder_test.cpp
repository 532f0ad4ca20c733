// The side-scrolling strip: two lanes joined along their length, textures by lane and side,
// objects in either lane, the manifest's strip lines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "strip_builder.h"

namespace {

using qtools::strip_lane;

// The strip numbers its segments pairwise along x, so a length of 3 gives six. The test fills the
// options, builds the level once and then reads lanes, textures, objects and manifest from that
// one result.
TEST(StripBuilder, TwoLanesJoinedAlongTheirLength)
{
	qtools::strip_options o;
	o.length = 3;
	// Six different values, so that sides mixed up with each other show: side 1 must come back as
	// 12. The camera lane's bases stay as they are, and its side 1 must still give 1.
	o.play.base = {11, 12, 13, 14, 15, 16};
	o.camera.overlay[4] = 0x4000 | 21;
	qtools::strip_object robot{strip_lane::play, 2, qtools::grid_object(2)};
	qtools::strip_object light{strip_lane::camera, 0, qtools::grid_object(13)};
	o.objects = {robot, light};
	qtools::grid_level g = qtools::strip_level(o);

	ASSERT_EQ(g.level.segments.size(), 6u);
	for (int x = 0; x < 3; ++x) {
		// The play segment is 2 * x and the camera segment 2 * x + 1. So the object at play
		// position 2 is expected in segment 4, and the one at camera position 0 in segment 1.
		const int play = qtools::strip_segment(strip_lane::play, x), camera = qtools::strip_segment(strip_lane::camera, x);
		SCOPED_TRACE(x);
		EXPECT_EQ(g.cell_of(play).z, 0);
		EXPECT_EQ(g.cell_of(camera).z, -1);
		EXPECT_EQ(g.cell_of(play).x, x);
		// The camera lane lies on the play lane's -z side, the two open to each other.
		EXPECT_EQ(g.neighbour(play, qtools::grid_side("-z")), camera);
		EXPECT_EQ(g.neighbour(camera, qtools::grid_side("+z")), play);
		// The lanes alternate, so the next play segment is two further on; at x = 2, the last of
		// three, -1 stands for no neighbour.
		EXPECT_EQ(g.neighbour(play, qtools::grid_side("+x")), x < 2 ? play + 2 : -1);
		EXPECT_EQ(g.side(play, 1).base, 12);
		EXPECT_EQ(g.side(camera, 4).overlay, 0x4000 | 21);
		EXPECT_EQ(g.side(camera, 1).base, 1);
	}
	ASSERT_EQ(g.level.game.objects.size(), 2u);
	const qtools::level_layout l = qtools::object_record_layout(g.level.game.objects[0], 31);
	EXPECT_EQ(g.level.game.objects[0].get(l, "segnum"), 4);
	EXPECT_EQ(g.level.game.objects[1].get(qtools::object_record_layout(g.level.game.objects[1], 31), "segnum"), 1);

	const std::string manifest = qtools::write_strip(o).manifest();
	EXPECT_NE(manifest.find("strip length 3 size 20\n"), std::string::npos);
	EXPECT_NE(manifest.find("strip 2 play 4 camera 5\n"), std::string::npos);
	// Cell 5 is the camera lane at x = 2: 3 is the camera cell before it, 4 the play cell beside
	// it, and the other four sides are closed.
	EXPECT_NE(manifest.find("cell 5 2 0 -1 neighbours 3 -1 -1 -1 4 -1\n"), std::string::npos);
}

TEST(StripBuilder, RefusesAnEmptyStripAndObjectsOffIt)
{
	qtools::strip_options o;
	o.length = 0;
	EXPECT_THROW(qtools::strip_level(o), std::invalid_argument);
	o.length = 2;
	// Positions start at 0, so 2 is the first one past a strip of length 2. The length must be
	// valid by now, or the throw would be about it and not about the object.
	o.objects = {{strip_lane::play, 2, qtools::grid_object(2)}};
	EXPECT_THROW(qtools::strip_level(o), std::invalid_argument);
}

} // namespace
