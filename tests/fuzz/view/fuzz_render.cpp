// Every level the level reader accepts renders: the first byte chooses one of a few builder
// levels with walls of every kind, a bent side, a grate, overlays and objects of every render
// kind and, when odd, lays the rest of the input over it by exclusive-or; an even first byte takes
// the rest as the file. An accepted level is drawn from its first player start, forwards and
// backwards, through a table that touches everything it is handed; a fatal message ends a run
// as the game would end.
#include <cstdint>
#include <string>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "data/texmerge.h"
#include "fuzz_draw.h"
#include "fuzz_vfs.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "pig_writer.h"
#include "sound_writer.h"
#include "view/render.h"
#include "world/gamesave.h"
#include "world/object.h"

namespace {

const char *const LEVELS[] = {
	R"(
		seed 3
		cells 0..3 0 0
		cells 1 1 0
		door 0 0 0 +x clip 1
		wall 1 0 0 +x cloaked cloak_value 12
		wall 2 0 0 +x illusion
		wall 1 0 0 +y closed
		texture 1 1 0 -y 40
		texture 0 0 0 all 7 41
		texture 3 0 0 -x 30 -16342
		exit 3 0 0 +x
		move 1 1 0 0 4 2
		object 0 0 0 player
		object 1 0 0 robot id 4
		object 2 0 0 powerup id 13 vclip_num 63
		object 1 1 0 hostage vclip_num 33
		object 3 0 0 reactor model_num 80
		object 2 0 0 clutter control_type 2 movement_type 3 render_type 2 vclip_num 4
	)",
	R"(
		cells 0..5 0 0
		cells 5 1..5 0
		cells 0..1 1..2 0..1
		object 0 0 0 player
		object 5 3 0 robot id 2
		object 5 3 0 robot id 3
		object 0 1 1 weapon id 9 render_type 7
	)",
};
std::string base[std::size(LEVELS)];

uint8_t pixels[320 * 200];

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
	texmerge_init(MAX_NUM_CACHE_BITMAPS);
	init_objects();
	for (std::size_t i = 0; i < std::size(LEVELS); ++i) {
		qtools::grid_level g = qtools::parse_grid(LEVELS[i]);
		qtools::settle_level(g.level, d);
		base[i] = g.write().bytes;
	}
	fuzz_draw::init();
	gr_init_canvas(&fuzz_draw::canvas, pixels, BM_LINEAR, 320, 200);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size == 0)
		return 0;
	std::string file;
	if (data[0] & 1) {
		file = base[(data[0] >> 1) % std::size(LEVELS)];
		for (size_t i = 1; i < size && i - 1 < file.size(); i++)
			file[i - 1] = static_cast<char>(file[i - 1] ^ data[i]);
	} else {
		file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
	}
	fuzz_vfs_put("level.rl2", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	try {
		if (load_level("level.rl2") != 0)
			return 0;
		const int ship = obj_find_first_of_type(OBJ_PLAYER);
		if (ship < 0)
			return 0;
		ConsoleObject = Viewer = &Objects[ship];
		Players[Player_num].sub_camera = static_cast<uint8_t>(ship);
		for (int rear : {0, 1}) {
			Rear_view = rear;
			update_rendered_data(0, Viewer, rear, 0);
			render_frame(0, 0);
		}
		Rear_view = 0;
	} catch (const fuzz_fatal &) {
		Rear_view = 0;
	}
	return 0;
}
