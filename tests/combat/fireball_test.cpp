// Explosions: blast damage by distance and kind, mine chains, the guided missile's lost
// strength, delayed deaths with their debris and drops, and exploding walls with their records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive_fixture.h"
#include "combat/damage.h"
#include "combat/laser.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "explosion_fixture.h"
#include "util/physfsx.h"
#include "world/collide.h"
#include "world/segment.h"
#include "world/wall.h"

namespace {

using namespace combat_test;

// Reads a fix as 16.16 fixed point, so 98304 becomes 1.5. The debris check uses it to compare
// lifetimes in plain seconds.
double f2fl(fix f)
{
	return f / 65536.0;
}

class Blast : public world {};

// A blast of 40.0 damage over 20 units from the centre of cell 0 (10, 10, 10).
constexpr fix MAX_DAMAGE = 40 * F1, MAX_DISTANCE = 20 * F1;

// Goes off in segment 0 with no source object. A parent of -1 means nobody fired it, and the
// default force of 0 leaves damage as the effect under test; the mine case passes a force of its
// own.
void blast_at_centre(int parent = -1, fix force = 0)
{
	object_create_badass_explosion(nullptr, 0, units(10, 10, 10), F1, VCLIP_SMALL_EXPLOSION, MAX_DAMAGE, MAX_DISTANCE,
	                               force, parent);
}

TEST_F(Blast, DamageFallsOffLinearlyToNothingAtTheRadius)
{
	build("cells 0..1 0 0\n");
	struct row {
		double distance;
		fix damage;
	};
	// The expected damage is 40 * (1 - d / 20), so 5 units away gives 30. A robot exactly 10 units
	// away stands at x = 20, on the side the two cells share, and is put in cell 1.
	for (const row r : {row{0, 40 * F1}, row{10, 20 * F1}, row{5, 30 * F1}, row{19.999, 0}, row{20, 0}}) {
		const int n = robot(1, units(10 + r.distance, 10, 10), r.distance < 10 ? 0 : 1);
		ASSERT_GE(n, 0);
		blast_at_centre();
		const fix taken = 100 * F1 - Objects[n].shields;
		// A damage of 0 in a row means "below 0.01" and not exactly nothing: at 19.999 units the
		// formula still yields about 0.002.
		if (r.damage)
			EXPECT_EQ(taken, r.damage) << r.distance;
		else
			EXPECT_LT(taken, F1 / 100) << r.distance;
		// Removes the target so that the next row's blast meets one fresh robot with full shields.
		obj_delete(n);
	}
}

TEST_F(Blast, AWallBetweenKeepsTheBlastOff)
{
	build("cells 0..1 0 0\nwall 0 0 0 +x closed\n");
	// At 15 units this robot is well inside the radius and would lose 10 without the wall. The one
	// on the near side, 5 units away, loses 30 and so proves that the blast took place.
	const int behind = robot(1, units(25, 10, 10), 1);
	const int open_side = robot(1, units(15, 10, 10), 0);
	blast_at_centre();
	EXPECT_EQ(Objects[behind].shields, 100 * F1);
	EXPECT_EQ(Objects[open_side].shields, 100 * F1 - 30 * F1);
}

TEST_F(Blast, ARobotsBlastSparesOnlyItsOwnType)
{
	build();
	// The parent shares type 2 with one robot at the centre, while the other there is type 3. The
	// player's ship is moved to the same point, so distance is 0 for each of them and only the
	// type can explain a difference in damage.
	const int parent = robot(2, units(5, 5, 5));
	const int same = robot(2, units(10, 10, 10));
	const int other = robot(3, units(10, 10, 10));
	ConsoleObject->pos = units(10, 10, 10);
	blast_at_centre(parent);
	EXPECT_EQ(Objects[same].shields, 100 * F1);
	EXPECT_EQ(Objects[other].shields, 100 * F1 - MAX_DAMAGE);
	EXPECT_EQ(Players[0].shields, 100 * F1 - MAX_DAMAGE);
	// The 2 is the parent's robot type.
	EXPECT_EQ(last_hit_by, 2);
}

TEST_F(Blast, PlayersTakeAQuarterAtTheEasiestLevel)
{
	build();
	ConsoleObject->pos = units(10, 10, 10);
	// The ship stands at distance 0, so the full 40 would apply: level 0 takes 10, levels 1 and 4
	// take 40. Shields are refilled in both the player record and the ship object before each
	// blast, so that losses don't add up.
	for (const auto &[level, taken] : {std::pair{0, MAX_DAMAGE / 4}, std::pair{1, MAX_DAMAGE}, std::pair{4, MAX_DAMAGE}}) {
		Difficulty_level = level;
		Players[0].shields = ConsoleObject->shields = 100 * F1;
		blast_at_centre();
		EXPECT_EQ(100 * F1 - Players[0].shields, taken) << "level " << level;
	}
}

TEST_F(Blast, AMineExplodesInTurnOnlyAboveTheLimitOfDistanceTimesForce)
{
	build();
	// Force 150 over 20 units at distance d: d * (150 - 7.5 d) passes 8000 nowhere, so each row
	// sets a force that puts the product just below or above the limit.
	struct row {
		double distance, force;
		bool chain;
	};
	// The product uses the force left at that distance. At 10 units half remains: 1500 gives 10 *
	// 750 = 7500, no chain, and 1700 gives 10 * 850 = 8500, a chain. At 5 units 2200 gives 5 *
	// 1650 = 8250. At distance 0 the product is 0 whatever the force.
	for (const row r : {row{0, 1000, false}, row{10, 1500, false}, row{10, 1700, true}, row{5, 2200, true}}) {
		const int mine = obj_create(OBJ_WEAPON, PROXIMITY_ID, 0, units(10 + r.distance, 10, 10), nullptr, F1, CT_WEAPON,
		                            MT_PHYSICS, RT_POLYOBJ);
		ASSERT_GE(mine, 0);
		Objects[mine].mtype.phys_info.mass = F1;
		Objects[mine].ctype.laser_info.parent_num = -1;
		blast_at_centre(-1, static_cast<fix>(r.force * F1));
		EXPECT_EQ(static_cast<bool>(Objects[mine].flags & OF_SHOULD_BE_DEAD), r.chain)
			<< r.distance << " x " << r.force << " force " << (r.force - r.force * r.distance / 20);
		// No object update runs here, so a mine that went off is merely flagged and still holds
		// its slot; it has to go before the next row.
		obj_delete(mine);
	}
}

TEST_F(Blast, AfterOneGuidedMissileExplodesTheNextDoesNothing)
{
	build();
	constexpr int GUIDED = 37;
	// Without a strength above 0 at the start, the zero expected at the end would prove nothing.
	ASSERT_GT(Weapon_info[GUIDED].strength[Difficulty_level], 0);
	Weapon_info[GUIDED].blast_radius = 20 * F1;
	const int target = robot(1, units(12, 10, 10));
	// The target is 2 units from the missile, inside the 20 unit radius, yet its shields are
	// expected to be full after both shots.
	for (int shot = 0; shot < 2; ++shot) {
		const int w = obj_create(OBJ_WEAPON, GUIDED, 0, units(10, 10, 10), nullptr, F1, CT_WEAPON, MT_PHYSICS, RT_POLYOBJ);
		ASSERT_GE(w, 0);
		Objects[w].ctype.laser_info.parent_num = 0;
		explode_badass_weapon(&Objects[w], Objects[w].pos);
		EXPECT_EQ(Objects[target].shields, 100 * F1) << "shot " << shot;
		obj_delete(w);
	}
	EXPECT_EQ(Weapon_info[GUIDED].strength[Difficulty_level], 0);
	// The strength table has one entry per difficulty level. At level 1 this looks at entry 2, and
	// the modulo wraps level 4 round to entry 0.
	EXPECT_GT(Weapon_info[GUIDED].strength[(Difficulty_level + 1) % 5], 0) << "only this level's";
}

TEST_F(Blast, TheStunOfAShockWeaponSaturatesTheSkipCount)
{
	build();
	const int r = robot(1, units(11, 10, 10));
	const int w = obj_create(OBJ_WEAPON, 5, 0, units(10, 10, 10), nullptr, F1, CT_WEAPON, MT_PHYSICS, RT_POLYOBJ);
	// The stun depends on the weapon passed as the blast's source, which is why this case hands
	// over an object and not a null pointer. A large shock, a strong force and a very short frame
	// push the count to its limit, while 0.01 damage per blast keeps the robot alive.
	Weapon_info[5].blast_shock = 100;
	FrameTime = F1 / 1000;
	for (int i = 0; i < 3; ++i)
		object_create_badass_explosion(&Objects[w], 0, units(10, 10, 10), F1, VCLIP_SMALL_EXPLOSION, F1 / 100,
		                               MAX_DISTANCE, 1000 * F1, -1);
	// The count is signed, so a sum that overflowed could show up as zero or less.
	EXPECT_GT(Objects[r].ctype.ai_info.skip_ai_count, 0) << "never wrapped below";
	EXPECT_TRUE(Objects[r].mtype.phys_info.flags & PF_USES_THRUST);
}

class Death : public world {};

TEST_F(Death, AKilledRobotExplodesVanishesHalfwayAndLeavesDebris)
{
	// One pass has short-lived debris with the usual limit of 15, the other persistent debris with
	// a limit as large as the object table. Building again in each pass empties the table, so
	// debris from the first is not counted in the second.
	for (const bool persistent : {false, true}) {
		build();
		PlayerCfg.PersistentDebris = persistent;
		Max_debris_objects = persistent ? MAX_OBJECTS : 15;
		const int id = 0;  // one gun: body, arm and head
		ASSERT_EQ(Polygon_models[Robot_info[id].model_num].n_models, 3);
		Robot_info[id].contains_count = 0;
		const int n = robot(id, units(30, 10, 10), 1);
		Objects[n].shields = F1;
		ASSERT_EQ(apply_damage_to_robot(&Objects[n], 2 * F1, 0), 1);
		int frames_to_explosion = 0, explosion = -1;
		fix left_at_removal = -1;
		// Stops once the robot is flagged for removal, or after 60 frames, two seconds at this
		// frame time, so a robot that stays cannot hang the test.
		for (int f = 0; f < 60 && left_at_removal < 0; ++f) {
			frame();
			if (explosion < 0) {
				// Counts frames up to the one in which a fireball with the robot's second
				// explosion clip appears. A quarter second is 7.5 frames, so 6 to 9 are accepted.
				++frames_to_explosion;
				for (int i = 0; i <= Highest_object_index; ++i)
					if (Objects[i].type == OBJ_FIREBALL && Objects[i].id == Robot_info[id].exp2_vclip_num)
						explosion = i;
			}
			if (Objects[n].flags & OF_SHOULD_BE_DEAD)
				left_at_removal = Objects[explosion].lifeleft;
		}
		ASSERT_GE(explosion, 0);
		const fix play = Vclip[Robot_info[id].exp2_vclip_num].play_time;
		EXPECT_NEAR(frames_to_explosion, 0.25 * 30, 1.5) << "the quarter-second delay";
		EXPECT_NEAR(left_at_removal, play / 2, FrameTime) << "removed halfway through the explosion";
		// Frames the explosion had run when the robot was flagged. With a play time of 1.0 and 0.5
		// left this is 15. Adding those frames back to what the debris has left recovers its
		// starting lifetime.
		const int frames_to_vanish = static_cast<int>((play - left_at_removal) / FrameTime);
		int debris = 0;
		for (int i = 0; i <= Highest_object_index; ++i) {
			const object &d = Objects[i];
			if (d.type != OBJ_DEBRIS)
				continue;
			++debris;
			// What it lived so far is known to a frame.
			const double life = f2fl(d.lifeleft) + f2fl(FrameTime) * (frames_to_vanish + 1), slack = f2fl(FrameTime);
			// The persistent range is the ordinary one times 30: 1.5 to 2.5 seconds becomes 45 to
			// 75.
			if (persistent) {
				EXPECT_GE(life, 45.0 - slack);
				EXPECT_LE(life, 75.0 + slack);
				EXPECT_TRUE(d.mtype.phys_info.flags & PF_BOUNCE);
			} else {
				EXPECT_GE(life, 1.5 - slack);
				EXPECT_LE(life, 2.5 + slack);
			}
		}
		// Three sub-models less the body, which stays with the robot.
		EXPECT_EQ(debris, 2) << "the arm and the head";
	}
}

TEST_F(Death, RobotType44KeepsSubModel5)
{
	build();
	// Type 44's model taken as one of seven sub-models.
	const int model = Robot_info[NO_DEBRIS_5_ROBOT].model_num;
	// Sub-models are numbered 0 to 6. Number 0 is the body and 5 is held back, so five pieces
	// should fly off: 1, 2, 3, 4 and 6.
	Polygon_models[model].n_models = 7;
	const int n = robot(NO_DEBRIS_5_ROBOT, units(10, 10, 10));
	Objects[n].rtype.pobj_info.model_num = model;
	explode_model(&Objects[n]);
	std::vector<int> subs;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_DEBRIS)
			subs.push_back(__builtin_ctz(Objects[i].rtype.pobj_info.subobj_flags));
	EXPECT_EQ(subs.size(), static_cast<std::size_t>(Polygon_models[model].n_models - 2));
	EXPECT_EQ(std::count(subs.begin(), subs.end(), 5), 0);
	EXPECT_EQ(Objects[n].rtype.pobj_info.subobj_flags, 1);
}

TEST_F(Death, ADeadModelStaysDestroyedAndAShipStopsBeingDrawn)
{
	build();
	// Entering a dead model for type 1 makes its robot a lasting wreck: the model is swapped and
	// the object marked destroyed, but not flagged for removal.
	Dead_modelnums[Robot_info[1].model_num] = Robot_info[2].model_num;
	const int r = robot(1, units(10, 10, 10));
	maybe_delete_object(&Objects[r]);
	EXPECT_EQ(Objects[r].rtype.pobj_info.model_num, Robot_info[2].model_num);
	EXPECT_TRUE(Objects[r].flags & OF_DESTROYED);
	EXPECT_FALSE(Objects[r].flags & OF_SHOULD_BE_DEAD);
	// The player's ship must remain in the object table, so it is expected to become invisible
	// instead of being flagged dead.
	ConsoleObject->rtype.pobj_info.model_num = Robot_info[3].model_num;
	maybe_delete_object(ConsoleObject);
	EXPECT_EQ(ConsoleObject->render_type, RT_NONE);
	EXPECT_FALSE(ConsoleObject->flags & OF_SHOULD_BE_DEAD);
}

TEST_F(Death, BadassRobotsBlastOnTheirSecondExplosion)
{
	build();
	Robot_info[4].badass = 10;
	Robot_info[4].contains_count = 0;
	const int victim = robot(4, units(30, 10, 10), 1);
	const int bystander = robot(5, units(35, 10, 10), 1);
	explode_object(&Objects[victim], F1 / 10);
	// Five frames are about 0.17 seconds, enough to pass the delay of 0.1 after which the second
	// explosion brings the blast.
	for (int f = 0; f < 5; ++f)
		frame();
	// Damage 10.0 at 5 units over 40.0.
	EXPECT_EQ(Objects[bystander].shields, 100 * F1 - (10 * F1 - fixmuldiv(10 * F1, 5 * F1, 40 * F1)));
}

TEST_F(Death, ContentsDropWithTheTypesChanceInSinglePlayerOnly)
{
	build();
	Robot_info[6].contains_type = OBJ_POWERUP;
	Robot_info[6].contains_id = POW_MISSILE_1;
	Robot_info[6].contains_count = 1;
	Robot_info[6].contains_prob = 4;  // out of 16
	int drops = 0;
	constexpr int tries = 400;
	for (int t = 0; t < tries; ++t) {
		// A seed of its own for each try keeps the outcome repeatable from run to run.
		d_srand(static_cast<unsigned>(t * 7919 + 1));
		const int before = count_of(OBJ_POWERUP);
		const int n = robot(6, units(30, 10, 10), 1);
		// A delay of 1 is the smallest fix above zero, so the next frame already brings the second
		// explosion and the drop.
		explode_object(&Objects[n], 1);
		frame();
		// Compared with the count just before, since powerups from earlier tries may still lie in
		// the level. A try adds at most 1.
		drops += count_of(OBJ_POWERUP) > before;
		frame();
	}
	// A chance of 4 in 16 over 400 tries predicts 100 drops; 61 to 139 pass.
	EXPECT_GT(drops, tries / 4 - tries / 10);
	EXPECT_LT(drops, tries / 4 + tries / 10);

	Game_mode = GAME_MODE_NETWORK | GAME_MODE_ROBOTS;
	const int n = robot(6, units(30, 10, 10), 1);
	// The tries above left the robot's own contents empty, as robot() sets them, and relied on its
	// type. This robot carries a powerup itself, and still none may appear.
	Objects[n].contains_type = OBJ_POWERUP;
	Objects[n].contains_id = POW_MISSILE_1;
	Objects[n].contains_count = 1;
	const int before = count_of(OBJ_POWERUP);
	explode_object(&Objects[n], 1);
	frame();
	EXPECT_EQ(count_of(OBJ_POWERUP), before) << "a network game's robots drop through their owners";
}

TEST_F(Death, TheSecondSoundReadsOnlyRobotTypesInsideTheTable)
{
	build();
	// Clutter with an id of 200: the id is not a robot type here, so using it to look up a robot's
	// sound would read the wrong entry or run past the table.
	const int hostage = obj_create(OBJ_CLUTTER, 200, 0, units(10, 10, 10), nullptr, F1, CT_NONE, MT_NONE, RT_NONE);
	ASSERT_GE(hostage, 0);
	explode_object(&Objects[hostage], 1);
	for (int f = 0; f < 30; ++f)
		frame();
	// Either result shows that the sequence ran to its end: the object is flagged, or its slot has
	// already been freed.
	EXPECT_TRUE(Objects[hostage].flags & OF_SHOULD_BE_DEAD || Objects[hostage].type == OBJ_NONE);
}

class ExplodingWall : public world {
protected:
	// The wall lies between the two cells and is seen as side 2 of segment 0 and side 0 of segment
	// 1. Clip 3 is the wall animation whose last frame the texture case looks for.
	void build_blastable()
	{
		build("cells 0..1 0 0\nwall 0 0 0 +x blastable clip 3\n");
	}
};

TEST_F(ExplodingWall, ThirtyTwoFireballsEightOfThemBlastsOverOneSecond)
{
	for (const int rate : {30, 120}) {
		build_blastable();
		// A probe that every blast reaches: the blasts are the frames that hurt it.
		const int probe = robot(1, units(17, 10, 10), 0);
		Objects[probe].shields = 1000 * F1;
		explode_wall(0, 2);
		FrameTime = F1 / rate;
		int fireballs = 0, frames = 0, hurt = 0;
		// Only the wall step runs, not the object update, so no fireball expires in between and
		// the growth in their number equals the number created. The frame limit ends the loop if
		// the record is never freed.
		while (expl_wall_list[0].segnum != -1 && frames < 2 * rate) {
			const int before = count_of(OBJ_FIREBALL, VCLIP_SMALL_EXPLOSION);
			const fix shields = Objects[probe].shields;
			do_exploding_wall_frame();
			fireballs += count_of(OBJ_FIREBALL, VCLIP_SMALL_EXPLOSION) - before;
			hurt += Objects[probe].shields < shields;
			++frames;
		}
		EXPECT_EQ(fireballs, 32) << rate;
		// One blast per four fireballs. Frames are counted here, so 8 also means that no two
		// blasts fell in the same frame.
		EXPECT_EQ(hurt, 8) << rate;
		// Rounded up because the frame time is truncated: at 30 frames a second it is 2184, and
		// 65536 / 2184 is just over 30, so 31 frames are needed. At 120 it takes 121.
		EXPECT_EQ(frames, (F1 + FrameTime - 1) / FrameTime) << "one second";
	}
}

TEST_F(ExplodingWall, ALongFrameFinishesAtOnce)
{
	build_blastable();
	explode_wall(0, 2);
	// One and a half seconds, longer than the whole explosion, so a single call must create every
	// fireball, change the wall and free the record.
	FrameTime = 3 * F1 / 2;
	do_exploding_wall_frame();
	EXPECT_EQ(count_of(OBJ_FIREBALL, VCLIP_SMALL_EXPLOSION), 32);
	EXPECT_EQ(expl_wall_list[0].segnum, -1);
	EXPECT_TRUE(Walls[Segments[0].sides[2].wall_num].flags & WALL_BLASTED);
}

TEST_F(ExplodingWall, TheBlastedTextureAfterThreeQuartersOnBothSides)
{
	build_blastable();
	const int w0 = Segments[0].sides[2].wall_num, w1 = Segments[1].sides[0].wall_num;
	ASSERT_GE(w0, 0);
	ASSERT_GE(w1, 0);
	const int last = WallAnims[3].frames[WallAnims[3].num_frames - 1];
	explode_wall(0, 2);
	FrameTime = F1 / 20;
	for (int f = 1; f <= 20; ++f) {
		do_exploding_wall_frame();
		// A frame is 3276, so 15 of them make 49140, just short of three quarters of 65536, which
		// is 49152. The change is therefore due in frame 16. Twenty frames make 65520, so the
		// record is still running when the loop ends.
		const bool after = f * (F1 / 20) > EXPL_WALL_TEXTURE_TIME;
		EXPECT_EQ(static_cast<bool>(Walls[w0].flags & WALL_BLASTED), after) << f;
		EXPECT_EQ(static_cast<bool>(Walls[w1].flags & WALL_BLASTED), after) << f;
		if (after) {
			// The clip's flag tells whether its frames replace the base texture or the overlay.
			// The overlay's top two bits are not part of the texture number and are masked off.
			const int t0 = WallAnims[3].flags & WCF_TMAP1 ? Segments[0].sides[2].tmap_num : Segments[0].sides[2].tmap_num2 & 0x3fff;
			const int t1 = WallAnims[3].flags & WCF_TMAP1 ? Segments[1].sides[0].tmap_num : Segments[1].sides[0].tmap_num2 & 0x3fff;
			EXPECT_EQ(t0, last) << f;
			EXPECT_EQ(t1, last) << f;
		}
	}
}

TEST_F(ExplodingWall, AnEleventhWallIsIgnored)
{
	build("cells 0..11 0 0\n");
	for (int s = 0; s < MAX_EXPLODING_WALLS; ++s)
		explode_wall(s, 2);
	// Taken after the list is full, so a sound from the extra wall would show up as a change.
	const std::size_t sounds = sound.calls.size();
	explode_wall(10, 2);
	EXPECT_EQ(sound.calls.size(), sounds) << "no sound";
	for (const expl_wall &w : expl_wall_list)
		EXPECT_NE(w.segnum, 10);
}

class ExplWallRecords : public archive_test::archives {};

TEST_F(ExplWallRecords, ReadSwappedTruncatedAndOutOfRange)
{
	// Makes segments 0 to 9 valid. Of the three records below, the first is good, the second names
	// segment 10 and the third has a good segment but side 6, where sides run from 0 to 5.
	Highest_segment_index = 9;
	// Lowest byte first: F1 / 2, which is 0x8000, is stored as 00 80 00 00. The other helper
	// writes the same bytes in reverse, for the pass with swapping on.
	const auto le32 = [](std::string &s, int32_t v) {
		for (int i = 0; i < 4; ++i)
			s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
	};
	const auto be32 = [](std::string &s, int32_t v) {
		for (int i = 3; i >= 0; --i)
			s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
	};
	std::string le, be;
	const int32_t rows[3][3] = {{4, 2, F1 / 2}, {10, 1, F1 / 4}, {3, 6, 0}};
	for (const auto &r : rows)
		for (int32_t v : r) {
			le32(le, v);
			be32(be, v);
		}
	for (const auto &[bytes, swap] : {std::pair{le, 0}, std::pair{be, 1}}) {
		// Cuts the 36 bytes at each possible length, in the middle of records and fields too. Only
		// whole records of 12 bytes count, so 23 bytes give 1.
		for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
			put("walls.bin", bytes.substr(0, cut));
			PHYSFSX_file f(PHYSFSX_openReadBuffered((root + "walls.bin").c_str()));
			// If the full path can't be opened, the directory is mounted and the file is opened by
			// its bare name.
			if (!f) {
				PHYSFS_mount(root.c_str(), nullptr, 1);
				f.reset(PHYSFSX_openReadBuffered("walls.bin"));
			}
			ASSERT_TRUE(f);
			// Filled with 7 beforehand so that a record the reader should leave alone can be told
			// from one it wrote.
			expl_wall w[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
			const int n = expl_wall_read_n_swap(w, 3, swap, f.get());
			EXPECT_EQ(n, static_cast<int>(cut / 12)) << cut;
			if (n >= 1) {
				EXPECT_EQ(w[0].segnum, 4);
				EXPECT_EQ(w[0].sidenum, 2);
				EXPECT_EQ(w[0].time, F1 / 2);
			}
			if (n >= 2) {
				// A bad record still counts as read, but its segment becomes -1, the value that
				// marks a free entry in the list.
				EXPECT_EQ(w[1].segnum, -1) << "segment past the mine";
			}
			if (n >= 3) {
				EXPECT_EQ(w[2].segnum, -1) << "side 6";
			}
			if (n < 3) {
				EXPECT_EQ(w[2].segnum, 7) << "records past the end untouched";
			}
		}
	}
}

} // namespace
