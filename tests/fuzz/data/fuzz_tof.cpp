// Model files from outside. The first byte, when odd, lays the rest of the input over a model
// file of the writer (a robot of two guns, version 6 to 8 by bits 1 and 2) by exclusive-or; an
// even first byte takes the rest as the file. The second byte is the texture count the caller
// gives, and bit 3 of the first whether a robot type is read too. Loading ends in a fatal
// message or gives a model that draws and a robot type whose gun points and joint lists stay
// inside their tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_draw.h"
#include "fuzz_vfs.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "world/object.h"
#include "world/robot_pose.h"
#include "model_assembler.h"
#include "tof_writer.h"

namespace {

std::string base[3];

std::string robot_file(int version)
{
	using namespace qtools;
	auto v = [](double x, double y, double z) { return mvec{fx(x), fx(y), fx(z)}; };
	model_stream body = box(v(-1, -1, -1), v(1, 1, 1), {true, 0, true});
	body.sub_object(1, v(-1.5, 0, 0), box(v(-0.25, -0.25, -0.25), v(0.25, 0.25, 1), {true, 1, true}, 8)
	                                      .sub_object(2, v(0, 0, 1), pyramid(fx(0.2), fx(0.5), {true, 1, true}, 16)));
	body.sub_object(3, v(1.5, 0, 0), box(v(-0.25, -0.25, -0.25), v(0.25, 0.25, 1), {false, 0x1234}, 24));
	std::vector<std::vector<tof_angles>> angles(4);
	for (int m = 0; m < 4; m++)
		for (int f = 0; f < 5; f++)
			angles[static_cast<std::size_t>(m)].push_back({static_cast<int16_t>(m * 0x800), static_cast<int16_t>(f * 0x100), 0});
	const std::vector<tof_gun> guns = {{0, 2, v(0, 0, 0.5), v(0, 0, 1)}, {1, 3, v(0, 0, 1), v(0, 0, 1)}};
	return write_tof(version, tof_model_chunks(assemble(body), version, fx(2.5), 2, guns, angles)).bytes;
}

bool init()
{
	fuzz_fatal_init();
	fuzz_draw::init();
	for (int v = 6; v <= 8; v++)
		base[v - 6] = robot_file(v);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size < 2)
		return 0;
	std::string file;
	if (data[0] & 1) {
		file = base[((data[0] >> 1) & 3) % 3];
		for (size_t i = 2; i < size && i - 2 < file.size(); i++)
			file[i - 2] = static_cast<char>(file[i - 2] ^ data[i]);
	} else {
		file.assign(reinterpret_cast<const char *>(data + 2), size - 2);
	}
	const int n_textures = data[1] % 4;
	const bool with_robot = data[0] & 8;
	free_polygon_models();
	init_polygon_models();
	N_robot_joints = 0;
	Robot_info[0] = {};
	Robot_info[0].model_num = 0;
	N_robot_types = 1;
	fuzz_vfs_put("m.tof", reinterpret_cast<const uint8_t *>(file.data()), file.size());
	try {
		const int m = load_polygon_model("m.tof", n_textures, 0, with_robot ? &Robot_info[0] : nullptr);
		if (m != 0 || N_polygon_models != 1 || N_robot_joints > MAX_ROBOT_JOINTS)
			std::abort();
		fuzz_draw::draw_every_way(m);
		object obj{};
		obj.orient = vmd_identity_matrix;
		for (int g = 0; g < MAX_GUNS; g++) {
			vms_vector p;
			calc_gun_point(&p, &obj, g);
			fuzz_draw::sink = p.x ^ p.z;
		}
		for (int row = 0; row <= MAX_GUNS; row++)
			for (int s = 0; s < N_ANIM_STATES; s++) {
				jointpos *jl;
				const int n = robot_get_anim_state(&jl, 0, row, s);
				if (n && jl + n > Robot_joints + N_robot_joints)
					std::abort();
			}
		set_robot_state(&obj, 2);
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
