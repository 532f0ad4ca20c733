// Collisions on builder levels read through the level loader, with sounds going to a recorder:
// the pair dispatch against a table of the handlers each pair must reach, the wall dispatch with
// its fatal messages, ship-on-wall damage and sounds, monitors shot out or not, weapons against
// robots, bosses and the reactor, bumps and their momentum, ship damage and death, the limiter,
// robots opening doors, lava and water scraping, and what a dead ship drops.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "combat/ai.h"
#include "combat/boss.h"
#include "combat/cntrlcen.h"
#include "combat/damage.h"
#include "combat/matcen.h"
#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "fatal.h"
#include "flight_fixture.h"
#include "front/playsave.h"
#include "game/camera.h"
#include "game/sidescroll.h"
#include "game/cheats.h"
#include "game/endlevel.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gamepal.h"
#include "net/multi.h"
#include "view/hud.h"
#include "view/render.h"
#include "world/collide.h"
#include "world/lighting.h"
#include "world/markers.h"
#include "world/mission.h"

namespace {

using namespace flight_test;

// Sets up two objects, or an object and a side of the mine, calls a collision routine directly and
// compares shields, flags, sounds and messages with worked-out values. No flight is simulated:
// positions, velocities and the clock are written by hand, so each result follows from one call or
// a short run of calls. The state lives in the game's globals, which the fixture resets before a
// case and partly puts back after it. A case calls build_level first, then creates its objects,
// and starts the log last so that it holds only the call under test. Tables of rows feed the
// parameterised cases.
constexpr const char *ROOM = "size 20\ncells 0..1 0 0\n";
// Robot types the cases shape; the others keep the complete data's values.
constexpr int PLAIN_ROBOT = 0;
constexpr int BOSS_ROBOT = 1;
constexpr int OTHER_ROBOT = 2;
// Weapon numbers index Weapon_info. The laser and plasma stand for energy weapons and the
// concussion missile for matter, a difference that the boss and water cases rely on.
constexpr int LASER = 0;
constexpr int CONCUSSION = 8;
constexpr int PLASMA = 13;

// Holds the common start state and the helpers that make objects and read results. Creating an
// object needs a mine, so a case has to call build_level before make or shot.
class Collide : public flight_test::world {
protected:
	// Current_mission may point at this member during a case. It dies with the fixture, so
	// TearDown has to put the saved pointer back.
	mission builtin{};
	mission *saved_mission = nullptr;
	int saved_level = 0;

	void SetUp() override
	{
		world::SetUp();
		// A tenth of a second per frame, which the lava case uses both for the burn and for the
		// spacing of its sounds.
		FrameTime = F1_0 / 10;
		Difficulty_level = 2;
		Endlevel_sequence = 0;
		Netgame = {};
		console_kill = 0;
		PlayerCfg = {};
		Flash_effect = 0;
		// The sound limiters remember when they last let a sound through. Without a reset, a time
		// left by an earlier case could silence a sound that this one counts.
		Last_collision_sound_time = 0;
		Last_volatile_scrape_sound_time = 0;
		Final_boss_countdown_time = 0;
		Boss_invulnerable_dot = 0;
		Control_center_been_hit = 0;
		master_cam_objnum = -1;
		camera_wall_state = 0;
		for (ai_local &a : Ai_local_info)
			a = {};
		for (player &p : Players)
			p = {};
		Players[0].shields = 100 * F1_0;
		Players[0].connection_state = CONNECT_PLAYING;
		// A fixed seed makes each case draw the same random numbers whichever cases ran before it.
		d_srand(1);
		saved_mission = Current_mission;
		saved_level = Current_level_num;
	}
	void TearDown() override
	{
		// Restores the globals before the base class tears the world down, while everything they
		// refer to still exists.
		Current_mission = saved_mission;
		Current_level_num = saved_level;
		Game_mode = GAME_MODE_OVER;
		Endlevel_sequence = 0;
		Buddy_objnum = -1;
		Control_center_destroyed = 0;
		for (player &p : Players)
			p = {};
		// The next program's cases find the ship where a fresh program has it.
		Objects[0].pos = vmd_zero_vector;
		world::TearDown();
	}

	// The level with the ship at rest in its last cell, the viewer at the ship, and robot types
	// of no particular kind.
	void build_level(const std::string &description = ROOM)
	{
		build(description);
		park_console();
		ConsoleObject->control_type = CT_NONE;
		// The ship's shields are kept both in the player and in its object. They start equal
		// because several cases check that damage changes both alike.
		ConsoleObject->shields = Players[0].shields;
		ConsoleObject->mtype.phys_info.mass = F1_0 * 4;
		Viewer = ConsoleObject;
		for (int r : {PLAIN_ROBOT, BOSS_ROBOT, OTHER_ROBOT}) {
			// The robot types are shared globals that other cases shape into bosses, companions or
			// thieves, so those traits are cleared each time. The -1 values mean no explosion clip
			// and no explosion sound.
			robot_info &ri = Robot_info[r];
			ri.boss_flag = ri.companion = ri.thief = ri.kamikaze = ri.attack_type = 0;
			ri.energy_blobs = ri.death_roll = 0;
			ri.energy_drain = 0;
			ri.exp1_vclip_num = -1;
			ri.exp1_sound_num = -1;
		}
	}

	// The segment is looked up from the position, so the position must lie inside the mine. The
	// control type follows from the object type, and types without an entry here get CT_NONE.
	static object &make(uint8_t type, uint8_t id, const vms_vector &pos, fix size = F1_0 * 2)
	{
		const uint8_t ct = type == OBJ_ROBOT ? CT_AI : type == OBJ_WEAPON ? CT_WEAPON : type == OBJ_POWERUP ? CT_POWERUP : CT_NONE;
		const int n = obj_create(type, id, find_point_seg(pos, 0), pos, nullptr, size, ct, MT_PHYSICS, RT_NONE);
		EXPECT_GE(n, 0);
		object &o = Objects[n];
		// Mass 1 and 100 shields are the round numbers that the expected values of the bump and
		// damage cases are computed from.
		o.mtype.phys_info.mass = F1_0;
		o.shields = 100 * F1_0;
		if (type == OBJ_ROBOT)
			o.ctype.ai_info.behavior = 129;
		return o;
	}

	// A shot of the type fired by the parent, moving along the velocity.
	static object &shot(int id, const object &parent, const vms_vector &pos, const vms_vector &velocity = at(0, 0, -50))
	{
		// Fills in what a firing ship would have set. The parent's number and signature together
		// identify the shooter, and the hit list and last_hitobj start empty so that the first hit
		// always counts.
		object &w = make(OBJ_WEAPON, static_cast<uint8_t>(id), pos, F1_0);
		laser_info &l = w.ctype.laser_info;
		std::memset(l.hitobj_list, 0, sizeof l.hitobj_list);
		l.parent_type = parent.type;
		l.parent_num = static_cast<int16_t>(objnum_of(&parent));
		l.parent_signature = parent.signature;
		l.creation_time = GameTime64;
		l.last_hitobj = -1;
		l.multiplier = F1_0;
		// A shot carries its damage in its shields, taken from the weapon's strength at the
		// current difficulty. Cases read w.shields as the expected loss, so the difficulty has to
		// be set before the shot is made.
		w.shields = Weapon_info[id].strength[Difficulty_level];
		w.mtype.phys_info.velocity = velocity;
		w.lifeleft = F1_0 * 10;
		return w;
	}

	// The start of each one-shot of the game sound: its volume.
	std::vector<fix> volumes_of(int game_sound) const
	{
		std::vector<fix> out;
		// The recorder stores the translated index, not the game's sound number, so the number is
		// translated before comparing. args[0] is that index and args[1] the volume.
		const int index = digi_xlat_sound(game_sound);
		for (const sound_test::recorded_call &c : sound.calls)
			if (c.op == "start_sound" && c.args[0] == index)
				out.push_back(c.args[1]);
		return out;
	}

	static int count_of_type(int type)
	{
		int n = 0;
		// Highest_object_index is itself a valid slot, hence the inclusive loop.
		for (int i = 0; i <= Highest_object_index; ++i)
			n += Objects[i].type == type;
		return n;
	}

	static vms_vector side_centre(int seg, int side)
	{
		vms_vector c;
		compute_center_point_on_side(c, &Segments[seg], side);
		return c;
	}
};

// Written from the rules of the pair dispatch, not from the code: the handler of each unordered
// pair, its types in the order of the handler's name.
struct pair_rule {
	uint8_t first, second;
	const char *handler;
};
// Pairs not listed here, in either order, are expected to reach no handler. A ROBOTLIKE object
// shares the robot's handler for weapons, but two of them only bump.
const pair_rule Pair_rules[] = {
	{OBJ_ROBOT, OBJ_ROBOT, "collide_robot_and_robot"},
	{OBJ_ROBOTLIKE, OBJ_ROBOTLIKE, "bump_two_objects"},
	{OBJ_ROBOT, OBJ_WEAPON, "collide_robot_and_weapon"},
	{OBJ_ROBOTLIKE, OBJ_WEAPON, "collide_robot_and_weapon"},
	{OBJ_ROBOT, OBJ_PLAYER, "collide_robot_and_player"},
	{OBJ_ROBOT, OBJ_CNTRLCEN, "collide_robot_and_controlcen"},
	{OBJ_HOSTAGE, OBJ_PLAYER, "collide_hostage_and_player"},
	{OBJ_PLAYER, OBJ_PLAYER, "collide_player_and_player"},
	{OBJ_PLAYER, OBJ_WEAPON, "collide_player_and_weapon"},
	{OBJ_PLAYER, OBJ_POWERUP, "collide_player_and_powerup"},
	{OBJ_PLAYER, OBJ_CNTRLCEN, "collide_player_and_controlcen"},
	{OBJ_PLAYER, OBJ_CLUTTER, "collide_player_and_clutter"},
	{OBJ_PLAYER, OBJ_MARKER, "collide_player_and_marker"},
	{OBJ_WEAPON, OBJ_WEAPON, "collide_weapon_and_weapon"},
	{OBJ_WEAPON, OBJ_DEBRIS, "collide_weapon_and_debris"},
	{OBJ_WEAPON, OBJ_CNTRLCEN, "collide_weapon_and_controlcen"},
	{OBJ_WEAPON, OBJ_CLUTTER, "collide_weapon_and_clutter"},
};

// Both loops run over the full range, so each unlike pair is met in both orders. The object
// numbers in the log show whether the dispatch swapped its arguments into the handler's order.
TEST_F(Collide, EveryOrderedPairOfTypesReachesItsHandlerWithItsObjectsInTheHandlersOrder)
{
	build_level();
	for (uint8_t ta = 1; ta < MAX_OBJECT_TYPES; ++ta)
		for (uint8_t tb = 1; tb < MAX_OBJECT_TYPES; ++tb) {
			SCOPED_TRACE(std::to_string(ta) + " with " + std::to_string(tb));
			// Handlers kill, move and create objects, so each pair starts from an empty object
			// list with the ship placed again.
			init_objects();
			Debris_object_count = 0;  // init_objects leaves the count as it was
			park_console();
			ConsoleObject->control_type = CT_NONE;
			Viewer = ConsoleObject;
			Players[0].shields = ConsoleObject->shields = 100 * F1_0;
			Player_is_dead = 0;
			// A single player is always the console's own ship. Only when both types are players
			// is a second ship made, with id 1.
			object &a = ta == OBJ_PLAYER ? *ConsoleObject : make(ta, 0, at(8, 10, 10));
			object &b = tb == OBJ_PLAYER && ta != OBJ_PLAYER ? *ConsoleObject : make(tb, tb == OBJ_PLAYER ? 1 : 0, at(12, 10, 10));
			std::string expected;
			for (const pair_rule &r : Pair_rules) {
				if (r.first == ta && r.second == tb)
					expected = std::string(r.handler) + " " + std::to_string(objnum_of(&a)) + " " + std::to_string(objnum_of(&b));
				else if (r.first == tb && r.second == ta)
					expected = std::string(r.handler) + " " + std::to_string(objnum_of(&b)) + " " + std::to_string(objnum_of(&a));
			}
			// The log starts after the objects are made, so that nothing from the setup can be
			// taken for the handler.
			start_log();
			collide_two_objects(&a, &b, at(10, 10, 10));
			// Only the first matching line counts, because a handler may call further collide or
			// bump functions of its own.
			std::string first;
			for (const std::string &line : logged())
				if (first.empty() && (line.rfind("collide_", 0) == 0 || line.rfind("bump_two_objects", 0) == 0))
					first = line;
			// For a plain bump the name alone is compared. For the other handlers the name and
			// both object numbers must match, and whatever follows them in the line is ignored.
			if (expected.empty())
				EXPECT_EQ(first, "");
			else if (expected.rfind("bump_two_objects", 0) == 0)
				EXPECT_EQ(first.rfind("bump_two_objects", 0), 0u) << first;
			else
				EXPECT_EQ(first.substr(0, expected.size()), expected);
		}
}

// The weapon is passed first and the robot second, so the case also needs the swap into the
// handler's order to work.
TEST_F(Collide, TheDispatchDoesNotReadTheCollisionTable)
{
	build_level();
	// The table is the cast's business: a pair switched off still reaches its handler.
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &w = shot(LASER, *ConsoleObject, at(12, 10, 10));
	CollisionResult[OBJ_ROBOT][OBJ_WEAPON] = CollisionResult[OBJ_WEAPON][OBJ_ROBOT] = 0;
	const fix before = robot.shields;
	collide_two_objects(&w, &robot, at(11, 10, 10));
	// Rebuilds the table before the check, since it is global and later cases need the pair
	// switched on.
	collide_init();
	EXPECT_LT(robot.shields, before);
}

// One moving type with its expected outcome. A type with both strings empty must return quietly,
// without a handler and without a fatal stop.
struct wall_dispatch_row {
	uint8_t type;
	const char *logged;  // the handler's line, "" none
	const char *fatal;   // the fatal message, "" none
};

TEST_F(Collide, TheWallDispatchGoesByTheMovingTypeAndStopsForTypesWithoutAHandler)
{
	const wall_dispatch_row rows[] = {
		{OBJ_FIREBALL, "", ""},
		{OBJ_ROBOT, "collide_robot_and_wall", ""},
		{OBJ_HOSTAGE, "", ""},
		{OBJ_PLAYER, "collide_player_and_wall", ""},
		{OBJ_WEAPON, "collide_weapon_and_wall", ""},
		{OBJ_CAMERA, "", ""},  // the camera hook logs nothing; its effect is the side-scrolling tests'
		{OBJ_POWERUP, "", ""},
		{OBJ_DEBRIS, "collide_debris_and_wall", ""},
		{OBJ_CNTRLCEN, "", "Unhandled object type hit wall in collide.c\n"},
		{OBJ_CLUTTER, "", "Unhandled object type hit wall in collide.c\n"},
		{OBJ_GHOST, "", ""},
		{OBJ_LIGHT, "", "Unhandled object type hit wall in collide.c\n"},
		{OBJ_MARKER, "", "Unhandled object type hit wall in collide.c\n"},
		{OBJ_SPECTATOR, "collide_player_and_wall", ""},
		{OBJ_ROBOTLIKE, "", "Unhandled object type hit wall in collide.c\n"},
		{OBJ_NONE, "", "An object of type NONE hit a wall!\n"},
	};
	build_level();
	const vms_vector hit = side_centre(0, 0);
	for (const wall_dispatch_row &r : rows) {
		SCOPED_TRACE(static_cast<int>(r.type));
		// An object of type NONE cannot be asked for from make, so a clutter object is made and
		// its type changed before the call.
		object &o = r.type == OBJ_PLAYER ? *ConsoleObject : make(r.type == OBJ_NONE ? static_cast<int>(OBJ_CLUTTER) : static_cast<int>(r.type), 0, at(5, 10, 10));
		if (r.type == OBJ_NONE)
			o.type = OBJ_NONE;
		start_log();
		// The call runs inside a catcher, so a fatal stop comes back as text and the remaining
		// rows still run.
		const std::string fatal = fatal_message_of([&] { collide_object_with_wall(&o, F1_0, 0, 0, hit); });
		// Drops the message's final newline. The length is tested first because subtracting 1 from
		// an empty string's length would wrap round to a huge count.
		const std::string wanted = std::string(r.fatal).substr(0, std::strlen(r.fatal) ? std::strlen(r.fatal) - 1 : 0);
		if (wanted.empty())
			EXPECT_EQ(fatal, "");
		else
			EXPECT_NE(fatal.find(wanted), std::string::npos) << fatal;
		// The dispatcher logs a line that also begins with "collide_", so it is skipped. The
		// handler's name is the part before the first space.
		std::string handler;
		for (const std::string &line : logged())
			if (handler.empty() && line.rfind("collide_", 0) == 0 && line.rfind("collide_object_with_wall", 0) != 0)
				handler = line.substr(0, line.find(' '));
		EXPECT_EQ(handler, r.logged);
		// Gives the object an ordinary type again, so that no used slot of type NONE is left
		// behind for the next row.
		if (r.type == OBJ_NONE)
			o.type = OBJ_CLUTTER;
	}
}

struct ship_wall_row {
	const char *name;
	int base, overlay;
	double shields;
	fix speed;
	fix damage;      // shields lost
	fix hit_volume;  // of the hit sound, 0 none
	bool bounce;     // the force field's sound
};

class ShipOnWall : public Collide, public ::testing::WithParamInterface<ship_wall_row> {};

// The wall's base and overlay textures come from the row, and the impact speed is passed in
// directly instead of being taken from the ship's velocity.
TEST_P(ShipOnWall, DamageAndSoundFollowTheSpeedTheShieldsAndTheTexture)
{
	const ship_wall_row &r = GetParam();
	build_level(std::string(ROOM) + "texture 0 0 0 -x " + std::to_string(r.base) + (r.overlay ? " " + std::to_string(r.overlay) : "") + "\n");
	Players[0].shields = ConsoleObject->shields = units(r.shields);
	const vms_vector hit = side_centre(0, 0);
	// The listener at the hit point hears every sound at its own volume.
	object &ear = make(OBJ_CAMERA, 0, at(1, 10, 10));
	ear.pos = hit;
	Viewer = &ear;
	collide_object_with_wall(ConsoleObject, r.speed, 0, 0, hit);
	EXPECT_EQ(units(r.shields) - Players[0].shields, r.damage);
	EXPECT_EQ(ConsoleObject->shields, Players[0].shields);
	const std::vector<fix> hits = volumes_of(70);
	if (r.hit_volume) {
		// Stops the case here if the sound is missing, because the next line reads the first
		// element.
		ASSERT_EQ(hits.size(), 1u);
		EXPECT_EQ(hits[0], r.hit_volume);
	} else
		EXPECT_TRUE(hits.empty());
	EXPECT_EQ(volumes_of(40).size(), r.bounce ? 1u : 0u);
	// For the force field row the loss is 50 / 128 x 9 = 3.52. Half of it is 1.76, cut to 1, so
	// the expected blue is 30 - 1 = 29.
	if (r.bounce) {
		// The field's blue, capped at 30, less the hit's own tint.
		EXPECT_EQ(PaletteBlueAdd, 30 - f2i(r.damage / 2));
		EXPECT_NE(ConsoleObject->mtype.phys_info.rotvel.x, 0);
	}
}

constexpr fix SPEED_50 = 50 * F1_0;
// Damage is speed / 128, and below a third of a shield there is neither damage nor sound. At speed
// 50 it is 0.39. The volume is the speed above 42.67, where damage reaches a third, divided by 20:
// (50 - 42.67) / 20 = 0.37. At 200 that would be 7.87, so it is capped at 1.0.
const ship_wall_row Ship_wall_rows[] = {
	{"below_a_third", 0, 0, 100, fixmul(128 * F1_0, 21627), 0, 0, false},
	{"at_fifty", 0, 0, 100, SPEED_50, SPEED_50 / 128, (SPEED_50 - 2796160) / 20, false},
	{"ten_shields_plain_wall_costs_nothing", 0, 0, 10, SPEED_50, 0, (SPEED_50 - 2796160) / 20, false},
	{"ten_shields_force_field_hurts_ninefold", mine_test::FORCE_FIELD_TEXTURE, 0, 10, SPEED_50, SPEED_50 / 128 * 9, 0, true},
	{"lava_is_left_to_scraping", mine_test::LAVA_TEXTURE, 0, 100, SPEED_50, 0, 0, false},
	{"water_overlay_stops_the_damage", 0, mine_test::WATER_TEXTURE, 100, SPEED_50, 0, 0, false},
	{"loud_hits_are_capped", 0, 0, 200, 200 * F1_0, 200 * F1_0 / 128, F1_0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShipOnWall, ::testing::ValuesIn(Ship_wall_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// The texel is given on the unturned texture, while the row name tells what the shot meets once
// the overlay's rotation is applied.
struct monitor_row {
	const char *name;
	int rotation;         // of the overlay, 0 to 3
	int texel_x, texel_y;  // where the shot lands on the unturned texture
	bool robot_shot;
	bool trigger;
	int effect;  // -1 a plain destroyable overlay; else its effect clip's flags
	bool broken;
};

class Monitor : public Collide, public ::testing::WithParamInterface<monitor_row> {};

constexpr int MONITOR = mine_test::TRANSPARENT_TEXTURE;  // a grate: holes of 255 between bars
constexpr int MONITOR_DESTROYED = 31;
constexpr int MONITOR_EFFECT = 3;
constexpr int EFFECT_DESTROYED = 33;

// The shot comes from the row's shooter and lands in the middle of a chosen texel. A broken
// monitor must change its texture and also mark the side's light as taken away.
TEST_P(Monitor, AShotBreaksItOnlyOnAnOpaqueTexelAndOnlyFromAPlayerWhereATriggerIs)
{
	const monitor_row &r = GetParam();
	build_level(std::string(ROOM) + "texture 0 0 0 -x 0 " + std::to_string(MONITOR) + "\n");
	side &s = Segments[0].sides[0];
	// The overlay's number sits in the low 14 bits and its rotation in the two bits above, so
	// rotation 1 adds 16384 to the number.
	s.tmap_num2 = static_cast<int16_t>(MONITOR | (r.rotation << 14));
	TmapInfo[MONITOR].destroyed = MONITOR_DESTROYED;
	TmapInfo[MONITOR].eclip_num = r.effect < 0 ? -1 : MONITOR_EFFECT;
	if (r.effect >= 0) {
		Effects[MONITOR_EFFECT].destroyed_bitmap = EFFECT_DESTROYED;
		Effects[MONITOR_EFFECT].flags = r.effect;
		// With no follow-up clip given, the destroyed bitmap is what the side must show
		// afterwards.
		Effects[MONITOR_EFFECT].destroyed_eclip = -1;
	}
	if (r.trigger) {
		// The wall is entered by hand: an illusion, so the side has a trigger without a door. Both
		// the wall's own place and the side's wall number have to be set, as the two refer to each
		// other.
		const int w = Num_walls++;
		Walls[w] = {};
		Walls[w].segnum = 0;
		Walls[w].sidenum = 0;
		Walls[w].type = WALL_ILLUSION;
		Walls[w].trigger = 0;
		Walls[w].clip_num = -1;
		s.wall_num = static_cast<int16_t>(w);
	}
	const object &shooter = r.robot_shot ? make(OBJ_ROBOT, PLAIN_ROBOT, at(15, 10, 10)) : *ConsoleObject;
	// The half added to each coordinate aims at the texel's centre, so rounding cannot move the
	// hit into a neighbouring texel. Texel 3 becomes 3.5 / 64.
	const vms_vector hit = point_at_uv(0, 0, (r.texel_x + 0.5) / 64, (r.texel_y + 0.5) / 64);
	object &w = shot(LASER, shooter, at(3, 10, 10), at(-50, 0, 0));
	// Bit 0 stands for side 0. If it were set before the shot, the check for a broken monitor
	// below would prove nothing.
	ASSERT_EQ(Light_subtracted[0] & 1, 0);
	collide_object_with_wall(&w, F1_0 * 50, 0, 0, hit);
	const int destroyed = r.effect >= 0 ? EFFECT_DESTROYED : MONITOR_DESTROYED;
	// Rotations 2 and 3 use the top bit of a 16-bit field, which makes the signed value negative.
	// The cast lets it compare equal to the positive number on the right. A broken monitor keeps
	// its rotation.
	EXPECT_EQ(static_cast<uint16_t>(s.tmap_num2), r.broken ? (destroyed | (r.rotation << 14)) : (MONITOR | (r.rotation << 14)));
	EXPECT_EQ((Light_subtracted[0] & 1) != 0, r.broken);
	if (r.effect < 0) {
		EXPECT_EQ(volumes_of(157).size(), r.broken ? 1u : 0u);
	}
	// The shot ends at the wall whether or not the monitor breaks.
	EXPECT_TRUE(w.flags & OF_SHOULD_BE_DEAD);
}

// The turned rows would give the opposite result if the check read the texel without the rotation.
// The trigger rows differ only in shooter and trigger: a robot's shot fails only when a trigger is
// present.
const monitor_row Monitor_rows[] = {
	{"hole_survives", 0, 3, 3, false, false, -1, false},
	{"bar_breaks", 0, 3, 0, false, false, -1, true},
	// Texel (3, 0) is a bar; turned once it reads (63, 3), a hole.
	{"bar_turned_onto_a_hole_survives", 1, 3, 0, false, false, -1, false},
	{"hole_turned_onto_a_bar_breaks", 1, 0, 3, false, false, -1, true},
	{"hole_mirrored_onto_a_bar_breaks", 2, 1, 63, false, false, -1, true},
	{"bar_turned_back_onto_a_hole_survives", 3, 0, 3, false, false, -1, false},
	{"robot_shot_at_a_trigger_wall", 0, 3, 0, true, true, -1, false},
	{"player_shot_at_a_trigger_wall", 0, 3, 0, false, true, -1, true},
	{"robot_shot_without_trigger", 0, 3, 0, true, false, -1, true},
	{"effect_clip_takes_its_destroyed_texture", 0, 3, 0, false, false, 0, true},
	{"one_shot_effect_clip_cannot_break", 0, 3, 0, false, false, 2, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, Monitor, ::testing::ValuesIn(Monitor_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// The same hole is hit twice, first without and then with the fifth argument that forces the
// break. The return value tells whether something broke.
TEST_F(Collide, AForcedBlowUpBreaksEvenOnAHole)
{
	build_level(std::string(ROOM) + "texture 0 0 0 -x 0 " + std::to_string(MONITOR) + "\n");
	TmapInfo[MONITOR].destroyed = MONITOR_DESTROYED;
	TmapInfo[MONITOR].eclip_num = -1;
	const vms_vector hole = point_at_uv(0, 0, 3.5 / 64, 3.5 / 64);
	EXPECT_EQ(check_effect_blowup(&Segments[0], 0, hole, nullptr, 0, 0), 0);
	EXPECT_EQ(check_effect_blowup(&Segments[0], 0, hole, nullptr, 1, 0), 1);
	EXPECT_EQ(Segments[0].sides[0].tmap_num2, MONITOR_DESTROYED);
	// Once destroyed there is nothing left to break.
	EXPECT_EQ(check_effect_blowup(&Segments[0], 0, hole, nullptr, 1, 0), 0);
}

// The second call passes the pair in the other order and must cost nothing more. last_hitobj
// remembers the robot, so a shot that flies on through it does not hurt it again each frame.
TEST_F(Collide, APersistentWeaponDamagesARobotOnce)
{
	build_level();
	Weapon_info[LASER].persistent = 1;
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &w = shot(LASER, *ConsoleObject, at(12, 10, 10));
	const fix before = robot.shields;
	collide_two_objects(&robot, &w, at(11, 10, 10));
	collide_two_objects(&w, &robot, at(11, 10, 10));
	EXPECT_EQ(robot.shields, before - w.shields);
	EXPECT_FALSE(w.flags & OF_SHOULD_BE_DEAD);
	EXPECT_EQ(w.ctype.laser_info.last_hitobj, objnum_of(&robot));
}

TEST_F(Collide, ARobotIsNotHurtByItsOwnShotsAndAPlayersKillScores)
{
	build_level();
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &own = shot(LASER, robot, at(12, 10, 10));
	collide_two_objects(&robot, &own, at(11, 10, 10));
	EXPECT_EQ(robot.shields, 100 * F1_0);
	// Half a shield is left so that one laser hit kills. The score and the kill count must then go
	// to the player named as the shot's parent.
	robot.shields = F1_0 / 2;
	Robot_info[PLAIN_ROBOT].score_value = 300;
	object &w = shot(LASER, *ConsoleObject, at(12, 10, 10));
	EXPECT_FALSE(robot.flags & OF_EXPLODING);
	collide_two_objects(&robot, &w, at(11, 10, 10));
	EXPECT_LT(robot.shields, 0);
	EXPECT_EQ(Players[0].score, 300);
	EXPECT_EQ(Players[0].level_kills, 1);
	EXPECT_TRUE(robot.flags & OF_EXPLODING);
	EXPECT_TRUE(w.flags & OF_SHOULD_BE_DEAD);
}

// same_parent chooses between the ship and a robot as the second shot's shooter, and second_age
// sets how far apart the two shots were fired.
struct weapon_pair_row {
	const char *name;
	bool same_parent;
	double second_age;  // seconds before now the second shot was fired
	int second_id;
	bool detonates;
};

class WeaponPair : public Collide, public ::testing::WithParamInterface<weapon_pair_row> {};

TEST_P(WeaponPair, ShotsOfOneShipPassEachOtherAndOthersSetOffShootableOnes)
{
	const weapon_pair_row &r = GetParam();
	build_level();
	// Both types are made shootable and given a blast, so a row that does not detonate can only be
	// explained by the rule about shared parents.
	for (int id : {CONCUSSION, r.second_id}) {
		Weapon_info[id].shootable = 1;
		Weapon_info[id].blast_radius = F1_0 * 10;
		Weapon_info[id].persistent = 0;
	}
	// The clock is moved well past zero, so that a shot fired up to a second ago still has a
	// positive creation time.
	GameTime64 = F1_0 * 10;
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(30, 10, 10));
	object &a = shot(CONCUSSION, *ConsoleObject, at(10, 10, 10));
	object &b = shot(r.second_id, r.same_parent ? *ConsoleObject : robot, at(12, 10, 10));
	b.ctype.laser_info.creation_time = GameTime64 - units(r.second_age);
	collide_two_objects(&a, &b, at(11, 10, 10));
	EXPECT_EQ((a.flags & OF_SHOULD_BE_DEAD) != 0, r.detonates);
	EXPECT_EQ((b.flags & OF_SHOULD_BE_DEAD) != 0, r.detonates);
}

// Shots of one ship pass each other when fired 0.1 s apart or when they are of one type. One
// second apart and of different types they go off, and shots of different shooters go off even
// when fired together.
const weapon_pair_row Weapon_pair_rows[] = {
	{"fired_together", true, 0.1, 9, false},
	{"same_type_same_parent", true, 1.0, CONCUSSION, false},
	{"same_parent_apart_and_different", true, 1.0, 9, true},
	{"different_parents", false, 0.1, CONCUSSION, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, WeaponPair, ::testing::ValuesIn(Weapon_pair_rows),
                         [](const auto &info) { return std::string(info.param.name); });

struct boss_row {
	const char *name;
	int weapon;
	double hit_z;  // where the shot lands, the boss facing +z
	bool damaged;  // by the hit itself, its full strength
	bool reflected;
};

class BossFront : public Collide, public ::testing::WithParamInterface<boss_row> {};

TEST_P(BossFront, AGuardedFrontReflectsEnergyAndIgnoresMatter)
{
	const boss_row &r = GetParam();
	build_level();
	// Boss kind 5 is hurt only from behind.
	Robot_info[BOSS_ROBOT].boss_flag = BOSS_FLAG_FIRST_KIND + 5;
	object &boss = make(OBJ_ROBOT, BOSS_ROBOT, at(10, 10, 10));
	boss.orient = vmd_identity_matrix;
	const vms_vector point = at(10, 10, 10 + r.hit_z);
	// The velocity always points at the boss: along -z for a hit at its front, z + 3, and along +z
	// for a hit at its back, z - 3.
	object &w = shot(r.weapon, *ConsoleObject, point, at(0, 0, r.hit_z > 0 ? -50 : 50));
	const int weapons = count_of_type(OBJ_WEAPON);
	// Read before the collision, because it is the yardstick for the damage and the shot may be
	// changed by the hit.
	const fix strength = w.shields;
	collide_two_objects(&boss, &w, point);
	// A refused hit may still leave a missile's blast, of which this boss takes a quarter.
	const fix taken = 100 * F1_0 - boss.shields;
	// A hit that counts takes at least the full strength. One that is refused may cost at most a
	// quarter of it, through the blast.
	if (r.damaged)
		EXPECT_GE(taken, strength);
	else
		EXPECT_LE(taken, strength / 4);
	EXPECT_EQ(count_of_type(OBJ_WEAPON) - weapons, r.reflected ? 1 : 0);
	// Finds the reflected shot by elimination: it is the only weapon in the list that is not the
	// one fired.
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_WEAPON && i != objnum_of(&w)) {
			EXPECT_EQ(Objects[i].id, r.weapon);
			EXPECT_GT(Objects[i].mtype.phys_info.velocity.z, 0);  // away from the boss's front
		}
}

const boss_row Boss_rows[] = {
	{"laser_in_the_face", LASER, 3, false, true},
	{"missile_in_the_face", CONCUSSION, 3, false, false},
	{"laser_in_the_back", LASER, -3, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, BossFront, ::testing::ValuesIn(Boss_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// The laser hits the front, where a guarded boss would refuse it, and here it must do damage. The
// flag must be sorted out before it is used as an index into the boss tables.
TEST_F(Collide, ABossFlagPastTheBossTablesIsABossWithoutSpotOrSpew)
{
	build_level();
	Robot_info[BOSS_ROBOT].boss_flag = 100;
	object &boss = make(OBJ_ROBOT, BOSS_ROBOT, at(10, 10, 10));
	object &w = shot(LASER, *ConsoleObject, at(10, 10, 13));
	start_log();
	collide_two_objects(&w, &boss, at(10, 10, 13));
	EXPECT_LT(boss.shields, 100 * F1_0);
	EXPECT_TRUE(logged("boss_spew_robot").empty());
	EXPECT_EQ(boss_kind_of(100), BOSS_KIND_OUTSIDE);
	EXPECT_EQ(boss_kind_of(-3), BOSS_KIND_OUTSIDE);
	EXPECT_EQ(boss_kind_of(1), BOSS_KIND_NONE);
	EXPECT_EQ(boss_kind_of(28), 7);
}

TEST_F(Collide, TheFinalBossKeepsOneShieldPointWhileThePlayerIsDying)
{
	build_level();
	// Level 5 is made both the current and the last level of the built-in mission, so the boss on
	// it is the final one.
	builtin.builtin_hogsize = Q2_FULL_HOGSIZE;
	builtin.last_level = 5;
	Current_mission = &builtin;
	Current_level_num = 5;
	Robot_info[BOSS_ROBOT].boss_flag = BOSS_FLAG_FIRST_KIND;
	object &boss = make(OBJ_ROBOT, BOSS_ROBOT, at(10, 10, 10));
	Players[0].shields = -F1_0;
	// The hit of 200 exceeds the boss's 100 shields, yet the call must report no kill and leave
	// exactly one fixed-point unit. Otherwise the player could win the game while dying.
	EXPECT_EQ(apply_damage_to_robot(&boss, 200 * F1_0, objnum_of(ConsoleObject)), 0);
	EXPECT_EQ(boss.shields, 1);
	EXPECT_EQ(Final_boss_is_dead, 0);
	// With the player alive the boss dies and the player is made safe.
	Players[0].shields = F1_0;
	// Confirms that the refused kill did not already start the death roll, so that the flag
	// checked further down belongs to the second hit.
	ASSERT_EQ(Boss_dying, 0);
	start_log();
	EXPECT_EQ(apply_damage_to_robot(&boss, 200 * F1_0, objnum_of(ConsoleObject)), 1);
	EXPECT_EQ(Final_boss_is_dead, 1);
	EXPECT_TRUE(Players[0].flags & PLAYER_FLAGS_INVULNERABLE);
	EXPECT_EQ(logged("buddy_message Nice job, ").size(), 1u);
	EXPECT_EQ(Boss_dying, 1);
	EXPECT_EQ(Boss_dying_start_time, GameTime64);
	// The level ends two seconds after the reactor is gone too.
	Control_center_destroyed = 1;
	// Eighths of a second add up exactly in fixed point: 15 frames make 1.875 s, still short of
	// two seconds, and the 16th reaches 2.0.
	FrameTime = F1_0 / 8;
	for (int i = 0; i < 15; ++i)
		do_final_boss_frame();
	EXPECT_TRUE(logged("start_endlevel_sequence").empty());
	do_final_boss_frame();
	EXPECT_FALSE(logged("start_endlevel_sequence").empty());
}

// The reactor is protected until the level time passes control_invul_time. With 120 s set and 30 s
// played, the message shows the 1:30 that remain.
TEST_F(Collide, AMultiplayerReactorCannotBeHurtBeforeItsTime)
{
	build_level();
	Game_mode = GAME_MODE_NETWORK;
	Netgame.control_invul_time = 120;
	Players[0].level_time = 30 * F1_0;
	object &reactor = make(OBJ_CNTRLCEN, 0, at(10, 10, 10));
	reactor.shields = 50 * F1_0;
	apply_damage_to_controlcen(&reactor, 10 * F1_0, objnum_of(ConsoleObject));
	EXPECT_EQ(reactor.shields, 50 * F1_0);
	ASSERT_GE(HUD_nmessages, 1);
	const std::string shown = HUD_messages[HUD_nmessages - 1].message;
	EXPECT_NE(shown.find("1:30."), std::string::npos) << shown;
	Players[0].level_time = 121 * F1_0;
	apply_damage_to_controlcen(&reactor, 10 * F1_0, objnum_of(ConsoleObject));
	EXPECT_EQ(reactor.shields, 40 * F1_0);
	EXPECT_EQ(Control_center_been_hit, 1);
	// Only a player's object number hurts it.
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(30, 10, 10));
	// Neither a robot, nor -1 for no one, nor a number past the object array may count as a
	// player. The last two must be sorted out before they are used as an index.
	apply_damage_to_controlcen(&reactor, 10 * F1_0, objnum_of(&robot));
	apply_damage_to_controlcen(&reactor, 10 * F1_0, -1);
	apply_damage_to_controlcen(&reactor, 10 * F1_0, MAX_OBJECTS + 5);
	EXPECT_EQ(reactor.shields, 40 * F1_0);
}

TEST_F(Collide, DestroyingTheReactorScoresAndChangesTheScrollSpeed)
{
	build_level();
	object &reactor = make(OBJ_CNTRLCEN, 0, at(10, 10, 10));
	reactor.shields = F1_0;
	// Two different speeds, 35 and 0, show that destroying the reactor copies the escape speed
	// into the scroll rate.
	escape_sequence_speed = 35;
	level_scroll_rate = 0;
	apply_damage_to_controlcen(&reactor, 2 * F1_0, objnum_of(ConsoleObject));
	EXPECT_EQ(Players[0].score, 5000);
	EXPECT_EQ(Control_center_destroyed, 1);
	EXPECT_EQ(level_scroll_rate, 35) << "the escape speed";
	// Puts the global speed back to 20 for later cases.
	escape_sequence_speed = 20;
	EXPECT_TRUE(reactor.flags & OF_EXPLODING);
	EXPECT_TRUE(reactor.flags & (OF_SHOULD_BE_DEAD | OF_DESTROYED)) << "it blows up at once";
	EXPECT_EQ(volumes_of(31).size(), 1u);
}

// At difficulty 2 the divisor is (2 + 2) / 2 = 2, so the ship gets back half of the shot's damage:
// 50 shields plus half the laser's strength.
TEST_F(Collide, ASkarnedShipsHitsGiveShieldsBackAndItsPlasmaPassesWalls)
{
	build_level();
	ConsoleObject->skarned = 1;
	Players[0].shields = 50 * F1_0;
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &w = shot(LASER, *ConsoleObject, at(12, 10, 10));
	const fix damage = w.shields;
	collide_two_objects(&robot, &w, at(11, 10, 10));
	EXPECT_EQ(Players[0].shields, 50 * F1_0 + damage / ((Difficulty_level + 2) / 2));

	// The flag is set on the shot itself. With it the plasma neither tests the wall's texture nor
	// dies; the second pass, without it, shows that the same shot normally does both.
	for (const bool skarned : {true, false}) {
		object &plasma = shot(PLASMA, *ConsoleObject, at(3, 10, 10), at(-50, 0, 0));
		plasma.skarned = skarned;
		start_log();
		collide_object_with_wall(&plasma, F1_0 * 50, 0, 0, side_centre(0, 0));
		EXPECT_EQ(logged("check_effect_blowup").empty(), skarned);
		EXPECT_EQ((plasma.flags & OF_SHOULD_BE_DEAD) == 0, skarned);
	}
}

TEST_F(Collide, EqualMassesExchangeVelocitiesAndUnequalOnesKeepTheirMomentum)
{
	build_level();
	object &a = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &b = make(OBJ_ROBOT, PLAIN_ROBOT, at(13, 10, 10));
	a.mtype.phys_info.velocity = at(10, 2, 0);
	b.mtype.phys_info.velocity = at(-4, 0, 1);
	// With equal masses the whole velocity vectors change places, including the parts across the
	// line between the robots. That is why the y and z components are checked as well.
	bump_two_objects(&a, &b, 0);
	EXPECT_EQ(a.mtype.phys_info.velocity.x, units(-4));
	EXPECT_EQ(a.mtype.phys_info.velocity.y, 0);
	EXPECT_EQ(a.mtype.phys_info.velocity.z, units(1));
	EXPECT_EQ(b.mtype.phys_info.velocity.x, units(10));
	EXPECT_EQ(b.mtype.phys_info.velocity.y, units(2));

	// One pair with the first robot much lighter, one more extreme, and one with it slightly
	// heavier, so the formula is tried on both sides of equality.
	const double masses[][2] = {{1, 3}, {0.5, 7}, {2.5, 2}};
	for (const auto &m : masses) {
		a.mtype.phys_info.mass = units(m[0]);
		b.mtype.phys_info.mass = units(m[1]);
		a.mtype.phys_info.velocity = at(12, -3, 5);
		b.mtype.phys_info.velocity = at(-6, 4, 0);
		// Reads masses from the row and velocities from the objects at the moment of the call, so
		// the same function serves before and after the bump. The 0.01 allowed below covers
		// fixed-point rounding.
		auto momentum = [&](int axis) {
			auto comp = [axis](const vms_vector &v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
			return m[0] * to_units(comp(a.mtype.phys_info.velocity)) + m[1] * to_units(comp(b.mtype.phys_info.velocity));
		};
		const double before[3] = {momentum(0), momentum(1), momentum(2)};
		bump_two_objects(&a, &b, 0);
		for (int axis = 0; axis < 3; ++axis)
			EXPECT_NEAR(momentum(axis), before[axis], 0.01) << m[0] << " " << m[1] << " axis " << axis;
		// They no longer close on each other.
		EXPECT_LE(a.mtype.phys_info.velocity.x, b.mtype.phys_info.velocity.x);
	}
}

// An object without physics movement cannot take up momentum. The moving robot loses its whole
// velocity, not only the part towards the obstacle, and no shields.
TEST_F(Collide, APartyNotMovedByPhysicsStopsTheOther)
{
	build_level();
	object &a = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	object &wall_like = make(OBJ_CNTRLCEN, 0, at(13, 10, 10));
	wall_like.movement_type = MT_NONE;
	a.mtype.phys_info.velocity = at(10, -2, 3);
	bump_two_objects(&wall_like, &a, 1);
	EXPECT_EQ(a.mtype.phys_info.velocity.x, 0);
	EXPECT_EQ(a.mtype.phys_info.velocity.y, 0);
	EXPECT_EQ(a.mtype.phys_info.velocity.z, 0);
	EXPECT_EQ(a.shields, 100 * F1_0);
}

struct bump_damage_row {
	const char *name;
	double closing_speed;
	bool ramming;
	fix robot_loss;  // of shields
};

class BumpDamage : public Collide, public ::testing::WithParamInterface<bump_damage_row> {};

// Damage to the robot counts from a third of a shield before halving: 2.6 / 8 = 0.325 does
// nothing, while 3.2 / 8 = 0.4 passes and costs it 0.2. The ship's quarter share of the latter is
// 0.1.
TEST_P(BumpDamage, HardBumpsHurtFromAThirdOnAndTheRammingCheatKills)
{
	const bump_damage_row &r = GetParam();
	build_level();
	cheats.ramming = r.ramming;
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	// Replaces the mass of 4 from build_level, since the row values assume that both parties weigh
	// 1.
	ConsoleObject->mtype.phys_info.mass = F1_0;
	ConsoleObject->mtype.phys_info.velocity = at(r.closing_speed, 0, 0);
	const fix ship_before = Players[0].shields;
	bump_two_objects(&robot, ConsoleObject, 1);
	EXPECT_EQ(100 * F1_0 - robot.shields, r.robot_loss);
	// The ship takes a quarter of the force: below the threshold in every row but the ram.
	EXPECT_EQ(Players[0].shields, ship_before);
}

// Force = closing speed x 2 x 1 x 1 / 2 = the speed; damage = force / mass / 8, a robot taking half.
const bump_damage_row Bump_damage_rows[] = {
	{"below_a_third", 2.6, false, 0},
	{"above_a_third", 3.2, false, units(3.2) / 8 / 2},
	{"ramming", 0.1, true, 0x7fffffff / 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, BumpDamage, ::testing::ValuesIn(Bump_damage_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// A third of a second has to pass since the last sound that was let through. The last step comes
// one unit after an allowed one and is refused, which shows that the stored time moved on.
TEST_F(Collide, TheBumpSoundPlaysAboutThreeTimesASecond)
{
	const struct {
		fix64 now;
		int allowed;
	} steps[] = {{F1_0, 1}, {F1_0 + F1_0 / 20, 0}, {F1_0 + F1_0 / 3 + 1, 1}, {F1_0 + F1_0 / 3 + 2, 0}};
	for (const auto &s : steps) {
		GameTime64 = s.now;
		EXPECT_EQ(check_collision_delayfunc_exec(), s.allowed) << s.now;
	}
	// A last time in the future (a new game's clock) lets the next one play.
	Last_collision_sound_time = F1_0 * 100;
	// The limiter must also pull the stored time back to the present, or a clock restarted by a
	// new game would leave the sound stuck.
	EXPECT_EQ(check_collision_delayfunc_exec(), 1);
	EXPECT_LE(Last_collision_sound_time, GameTime64);
}

struct ship_damage_row {
	const char *name;
	int setup;  // 0 none, 1 invulnerable, 2 invulnerable with console_kill, 3 exit sequence,
	            // 4 another player's ship, 5 spectating, 6 dead, 7 skarned
	bool hurt;
	bool tinted;
};

class ShipDamage : public Collide, public ::testing::WithParamInterface<ship_damage_row> {};

// Each row puts one condition in the way of the same 5-shield hit. Players[0] is checked even when
// another ship is hit, because damage to a remote ship must not reach the local player.
TEST_P(ShipDamage, OnlyTheLocalLivingVulnerableShipTakesDamage)
{
	const ship_damage_row &r = GetParam();
	build_level();
	object *ship = ConsoleObject;
	switch (r.setup) {
	case 1: Players[0].flags |= PLAYER_FLAGS_INVULNERABLE; break;
	// Invulnerability and console_kill are set together to show that the second overrides the
	// first.
	case 2: Players[0].flags |= PLAYER_FLAGS_INVULNERABLE; console_kill = 1; break;
	case 3: Endlevel_sequence = 1; break;
	case 4: ship = &make(OBJ_PLAYER, 1, at(10, 10, 10)); break;
	case 5: Players[0].spectator_flags = PLAYER_FLAGS_SPECTATING; break;
	case 6: Player_is_dead = 1; break;
	case 7: ConsoleObject->skarned = 1; break;
	default: break;
	}
	// There is no killer here, so the damage must also work without one.
	apply_damage_to_player(ship, nullptr, 5 * F1_0, 0);
	EXPECT_EQ(Players[0].shields, r.hurt ? 95 * F1_0 : 100 * F1_0);
	EXPECT_EQ(PaletteRedAdd, r.tinted ? 20 : 0);
	EXPECT_EQ(PaletteGreenAdd, r.tinted ? -2 : 0);
}

const ship_damage_row Ship_damage_rows[] = {
	{"plain", 0, true, true},
	{"invulnerable", 1, false, false},
	{"invulnerable_console_kill", 2, true, true},
	{"exit_sequence", 3, false, false},
	{"other_players_ship", 4, false, false},
	{"spectating", 5, false, false},
	{"dead", 6, false, false},
	{"skarned_is_not_tinted", 7, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShipDamage, ::testing::ValuesIn(Ship_damage_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// 3 shields less 5 leave -2, and the value is not cut off at zero. The ship is only flagged as
// dead in this call; removing it is left to the sweep.
TEST_F(Collide, AShipBelowZeroRecordsItsKillerStopsTheCameraAndDiesAtTheNextSweep)
{
	build_level();
	Robot_info[OTHER_ROBOT].companion = 1;
	object &guide = make(OBJ_ROBOT, OTHER_ROBOT, at(10, 10, 10));
	Buddy_objnum = objnum_of(&guide);
	GameTime64 = F1_0 * 7;
	Players[0].shields = ConsoleObject->shields = 3 * F1_0;
	// Both camera values are set to scrolling first, so that the stop seen below can only come
	// from the ship's death. They are set again at the end for later cases.
	camera_state = last_camera_state = CAMERA_SCROLL;
	apply_damage_to_player(ConsoleObject, &guide, 5 * F1_0, 0);
	EXPECT_EQ(Players[0].shields, -2 * F1_0);
	EXPECT_EQ(ConsoleObject->shields, -2 * F1_0);
	EXPECT_EQ(Players[0].killer_object, objnum_of(&guide));
	EXPECT_TRUE(ConsoleObject->flags & OF_SHOULD_BE_DEAD);
	EXPECT_EQ(camera_state, CAMERA_STOPPED);
	// The killer is the companion itself, so the moment of its apology is the current game time.
	EXPECT_EQ(Buddy_sorry_time, F1_0 * 7);
	camera_state = last_camera_state = CAMERA_SCROLL;
}

struct door_row {
	const char *name;
	int robot;  // 0 plain, 1 type 7, 2 sniper, 3 companion going to the player, 4 companion
	            // elsewhere, 5 thief
	const char *door;
	uint32_t player_keys;
	bool opens;
};

class RobotDoor : public Collide, public ::testing::WithParamInterface<door_row> {};

TEST_P(RobotDoor, RobotsOfTheRightKindOpenDoorsByTheirKeyRules)
{
	const door_row &r = GetParam();
	build_level(std::string(ROOM) + "door 0 0 0 +x " + r.door + "\n");
	Players[0].flags = r.player_keys;
	// Type 7 is tested by its number alone. Companions and thieves use another type that gets its
	// traits below, and plain robots and snipers share type 0.
	const int type = r.robot == 1 ? 7 : r.robot >= 3 ? OTHER_ROBOT : PLAIN_ROBOT;
	robot_info &ri = Robot_info[type];
	ri.companion = r.robot == 3 || r.robot == 4;
	ri.thief = r.robot == 5;
	object &robot = make(OBJ_ROBOT, static_cast<uint8_t>(type), at(15, 10, 10));
	// The sniper and the thief get behaviour 132, the others keep the 129 that make sets.
	robot.ctype.ai_info.behavior = r.robot == 2 || r.robot == 5 ? 132 : 129;
	Ai_local_info[objnum_of(&robot)].mode = r.robot == 3 ? AIM_GOTO_PLAYER : 0;
	const int w = Segments[0].sides[2].wall_num;
	ASSERT_GE(w, 0);
	collide_object_with_wall(&robot, F1_0, 0, 2, side_centre(0, 2));
	// The door's state decides: it is OPENING right after the call if the robot was let through,
	// and unchanged if it was refused.
	EXPECT_EQ(Walls[w].state == WALL_DOOR_OPENING, r.opens);
}

// Keys belong to the player, not to the robot. Type 7 is refused at a blue door even when the
// player holds the blue key, while a thief may use the player's key and a companion only while
// going to the player.
const door_row Door_rows[] = {
	{"plain_robot", 0, "", 0, false},
	{"type_7", 1, "", 0, true},
	{"type_7_locked", 1, "locked", 0, false},
	{"type_7_blue", 1, "keys blue", PLAYER_FLAGS_BLUE_KEY, false},
	{"sniper", 2, "", 0, true},
	{"companion_plain", 4, "", 0, true},
	{"companion_with_the_players_key", 3, "keys blue", PLAYER_FLAGS_BLUE_KEY, true},
	{"companion_without_the_key", 3, "keys blue", PLAYER_FLAGS_RED_KEY, false},
	{"companion_not_going_to_the_player", 4, "keys blue", PLAYER_FLAGS_BLUE_KEY, false},
	{"thief_with_the_players_key", 5, "keys gold", PLAYER_FLAGS_GOLD_KEY, true},
	{"thief_without_the_key", 5, "keys gold", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, RobotDoor, ::testing::ValuesIn(Door_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Collide, ScrapingLavaBurnsHissesAtMostFourTimesASecondAndPushesOff)
{
	build_level(std::string(ROOM) + "texture 0 0 0 -x " + std::to_string(mine_test::LAVA_TEXTURE) + "\n");
	const vms_vector hit = side_centre(0, 0);
	object &ear = make(OBJ_CAMERA, 0, at(1, 10, 10));
	ear.pos = hit;
	Viewer = &ear;
	GameTime64 = F1_0;
	// The texture's damage is a rate per second, so one frame burns a tenth of it. The check that
	// it is above zero keeps the loop from passing when there is no burn at all.
	const fix burn = fixmul(TmapInfo[mine_test::LAVA_TEXTURE].damage, FrameTime);
	ASSERT_GT(burn, 0);
	for (int frame = 0; frame < 4; ++frame) {
		// Stopping the ship before each scrape makes sure that the push measured below comes from
		// this frame.
		ConsoleObject->mtype.phys_info.velocity = vmd_zero_vector;
		scrape_player_on_wall(ConsoleObject, 0, 0, hit);
		EXPECT_EQ(Players[0].shields, 100 * F1_0 - burn * (frame + 1)) << frame;
		// Pushed off along the side's normal, into the segment.
		EXPECT_GT(ConsoleObject->mtype.phys_info.velocity.x, 0);
		GameTime64 += FrameTime;
	}
	// The frames fall at 1.0, 1.1, 1.2 and 1.3 s. With a quarter second between hisses only the
	// first and the last are heard.
	EXPECT_EQ(volumes_of(151).size(), 2u);
	EXPECT_TRUE(volumes_of(152).empty());
}

TEST_F(Collide, WaterShakesAndHissesButDoesNotBurn)
{
	build_level(std::string(ROOM) + "texture 0 0 0 -x " + std::to_string(mine_test::WATER_TEXTURE) + "\n");
	const vms_vector hit = side_centre(0, 0);
	// The result 2 stands for water, and 0, in the second check, for a side that is neither lava
	// nor water: side 0 of segment 1 is the opening between the cells.
	EXPECT_EQ(check_volatile_wall(ConsoleObject, 0, 0, hit), 2);
	EXPECT_EQ(Players[0].shields, 100 * F1_0);
	EXPECT_NE(ConsoleObject->mtype.phys_info.rotvel.x, 0);
	EXPECT_EQ(check_volatile_wall(ConsoleObject, 1, 0, side_centre(1, 0)), 0);
}

// What a dead ship leaves: the powerups by id and count.
std::map<int, int> dropped()
{
	// Counts the powerups by id over the entire object list, so a case must not have other
	// powerups lying in the mine.
	std::map<int, int> out;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP)
			++out[Objects[i].id];
	return out;
}

// What a dead ship leaves as weapons: each one's id and place.
std::vector<std::array<int, 4>> weapons_left()
{
	// Keeps the position in the entry, so that comparing two lists shows whether the weapons also
	// lie in the same places.
	std::vector<std::array<int, 4>> out;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_WEAPON)
			out.push_back({Objects[i].id, Objects[i].pos.x, Objects[i].pos.y, Objects[i].pos.z});
	return out;
}

TEST_F(Collide, AShipWithAKnownInventoryDropsExactlyTheListedPowerups)
{
	build_level();
	player &p = Players[0];
	p.laser_level = 2;
	p.flags = PLAYER_FLAGS_QUAD_LASERS | PLAYER_FLAGS_AFTERBURNER;
	// Bit n of the weapon masks and entry n of the ammunition arrays belong to the same weapon.
	p.primary_weapons = 1 | (1 << 1) | (1 << 3);  // laser, vulcan, plasma
	p.primary_ammo[1] = 300;
	p.secondary_weapons = 1 | (1 << 1) | (1 << 4);  // concussion, homing, mega
	p.secondary_ammo[0] = 3;
	p.secondary_ammo[1] = 6;
	p.secondary_ammo[4] = 5;
	// Six homing missiles become one pack of four and two singles, three concussions stay singles,
	// and of five mega missiles three remain.
	drop_player_eggs(ConsoleObject);
	const std::map<int, int> expected = {
		{3, 2},   // laser level 2
		{12, 1},  // quad lasers
		{36, 1},  // afterburner
		{13, 1},  // vulcan, carrying its rounds
		{15, 1},  // plasma
		{21, 3},  // mega missiles: at most 3
		{19, 1},  // homing: one four-pack
		{18, 2},  // and two singles
		{10, 3},  // concussion: three singles
	};
	EXPECT_EQ(dropped(), expected);
	// The cannon's powerup has to carry the ship's 300 rounds with it, because no separate
	// ammunition is dropped beside it.
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP && Objects[i].id == 13) {
			EXPECT_EQ(Objects[i].ctype.powerup_info.count, 300);
		}
}

TEST_F(Collide, VulcanRoundsWithoutTheCannonDropAsAmmunitionOfAtMost200)
{
	build_level();
	// The weapon mask is left empty, so these are rounds without a cannon. Laser level 5 must give
	// two powerups of type 32 and none of type 3.
	Players[0].primary_ammo[1] = 250;
	Players[0].laser_level = 5;
	drop_player_eggs(ConsoleObject);
	const std::map<int, int> expected = {{32, 2}, {22, 3}};
	EXPECT_EQ(dropped(), expected);
}

TEST_F(Collide, InMultiplayerTwoRunsDropTheSame)
{
	build_level();
	Game_mode = GAME_MODE_NETWORK;
	player &p = Players[0];
	p.laser_level = 1;
	p.secondary_weapons = (1 << 7);
	p.secondary_ammo[7] = 5;  // smart mines: 5 mod 4 is 1, so some may be laid
	p.secondary_ammo[2] = 9;
	std::vector<std::array<int, 4>> mines[2];
	std::map<int, int> drops[2];
	uint32_t seed_after[2];
	// The runs start from different seeds, 4 and 999, yet must agree in powerups, mines and their
	// places. The drop therefore cannot depend on the local seed, or the machines in a network
	// game would disagree.
	for (int run = 0; run < 2; ++run) {
		// Removes what the first run dropped; otherwise its objects would be counted again in the
		// second.
		init_objects();
		park_console();
		d_srand(run ? 999 : 4);
		drop_player_eggs(ConsoleObject);
		mines[run] = weapons_left();
		drops[run] = dropped();
		// The generator has to end in the same state as well, so that random numbers drawn after
		// the drop also agree.
		seed_after[run] = d_rand_seed;
	}
	EXPECT_FALSE(mines[0].empty()) << "the ship's smart mines go off as mines";
	EXPECT_EQ(mines[0], mines[1]);
	EXPECT_EQ(drops[0], drops[1]);
	EXPECT_EQ(seed_after[0], seed_after[1]);
	// A shield boost and an energy powerup besides the laser and the smart mines (one powerup
	// for five).
	const std::map<int, int> expected = {{3, 1}, {1, 1}, {2, 1}, {42, 1}};
	EXPECT_EQ(drops[0], expected);
}

TEST_F(Collide, ARobotMakerThrowsAndHurtsWhatItMakesARobotOn)
{
	build_level();
	// Starting from rest, any speed afterwards is the throw. The ship pays 4 shields for the
	// contact, the robot below only 1.
	ConsoleObject->mtype.phys_info.velocity = vmd_zero_vector;
	collide_player_and_materialization_center(ConsoleObject);
	EXPECT_EQ(Players[0].shields, 96 * F1_0);
	EXPECT_GT(vm_vec_mag(ConsoleObject->mtype.phys_info.velocity), 0);
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(10, 10, 10));
	collide_robot_and_materialization_center(&robot);
	EXPECT_EQ(robot.shields, 99 * F1_0);
	// The only open side of segment 0 is +x.
	EXPECT_GT(robot.mtype.phys_info.velocity.x, 0);
}

TEST_F(Collide, ANastyRobotsClawHurtsByDifficulty)
{
	build_level();
	object &robot = make(OBJ_ROBOT, PLAIN_ROBOT, at(30, 10, 10));
	// Set apart from the fixture's level 2; at level 3 the claw costs 4 shields.
	Difficulty_level = 3;
	collide_player_and_nasty_robot(ConsoleObject, &robot, ConsoleObject->pos);
	EXPECT_EQ(Players[0].shields, 96 * F1_0);
}

TEST_F(Collide, MinesAndNonPersistentWeaponsDieOnAHitPersistentOnesLive)
{
	build_level();
	// The laser shows that the persistent flag decides for ordinary weapons. Types 16, 38 and 51
	// are made persistent too and must die all the same.
	const struct {
		int id;
		bool persistent;
		bool dies;
	} rows[] = {{LASER, false, true}, {LASER, true, false}, {16, true, true}, {38, true, true}, {51, true, true}};
	for (const auto &r : rows) {
		Weapon_info[r.id].persistent = r.persistent;
		object &w = shot(r.id, *ConsoleObject, at(10, 10, 10));
		maybe_kill_weapon(&w);
		EXPECT_EQ((w.flags & OF_SHOULD_BE_DEAD) != 0, r.dies) << r.id << " " << r.persistent;
	}
}

TEST_F(Collide, HostagesAndPowerupsAreTakenByTheLocalShip)
{
	build_level();
	object &hostage = make(OBJ_HOSTAGE, 0, at(10, 10, 10));
	// Read before the contact, so that the check is for one more hostage and not for a fixed
	// number.
	const int on_board = Players[0].hostages_on_board;
	collide_two_objects(ConsoleObject, &hostage, at(10, 10, 10));
	EXPECT_EQ(Players[0].score, 1000);
	EXPECT_TRUE(hostage.flags & OF_SHOULD_BE_DEAD);
	EXPECT_EQ(Players[0].hostages_on_board, on_board + 1) << "rescued";
	// A cooperative partner touching a key gets it.
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_COOP;
	// The partner's ship has id 1, so the key must go to Players[1] and not to the local player,
	// although the collision is handled on this machine.
	object &partner = make(OBJ_PLAYER, 1, at(12, 10, 10));
	object &key = make(OBJ_POWERUP, 5, at(12, 10, 10));
	collide_two_objects(&key, &partner, at(12, 10, 10));
	EXPECT_EQ(Players[1].flags & PLAYER_FLAGS_ALL_KEYS, PLAYER_FLAGS_RED_KEY);
}

TEST_F(Collide, AMarkerShowsItsMessage)
{
	build_level();
	object &marker = make(OBJ_MARKER, 2, at(10, 10, 10));
	// Markers are counted from 0 in the array and from 1 on screen, so entry 2 is announced as
	// marker 3.
	std::snprintf(MarkerMessage[2], sizeof MarkerMessage[2], "%s", "over here");
	collide_two_objects(&marker, ConsoleObject, at(10, 10, 10));
	ASSERT_GE(HUD_nmessages, 1);
	EXPECT_STREQ(HUD_messages[HUD_nmessages - 1].message, "MARKER 3: over here");
	EXPECT_EQ(volumes_of(50).size(), 1u);
	// The message array is global, so it is emptied again for later cases.
	MarkerMessage[2][0] = 0;
}

} // namespace

namespace {

// The extra text prepares one side of the first cell, and side has to name that same side: 0 for
// -x and 2 for +x.
struct weapon_wall_row {
	const char *name;
	const char *level_extra;  // added to the room's description
	int side;                 // of segment 0
	int weapon;
	int sound;  // the sound heard, game number
};

class WeaponOnWall : public Collide, public ::testing::WithParamInterface<weapon_wall_row> {};

TEST_P(WeaponOnWall, LavaWaterAndRefusingDoorsHaveTheirOwnSoundsAndTheShotEnds)
{
	const weapon_wall_row &r = GetParam();
	build_level(std::string(ROOM) + r.level_extra);
	// A persistent weapon could outlive the hit, so the flag is cleared to make the end of the
	// shot certain.
	Weapon_info[r.weapon].persistent = 0;
	const vms_vector hit = side_centre(0, r.side);
	// The listener is made inside the cell, where its segment can be looked up, and only then
	// moved onto the side. There it hears the hit without loss from distance. The shot is moved in
	// the same way.
	object &ear = make(OBJ_CAMERA, 0, at(10, 10, 10));
	ear.pos = hit;
	Viewer = &ear;
	object &w = shot(r.weapon, *ConsoleObject, at(10, 10, 10), at(50, 0, 0));
	w.pos = hit;
	collide_object_with_wall(&w, F1_0 * 50, 0, r.side, hit);
	EXPECT_EQ(volumes_of(r.sound).size(), 1u);
	EXPECT_TRUE(w.flags & OF_SHOULD_BE_DEAD);
}

// The two water rows differ only in the weapon: an energy shot and a missile must give different
// sounds on the same side.
const weapon_wall_row Weapon_wall_rows[] = {
	{"lava", "texture 0 0 0 -x 5\n", 0, LASER, 21},
	{"water_energy", "texture 0 0 0 -x 3\n", 0, LASER, 232},
	{"water_matter", "texture 0 0 0 -x 3\n", 0, CONCUSSION, 233},
	{"locked_door_refuses", "door 0 0 0 +x locked\n", 2, LASER, 27},
};
INSTANTIATE_TEST_SUITE_P(Cases, WeaponOnWall, ::testing::ValuesIn(Weapon_wall_rows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
