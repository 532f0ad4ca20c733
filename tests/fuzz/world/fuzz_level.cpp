// Whole level files from outside. The first byte chooses one of the builder's small levels (its
// bits 1 to 3: level and game-data versions) and, when odd, lays the rest of the input over it
// by exclusive-or, so that mutations start from a whole level; an even first byte takes the rest
// as the file. Loading ends in a fatal message, a refusal, or a level whose every count, object,
// wall, trigger, robot maker and lighting record lies inside its table and names what the mine
// holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "combat/cntrlcen.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "fuzz_vfs.h"
#include "game/flicker.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "pig_writer.h"
#include "sound_writer.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/mine.h"
#include "world/object.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

// Each pair is a level version and a game-data version. The first input byte picks the row with
// its bits 1 to 3, so 0x07 gives (7 >> 1) & 7 = 3, the pair {6, 26}. The eight rows match the
// three bits, so no choice falls outside the table.
constexpr int VERSIONS[8][2] = {{8, 31}, {8, 30}, {7, 29}, {6, 26}, {5, 25}, {2, 22}, {1, 24}, {8, 29}};
std::string base[8];

// Runs once per process. The data files must be in the virtual file system before the tables that
// read them are set up, and the same ham_data later settles the levels, so that they refer to game
// data that is really loaded.
bool init()
{
	fuzz_fatal_init();
	const qtools::ham_data d = qtools::complete_ham();
	const std::string ham = qtools::write_ham(d).bytes;
	const std::string sounds = qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes;
	const std::string pig = qtools::write_pig(qtools::referenced_bitmaps(d)).bytes;
	for (const auto &[name, bytes] : {std::pair{"quelvor2.ham", &ham}, {"quelvor2.s22", &sounds}, {"groupa.pig", &pig}})
		fuzz_vfs_put(name, reinterpret_cast<const uint8_t *>(bytes->data()), bytes->size());
	piggy_init_tables();
	piggy_init_sound_tables();
	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	init_objects();
	for (int i = 0; i < 8; ++i) {
		qtools::grid_level g = qtools::parse_grid("version " + std::to_string(VERSIONS[i][0]) + "\ngamedata " +
		                                          std::to_string(VERSIONS[i][1]) + R"(
			seed 3
			cells 0..2 0 0
			cells 1 1 0
			door 0 0 0 +x clip 1
			trigger 1 0 0 +x open_door link 0 0 0 +x
			reactor_link 0 0 0 +x
			exit 2 0 0 +x
			special 0 0 0 energy
			matcen 1 1 0
			object 0 0 0 player
			object 1 0 0 robot id 4
			object 2 0 0 powerup id 13 vclip_num 63
			object 1 1 0 hostage vclip_num 33
			object 2 0 0 reactor model_num 80
			object 1 0 0 clutter control_type 2 movement_type 3 render_type 2 vclip_num 4
		)");
		// Flicker records go in from level version 7 on. The word is looked up in the builder's
		// own table and applied directly, because the level text above is shared by all versions.
		if (VERSIONS[i][0] >= 7)
			for (const qtools::grid_word &w : qtools::grid_words())
				if (w.name == "flicker")
					w.apply(g, {"1", "1", "0", "+y", "0xf0"});
		// The single index record claims two delta records, matching the two added with it. Both
		// this condition and the one above hold for rows 0, 1, 2 and 7.
		if (VERSIONS[i][1] >= 29) {
			g.level.game.dl_indices = {qtools::level_record().set("segnum", 0).set("sidenum", 1).set("count", 2)};
			g.level.game.delta_lights = {qtools::level_record().set("segnum", 0).set("sidenum", 1),
			                             qtools::level_record().set("segnum", 3).set("sidenum", 4)};
		}
		qtools::settle_level(g.level, d);
		base[i] = g.write().bytes;
	}
	return true;
}

// The upper bounds are exclusive, and -1 fails for both numbers, so a reference that may be absent
// can't be tested with this.
bool in_mine(int segnum, int sidenum)
{
	return segnum >= 0 && segnum < Num_segments && sidenum >= 0 && sidenum < MAX_SIDES_PER_SEGMENT;
}

// Counts are checked before the loops that use them as bounds; otherwise a bad count would make
// the checks themselves read past a table.
void check_level()
{
	// Counts may equal their table's size, but Highest_object_index is an index and must stay
	// below MAX_OBJECTS. At -1 the object loop does not run.
	if (Num_walls < 0 || Num_walls > MAX_WALLS || Num_triggers < 0 || Num_triggers > MAX_TRIGGERS ||
	    Num_robot_centers < 0 || Num_robot_centers > MAX_ROBOT_CENTERS || Num_static_lights < 0 ||
	    Num_static_lights > MAX_DL_INDICES || Num_delta_lights < 0 || Num_delta_lights > MAX_DELTA_LIGHTS ||
	    Num_flickering_lights < 0 || Num_flickering_lights > MAX_FLICKERING_LIGHTS || Highest_object_index >= MAX_OBJECTS ||
	    N_save_pof_names < 0 || N_save_pof_names > MAX_POLYGON_MODELS)
		std::abort();
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &o = Objects[i];
		if (o.type == OBJ_NONE)
			continue;
		if (o.type >= MAX_OBJECT_TYPES || o.segnum < 0 || o.segnum >= Num_segments)
			std::abort();
		// The model number is tested only for the two render types named here; for other objects
		// it is not looked at.
		if ((o.render_type == RT_POLYOBJ || o.render_type == RT_MORPH) &&
		    (o.rtype.pobj_info.model_num < 0 || o.rtype.pobj_info.model_num >= N_polygon_models))
			std::abort();
	}
	for (int i = 0; i < Num_walls; ++i) {
		const wall &w = Walls[i];
		// -1 is accepted for the linked wall and the trigger, meaning none, but the wall's own
		// segment and side must exist.
		if (!in_mine(w.segnum, w.sidenum) || w.linked_wall < -1 || w.linked_wall >= Num_walls || w.trigger < -1 ||
		    w.trigger >= Num_triggers)
			std::abort();
	}
	for (int s = 0; s < Num_segments; ++s)
		for (const side &sd : Segments[s].sides)
			if (sd.wall_num < -1 || sd.wall_num >= Num_walls)
				std::abort();
	for (int i = 0; i < Num_triggers; ++i) {
		const trigger &t = Triggers[i];
		// The link count has to be in range before the loop indexes seg and side with it.
		if (t.num_links < 0 || t.num_links > MAX_WALLS_PER_LINK)
			std::abort();
		for (int k = 0; k < t.num_links; ++k)
			if (!in_mine(t.seg[k], t.side[k]))
				std::abort();
	}
	const control_center_triggers &c = ControlCenterTriggers;
	if (c.num_links < 0 || c.num_links > MAX_CONTROLCEN_LINKS)
		std::abort();
	for (int k = 0; k < c.num_links; ++k)
		if (!in_mine(c.seg[k], c.side[k]))
			std::abort();
	for (int i = 0; i < Num_robot_centers; ++i)
		if (RobotCenters[i].segnum < 0 || RobotCenters[i].segnum >= Num_segments || RobotCenters[i].fuelcen_num < 0 ||
		    RobotCenters[i].fuelcen_num >= Num_fuelcenters)
			std::abort();
	for (int i = 0; i < Num_static_lights; ++i) {
		const dl_index &d = Dl_indices[i];
		// With a count of 0 the index is not examined. With two delta lights and a count of 2,
		// index 0 passes (0 + 2 = 2) and index 1 aborts (1 + 2 = 3).
		if (!in_mine(d.segnum, d.sidenum) || (d.count && (d.index < 0 || d.index + d.count > Num_delta_lights)))
			std::abort();
	}
	for (int i = 0; i < Num_delta_lights; ++i)
		if (!in_mine(Delta_lights[i].segnum, Delta_lights[i].sidenum))
			std::abort();
	for (int i = 0; i < Num_flickering_lights; ++i)
		if (!in_mine(Flickering_lights[i].segnum, Flickering_lights[i].sidenum))
			std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size == 0)
		return 0;
	const int choice = (data[0] >> 1) & 7;
	std::string file;
	if (data[0] & 1) {
		file = base[choice];
		// Input byte 1 lands on file byte 0. A zero byte keeps the original, a short input leaves
		// the tail untouched and surplus input is ignored, so the file keeps its length.
		for (size_t i = 1; i < size && i - 1 < file.size(); i++)
			file[i - 1] = static_cast<char>(file[i - 1] ^ data[i]);
	} else {
		file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
	}
	fuzz_vfs_put("level.rl2", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	try {
		// Only a return of 0 means an accepted level. After a refusal or a fatal message the
		// globals may be half filled, so they are not checked.
		if (load_level("level.rl2") == 0)
			check_level();
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
