// The demonstration mission: three levels and a secret level, built from cells. Each level is a
// corridor along +z, the direction the camera scrolls, with side rooms; the player starts in its
// first cell (object slot 0), robots, powerups and a hostage wait along the way, and the corridor
// ends in an exit trigger before a last cell whose far side leads outside (a trigger on a side
// to the outside could never be crossed in flight). Every level scrolls: a camera lane runs
// beside the corridor on its +x side (side rooms lie on the -x side or beyond it), with the camera
// start (the level's first object of id 33, facing -x, across at the corridor) at its head; the
// first level's lane has two trigger walls that change the scroll rate as the camera passes:
// faster over the open stretch the first level starts with, slower where the ship goes round its
// block.
// The mission's last level has no countdown, so the reactors, whose death opens the exit
// door, stand on the first two levels; the third level's exit door stays locked until its boss,
// in a hall beside the start, dies. On the first level a
// lamp in the corridor's ceiling goes out while the ship is in the room beside it (triggers on
// the room's doorway, both ways: a light switch), and the room with the secret exit lies behind
// a blue door whose key waits in the corridor, with a second hostage. A robot maker in a side
// room starts when the ship passes the corridor's trigger before it; an energy centre lies beyond
// the camera lane beside the lamp, a repair centre across the corridor from it. The first level's corridor also holds three more
// player starts (checkpoints with the first), a water cell and a lava cell. A thief lurks in the
// room behind the blue door. A guide-bot waits behind a blastable wall that closes the far end of
// the cells below the block, in the line of fire of a ship going round the block, so that its
// shots free the guide-bot as it passes (it comes after the camera start: the first object of id
// 33 is the camera start). Freed there, it seeks the blue key in the corridor just behind, then
// the red key, which lies behind the blue door and opens a side room with a shield, then the
// reactor and the exit.
#include <stdexcept>

#include "demodata.h"
#include "level_settle.h"

namespace qtools {

namespace {

// Rates the camera triggers switch to, in the order the master camera meets them: the first
// level's camera lane has two trigger walls.
const std::vector<int> Demo_cam_rates = {30, 15};

const char *const Level_1 = R"(
	name Intake Run
	reactor 30 120
	# An open stretch before the first robot or wall, where a newcomer learns to fly.
	cells 0 0 -4..-1
	cells 1 0 -4..-1
	light 0 0 -4..-1 0.6
	light 1 0 -4..-1 0.5
	cells 0 0 0..12
	cells 1 0 0..12
	cells 2 0 3
	cells -2..-1 0 6
	light 0 0 0..12 0.6
	light 1 0 0..12 0.5
	light 2 0 3 0.4
	lamp 0 0 3 +y 0.3
	object 0 0 -4 player id 0 model_num 76
	object 1 0 -4 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0
	object 0 0 5 powerup id 4 vclip_num 54
	object 0 0 8 robot id 3 model_num 3
	object 0 0 5 robot id 1 model_num 1 behavior 129
	object 0 0 7 robot id 4 model_num 4 behavior 129
	object -2 0 6 robot id 2 model_num 2 behavior 132 hide_segment 23
	object 2 0 3 robot id 5 model_num 5 behavior 133 hide_segment 22
	object 0 0 9 robot id 6 model_num 6 behavior 131 hide_segment 17
	object 2 0 3 powerup id 1 vclip_num 51
	object 0 0 2 powerup id 2 vclip_num 52
	object 0 0 7 hostage vclip_num 33
	# Low in its cell: the ship on the play plane climbs over it once it is dead.
	object 0 0 10 reactor id 0 model_num 80 pos[0] 10 pos[1] 7 pos[2] 210
	special 0 0 10 reactor
	special 2 0 3 energy
	special 0 0 1 5
	special 0 0 8 6
	object 0 0 3 player id 1 model_num 76
	object 0 0 6 player id 2 model_num 76
	object 0 0 9 player id 3 model_num 76
	trigger 0 0 3 +z open_door
	trigger 0 0 6 +z open_door
	trigger 0 0 9 +z open_door
	trigger 1 0 -3 +z open_door
	trigger 1 0 2 +z open_door
	trigger 0 0 3 +x light_off link 0 0 3 +y
	trigger 1 0 3 -x light_on link 0 0 3 +y
	door 0 0 6 -x clip 0 keys blue
	door 0 0 11 +z clip 0 locked
	reactor_link 0 0 11 +z
	trigger -1 0 6 -x secret_exit
	trigger 0 0 12 +z exit
	cells -1 0 8
	matcen -1 0 8 robots 0,3
	trigger 0 0 7 +z matcen link -1 0 8 +x
	cells -1 0 3
	special -1 0 3 repair
	object -1 0 6 hostage vclip_num 33
	# The exit trigger sits between the corridor's end and a last cell, so that flying on crosses it.
	cells 0 0 13
	light 0 0 13 0.6
	exit 0 0 13 +z
	object -2 0 6 robot id 35 model_num 35 behavior 132
	# A block after the first checkpoint: the corridor is walled between cells 4 and 5 and a pilot
	# steers round it through the cells below, whose opening (from cell 1 on, further down) is in
	# view well before the block is; a ship left to drift is crushed against it. The camera lane
	# goes down beside them, so that the view can follow the ship.
	cells 0 -1 3..6
	cells 1 -1 3..6
	light 0..1 -1 3..6 0.5
	wall 0 0 4 +z closed
	object 0 -1 4 robot id 0 model_num 0
	# The guide-bot's cell: below the corridor, shut off from it, open to the cells below the block
	# once the wall at their end is blasted.
	cells 0 -1 7
	light 0 -1 7 0.5
	wall 0 -1 6 +z blastable
	wall 0 -1 7 +y closed
	object 0 -1 7 robot id 33 model_num 33
	object -2 0 6 powerup id 5 vclip_num 55
	cells -1 0 10
	door 0 0 10 -x clip 0 keys red
	object -1 0 10 powerup id 2 vclip_num 52
	# The cells below the block reach back under cells 1 and 2.
	cells 0..1 -1 1..2
	light 0..1 -1 1..2 0.5
)";

const char *const Level_2 = R"(
	name Coolant Spine
	reactor 40 160
	cells 0 0 0..14
	cells 1 0 0..14
	cells -3..-1 0 5
	cells -1 0 9..10
	light 0 0 0..14 0.5
	light 1 0 0..14 0.4
	object 0 0 0 player id 0 model_num 76
	object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0
	object 0 0 3 robot id 5 model_num 5
	object -3 0 5 robot id 8 model_num 8
	object -1 0 10 robot id 12 model_num 12
	object -2 0 5 powerup id 3 vclip_num 53
	object -1 0 9 powerup id 4 vclip_num 54
	object -1 0 5 hostage vclip_num 33
	# Low in its cell, as on the first level: the ship climbs over it once it is dead.
	object 0 0 12 reactor id 1 model_num 81 pos[0] 10 pos[1] 7 pos[2] 250
	special 0 0 12 reactor
	special -1 0 9 repair
	matcen -3 0 5 robots 1,2
	trigger 0 0 4 +z open_door
	trigger 0 0 8 +z open_door
	trigger 0 0 11 +z open_door
	door 0 0 13 +z clip 0 locked
	reactor_link 0 0 13 +z
	trigger 0 0 14 +z exit
	cells 0 0 15
	light 0 0 15 0.5
	exit 0 0 15 +z
)";

const char *const Level_3 = R"(
	name Outflow
	cells 0 0 0..10
	cells 1 0 0..10
	cells -2..-1 0 5
	cells -1 0 7..8
	light 0 0 0..10 0.7
	light 1 0 0..10 0.5
	object 0 0 0 player id 0 model_num 76
	object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0
	object 0 0 5 robot id 2 model_num 2
	object -2 0 5 robot id 7 model_num 7
	object -1 0 8 powerup id 5 vclip_num 55
	object -1 0 5 powerup id 6 vclip_num 56
	object -1 0 7 hostage vclip_num 33
	trigger 0 0 2 +z open_door
	trigger 0 0 5 +z open_door
	trigger 0 0 8 +z open_door
	door 0 0 9 +z clip 0 locked
	reactor_link 0 0 9 +z
	trigger 0 0 10 +z exit
	cells 0 0 11
	light 0 0 11 0.7
	exit 0 0 11 +z
	# The boss's hall beside the start; its death opens the exit door.
	cells -3..-1 0 1..3
	light -3..-1 0 1..3 0.5
	object -2 0 2 robot id 45 model_num 45
)";

const char *const Secret_level = R"(
	name Undertow
	cells 0 0 0..5
	cells 1 0 0..5
	cells -1 0 2
	light 0 0 0..5 0.3
	light 1 0 0..5 0.3
	object 0 0 0 player id 0 model_num 76
	object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0
	object 0 0 3 robot id 1 model_num 1
	object -1 0 2 powerup id 7 vclip_num 57
	object 0 0 4 hostage vclip_num 33
	trigger 0 0 2 +z open_door
	trigger 0 0 5 +z exit
	cells 0 0 6
	light 0 0 6 0.3
	exit 0 0 6 +z
)";

} // namespace

std::vector<demo_level> demo_levels()
{
	return {
		{"q2run-1.rl2", Level_1},
		{"q2run-2.rl2", Level_2},
		{"q2run-3.rl2", Level_3},
		{"q2run-s.rl2", Secret_level},
	};
}

level_result demo_level_file(const demo_level &level, const ham_data &data)
{
	grid_level g = parse_grid(level.description);
	settle_level(g.level, data);
	level_options options;
	options.list_fields = false;
	return g.write(options);
}

mission_text demo_mission()
{
	mission_text m;
	m.title = "Skarnation Run";
	m.briefing = "q2brief.txb";
	m.ending = "q2end.txb";
	const std::vector<demo_level> levels = demo_levels();
	for (std::size_t i = 0; i + 1 < levels.size(); ++i)
		m.levels.push_back(levels[i].file);
	m.secrets.push_back({levels.back().file, 1});
	return m;
}

companion_text demo_companion()
{
	companion_text c;
	c.settings = {{"camera_type", "1"}, {"camera_speed", "20"}, {"escape_sequence_speed", "35"}};
	c.cam_triggers = Demo_cam_rates;
	return c;
}

std::vector<hog_file> demo_mission_files(const demo_manifest &m)
{
	std::vector<hog_file> files = {{DEMO_MISSION_FILE, write_mission(demo_mission())},
	                               {DEMO_COMPANION_FILE, write_companion(demo_companion())}};
	for (const demo_level &l : demo_levels())
		files.push_back({l.file, demo_level_file(l, m.game_data).bytes});
	files.push_back({DEMO_POG_FILE, demo_bitmap_replacements(m).bytes});
	return files;
}

pog_result demo_bitmap_replacements(const demo_manifest &m)
{
	// The first texture's bitmap in a picture of its own: the second level shows it instead.
	const int target = static_cast<int>(m.game_data.textures.at(0));
	pig_bitmap b = demo_bitmap_pixels(m, m.bitmaps.at(static_cast<std::size_t>(target - 1)));
	b.frame = -1;
	b.pixels = pattern_pixels(b.width, b.height, 99);
	return write_pog({target}, {b});
}

std::string demo_mission_manifest(const demo_manifest &m)
{
	std::string out = mission_manifest("q2", demo_mission());
	for (const std::string &line : companion_lines(demo_companion()))
		out += "companion " + line + "\n";
	for (const demo_level &l : demo_levels()) {
		const level_result r = demo_level_file(l, m.game_data);
		out += "levelfile " + l.file + " " + std::to_string(r.bytes.size()) + "\n";
		out += r.manifest();
	}
	out += "replacements " + std::string(DEMO_POG_FILE) + " bitmap " + std::to_string(m.game_data.textures.at(0)) + "\n";
	return out;
}

} // namespace qtools
