// digi_sync_sounds with all 150 sound objects in use, about half of them in reach, while the
// listener walks up and down the builder's long hall inside mines of 1000 and 9000 segments:
// the time of one frame's update. The world is the frame runner's, sounds go to the recording
// back end. Prints its figures; not a test.
#include <stdlib.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "demodata.h"
#include "figures.h"
#include "frame_runner.h"
#include "mission_writer.h"
#include "game/gametime.h"
#include "path_fixtures.h"
#include "main/program.h"
#include "tests/fixtures/sound_recording.h"
#include "view/render.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_sounds.h"

namespace {

constexpr int FRAMES = 760;  // the walk up the hall and back
constexpr int ROUNDS = 5;
constexpr int SOUND = 32;

struct mine_case {
	int segments;
	std::string file;
	qtools::path_fixture fixture;
};

vms_vector centre_of(int seg)
{
	vms_vector c;
	compute_segment_center(c, &Segments[seg]);
	return c;
}

// Where the half out of reach lies: beyond the reach in a straight line (far in the filler), or
// within it but beyond it along the passages (in the filler round the cell that joins the hall,
// where each update walks the passages to the search's depth and finds nothing).
enum class out_of_reach { far, behind_rock };

// 150 sounds on robots: half in the hall, half out of reach in the filler, placed where the mine
// looks the same whatever its size. The listener at the hall's start.
void populate(const qtools::path_fixture &f, out_of_reach where)
{
	std::mt19937 rng(11);
	const auto random_in = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
	for (int i = 0; i < MAX_SOUND_OBJECTS; ++i) {
		int seg;
		if (i % 2)
			seg = f.grid.segment_at({random_in(5) - 2, 0, random_in(20)});
		else if (where == out_of_reach::behind_rock)
			seg = f.grid.segment_at({f.anchor.x + random_in(25) - 12, -2, f.anchor.z + random_in(25) - 12});
		else  // the filler's far corner, more than the reach from the hall's end
			seg = f.grid.segment_at({f.anchor.x + 11 + random_in(3), -2, f.anchor.z + 11 + random_in(3)});
		const int robot = obj_create(OBJ_ROBOT, 0, seg, centre_of(seg), nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE);
		if (robot < 0 || digi_link_sound_to_object(SOUND, robot, 1, F1_0) < 0)
			std::fprintf(stderr, "sound %d not linked\n", i);
	}
	const int start = f.grid.segment_at(f.spots.at("start"));
	Viewer->orient = vmd_identity_matrix;
	Viewer->pos = centre_of(start);
	obj_relink(objnum_of(Viewer), start);
}

// The time the calling thread ran, in milliseconds: steadier than the wall clock on a busy machine.
double thread_ms()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-sounds-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::write_demo_data(dir);
	// The mission "halls": the long hall in a mine of each size.
	std::vector<mine_case> mines;
	qtools::mission_package halls;
	halls.name = "halls";
	halls.mission.title = "Halls";
	for (const int n : {1000, 9000}) {
		mine_case m{n, "hall" + std::to_string(n) + ".rl2", qtools::in_mine(qtools::long_hall(), n)};
		qtools::level_options o;
		o.list_fields = false;
		halls.mission.levels.push_back(m.file);
		halls.archive.push_back({m.file, m.fixture.grid.write(o).bytes});
		mines.push_back(std::move(m));
	}
	std::filesystem::create_directory(dir + "/missions");
	for (const qtools::hog_file &f : qtools::mission_package_files(halls))
		std::ofstream(dir + "/missions/" + f.name, std::ios::binary) << f.data;

	sound_test::recording_backend recording;
	frame_runner::start_options o;
	o.args = {"-hogdir", dir};
	o.write_dir = dir;
	o.mission = halls.name;
	o.level = 1;
	o.recording = &recording;
	frame_runner::start_world(o);

	std::printf("digi_sync_sounds, %d sound objects, %d rounds of %d frames of 1/30 s; the time the thread ran "
	            "per frame\n",
	            MAX_SOUND_OBJECTS, ROUNDS, FRAMES);
	bool first_level = true;
	for (const out_of_reach where : {out_of_reach::far, out_of_reach::behind_rock}) {
		double first = 0;
		for (std::size_t k = 0; k < mines.size(); ++k) {
			const mine_case &m = mines[k];
			if (!first_level)
				frame_runner::load_runner_level("halls", static_cast<int>(k) + 1);
			first_level = false;
			populate(m.fixture, where);
			std::vector<double> per_frame;
			long calls = 0, in_reach = 0;
			for (int round = 0; round < ROUNDS; ++round) {
				double total = 0;
				for (int frame = 0; frame < FRAMES; ++frame) {
					frame_runner::advance_time(F1_0 / 30);
					// Up and down the hall's middle at 30 units a second.
					const int step = frame % 760;
					vms_vector p = Viewer->pos;
					p.z = ((step < 380 ? step : 760 - step) + 10) * F1_0;
					frame_runner::move_object_to(objnum_of(Viewer), p);
					recording.calls.clear();
					const double t = thread_ms();
					digi_sync_sounds();
					total += thread_ms() - t;
					calls += static_cast<long>(recording.calls.size());
					for (const sound_object &s : SoundObjects)
						in_reach += s.volume > 0;
				}
				per_frame.push_back(total / FRAMES);
			}
			const bench::spread sp = bench::spread_of(per_frame);
			if (!k)
				first = sp.median;
			const double frames = ROUNDS * FRAMES;
			std::printf("  out of reach %s, %d segments: %s; %.1f in reach and %.1f sound calls a frame",
			            where == out_of_reach::far ? "in a straight line" : "along the passages", m.segments,
			            bench::spread_text(sp, 4, "ms").c_str(), static_cast<double>(in_reach) / frames,
			            static_cast<double>(calls) / frames);
			if (k)
				std::printf("; median %+.0f %% against %d", (sp.median / first - 1) * 100, mines[0].segments);
			std::printf("\n");
		}
	}
	std::filesystem::remove_all(dir);
	return 0;
}
