// The level start's tables: the ambient sounds of animated walls (one for a see-through wall with
// the same overlay on both faces) and the first game's powerups in a network game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/eclip.h"
#include "data/gamedata.h"
#include "net/multi.h"
#include "view/hud.h"
#include "world/netgame_powerups.h"
#include "world/object.h"
#include "world/sound_sources.h"
#include "world/wall_fixture.h"
#include "flight_fixture.h"

namespace {

using namespace wall_test;

// Checks two tables applied as a level starts: which wall sides get an ambient sound, and which
// powerups are swapped or removed under the first game's rules. Each test builds a tiny mine, sets
// the global tables, calls the function and reads the result back from the linked sounds, the
// objects or the log. The overlay numbers must match the last number of the texture lines in the
// cases.
constexpr int OVERLAY = 7, OTHER_OVERLAY = 8, HUM = 42;

struct sources_case {
	const char *name;
	std::string mine;
	std::vector<std::pair<int, int>> linked;  // segment and side of each ambient sound
};

void PrintTo(const sources_case &c, std::ostream *os)
{
	*os << c.name;
}

class SoundSources : public walls, public ::testing::WithParamInterface<sources_case> {
protected:
	void TearDown() override
	{
		// Undoes the test's writes to the global tables before the base fixture takes its own
		// state down; -1 stands for no effect and no sound.
		for (int t : {OVERLAY, OTHER_OVERLAY})
			TmapInfo[t].eclip_num = -1;
		Effects[3].sound_num = -1;
		walls::TearDown();
	}
};

TEST_P(SoundSources, OneSoundForEachAnimatedSideSharedWallsOnce)
{
	const sources_case &c = GetParam();
	build("cells 0..2 0 0\n" + c.mine);
	// No other texture may carry an effect, or its sides could add sounds to the list.
	for (int t = 0; t < MAX_TEXTURES; ++t)
		TmapInfo[t].eclip_num = -1;
	// Both overlays share one effect and so one sound. Two faces with different overlays can then
	// differ only by texture number, which is what the shared-wall rule has to compare.
	TmapInfo[OVERLAY].eclip_num = TmapInfo[OTHER_OVERLAY].eclip_num = 3;
	Effects[3].sound_num = HUM;
	set_sound_sources();
	std::vector<std::pair<int, int>> linked;
	// Walks segments and then sides in rising order, so the expected pairs must be listed in that
	// order too.
	for (int seg = 0; seg <= Highest_segment_index; ++seg)
		for (int side = 0; side < MAX_SIDES_PER_SEGMENT; ++side)
			if (linked_at(HUM, seg, side))
				linked.emplace_back(seg, side);
	EXPECT_EQ(linked, c.linked);
	EXPECT_EQ(Dont_start_sound_objects, 0);
}

// Side 2 faces +x and side 0 faces -x, so {0, 2} and {1, 0} are the two faces of one wall. With
// overlay 7 on both, only the lower segment's face sounds; with 7 and 8, both do. An open side
// without a wall stays silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSources,
    ::testing::Values(
        sources_case{"see_through_wall_same_overlay_both_faces",
                     "wall 0 0 0 +x illusion\ntexture 0 0 0 +x 1 7\ntexture 1 0 0 -x 1 7\n", {{0, 2}}},
        sources_case{"see_through_wall_other_overlay_behind",
                     "wall 0 0 0 +x illusion\ntexture 0 0 0 +x 1 7\ntexture 1 0 0 -x 1 8\n", {{0, 2}, {1, 0}}},
        sources_case{"open_side_without_a_wall", "texture 0 0 0 +x 1 7\n", {}},
        sources_case{"solid_side", "texture 2 0 0 +x 1 7\n", {{2, 2}}}),
    [](const auto &info) { return std::string(info.param.name); });

// When becomes equals id, the powerup has no first-game form and stays as it is, with an empty
// message.
struct bash_case {
	int id;
	int becomes;  // -1: removed
	const char *message;
};

void PrintTo(const bash_case &c, std::ostream *os)
{
	*os << "id " << c.id;
}

// The last console-only line (after its time stamp), or "" for none.
std::string bash_line()
{
	std::string last;
	// Later matches overwrite earlier ones, so the last one wins. Skipping two characters drops
	// the bracket and space that end the time stamp.
	for (const std::string &l : flight_test::logged())
		if (const std::size_t at = l.find("] bashing"); at != std::string::npos)
			last = l.substr(at + 2);
	// Only line breaks are trimmed: the smine message ends in a space that the comparison needs.
	while (!last.empty() && last.back() == '\n')
		last.pop_back();
	return last;
}

class FirstGamePowerups : public walls, public ::testing::WithParamInterface<bash_case> {
protected:
	void TearDown() override
	{
		// Netgame is global, so a switch left on would change powerups in later tests.
		Netgame = {};
		walls::TearDown();
	}
};

TEST_P(FirstGamePowerups, ReplaceOrRemoveWithTheirLines)
{
	const bash_case &c = GetParam();
	build("cells 0 0 0\n");
	vms_vector at;
	compute_segment_center(at, &Segments[0]);
	const int n = obj_create(OBJ_POWERUP, static_cast<uint8_t>(c.id), 0, at, nullptr, F1_0, CT_POWERUP, MT_NONE,
	                         RT_POWERUP);
	ASSERT_GE(n, 0);
	Netgame = {};
	EXPECT_EQ(bash_to_first(n), 0) << "the switch off changes nothing";
	EXPECT_EQ(Objects[n].id, c.id);
	Netgame.first_game_weapons = 1;
	// Starts both counters above zero so that their reset shows, even for id 13, which is not
	// replaced.
	MaxPowerupsAllowed[c.id] = PowerupsInMine[c.id] = 3;
	// Started after the call with the switch off, so the line read below comes from the second
	// call.
	flight_test::start_log();
	// The result is 1 for a replaced or removed powerup and 0 for one left alone.
	EXPECT_EQ(bash_to_first(n), c.becomes != c.id);
	EXPECT_EQ(MaxPowerupsAllowed[c.id] + PowerupsInMine[c.id], 0) << "the id's cap and count, whatever follows";
	if (c.becomes < 0)
		EXPECT_EQ(Objects[n].type, OBJ_NONE);
	else
		EXPECT_EQ(Objects[n].id, c.becomes);
	EXPECT_EQ(bash_line(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstGamePowerups,
                         ::testing::Values(bash_case{28, 13, "bashing gauss to vulcan"},
                                           bash_case{30, 14, "bashing helix to spread"},
                                           bash_case{31, 16, "bashing omega to fusion"},
                                           bash_case{36, -1, "bashing afterburner to obj_none"},
                                           bash_case{42, 17, "bashing smine to proxy "},
                                           bash_case{44, 20, "bashing merc and merc 4 pack to smart"},
                                           bash_case{45, 21, "bashing earthshaker to mega"},
                                           bash_case{13, 13, ""}));

// Shares the fixture but is no table case, so it must not call GetParam.
TEST_F(FirstGamePowerups, AnItemNotAllowedBecomesAShieldUnlessItHasAFirstGameForm)
{
	build("cells 0 0 0\n");
	vms_vector at;
	compute_segment_center(at, &Segments[0]);
	Netgame.first_game_weapons = 0;
	const int vulcan = obj_create(OBJ_POWERUP, 13, 0, at, nullptr, F1_0, CT_POWERUP, MT_NONE, RT_POWERUP);
	flight_test::start_log();
	// The caller's name for the item goes into the message as given.
	bash_to_shield(vulcan, "vulcan");
	EXPECT_EQ(Objects[vulcan].id, 2);
	EXPECT_EQ(bash_line(), "bashing vulcan to shield");
	Netgame.first_game_weapons = 1;
	const int gauss = obj_create(OBJ_POWERUP, 28, 0, at, nullptr, F1_0, CT_POWERUP, MT_NONE, RT_POWERUP);
	// With the switch on, the first-game form goes ahead of the shield: 28 becomes 13, not 2.
	bash_to_shield(gauss, "gauss");
	EXPECT_EQ(Objects[gauss].id, 13) << "the first game's vulcan, not a shield";
}

} // namespace
