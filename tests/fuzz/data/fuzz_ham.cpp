// Game data files from outside. The first byte chooses the version of the writer's smallest file
// (bit 1: 2 rather than 3) and, when odd, lays the rest of the input over it by exclusive-or, so
// that mutations start from a whole file; an even first byte takes the rest as the file. Reading
// ends in a fatal message or leaves every count within its table, and every model, robot type
// and joint list usable: models draw, gun points and animation states stay inside their tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_draw.h"
#include "fuzz_vfs.h"
#include "ham_writer.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/sound_archive.h"
#include "world/object.h"
#include "world/robot_pose.h"

namespace {

std::string base[2];

bool init()
{
	fuzz_fatal_init();
	fuzz_draw::init();
	base[0] = qtools::write_ham(qtools::minimal_ham(3)).bytes;
	base[1] = qtools::write_ham(qtools::minimal_ham(2)).bytes;
	return true;
}

void check_counts()
{
	if (NumTextures > MAX_TEXTURES || N_robot_types > MAX_ROBOT_TYPES || N_robot_joints > MAX_ROBOT_JOINTS ||
	    N_polygon_models > MAX_POLYGON_MODELS || N_ObjBitmaps > MAX_OBJ_BITMAPS || Num_cockpits > N_COCKPIT_BITMAPS)
		std::abort();
}

void use_robots()
{
	for (int t = 0; t < N_robot_types; t++) {
		object obj{};
		obj.id = static_cast<uint8_t>(t);
		obj.orient = vmd_identity_matrix;
		for (int g = -1; g <= MAX_GUNS; g++) {
			vms_vector p;
			calc_gun_point(&p, &obj, g);
			fuzz_draw::sink = p.x ^ p.y ^ p.z;
		}
		for (int row = 0; row <= MAX_GUNS; row++)
			for (int s = 0; s < N_ANIM_STATES; s++) {
				jointpos *jl;
				const int n = robot_get_anim_state(&jl, t, row, s);
				if (n && (jl < Robot_joints || jl + n > Robot_joints + N_robot_joints))
					std::abort();
			}
		set_robot_state(&obj, t % N_ANIM_STATES);
	}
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
		file = base[(data[0] >> 1) & 1];
		for (size_t i = 1; i < size && i - 1 < file.size(); i++)
			file[i - 1] = static_cast<char>(file[i - 1] ^ data[i]);
	} else {
		file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
	}
	piggy_close();
	piggy_init_tables();
	piggy_init_sound_tables();
	std::memset(Sounds, 255, sizeof Sounds);
	fuzz_vfs_put("quelvor2.ham", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	try {
		if (!read_hamfile())
			std::abort();  // the file is there
		check_counts();
		for (int m = 0; m < N_polygon_models; m++)
			fuzz_draw::draw_every_way(m);
		use_robots();
	} catch (const fuzz_fatal &) {
		check_counts();
	}
	return 0;
}
