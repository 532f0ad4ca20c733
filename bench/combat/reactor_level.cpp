// The demonstration mission's first level headless, read from the data set's archive, with the
// game's whole frame on a draw event as the frame runner sends it: its robots, the reactor firing
// (hit, so awake), its robot maker producing without a switch-off and five robots morphing in,
// started again each round. The time of one frame against the budget of 0.5 ms. Prints its
// figures; not a test.
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "combat/matcen.h"
#include "combat/morph.h"
#include "demodata.h"
#include "figures.h"
#include "frame_runner.h"
#include "main/program.h"
#include "tests/fixtures/sound_recording.h"
#include "game/gametime.h"
#include "world/fuelcen.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

constexpr int FRAMES = 300;
constexpr int ROUNDS = 7;

double thread_ms()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int count(int type, int control = -1)
{
	int n = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		n += Objects[i].type == type && (control < 0 || Objects[i].control_type == control);
	return n;
}

// The reactor awake, the maker on for good, five new robots morphing in the corridor.
void stir()
{
	Control_center_been_hit = 1;
	Last_time_cc_vis_check = GameTime64;
	for (int s = 0; s <= Highest_segment_index; ++s)
		if (Segment2s[s].special == SEGMENT_IS_ROBOTMAKER) {
			const int st = RobotCenters[Segment2s[s].matcen_num].fuelcen_num;
			Station[st].enabled = 0;
			Station[st].lives = 3;
			trigger_matcen(s);
			Station[st].disable_time = 0;
			Station[st].capacity = 100 * F1_0;
		}
	init_morphs();
	for (int i = 0; i < MAX_MORPH_OBJECTS; ++i) {
		const int seg = std::min(2 + i, Highest_segment_index);
		vms_vector c;
		compute_segment_center(c, &Segments[seg]);
		if (object *o = create_morph_robot(&Segments[seg], c, i % 4))
			morph_start(o);
	}
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-reactor-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::write_demo_data(dir);

	sound_test::recording_backend recording;
	frame_runner::start_options o;
	o.args = {"-hogdir", dir};
	o.write_dir = dir;
	o.mission = "q2";
	o.level = 1;
	o.recording = &recording;
	frame_runner::start_world(o);

	std::printf("GameProcessFrame on a draw event on the first demonstration level, %d rounds of %d frames of 1/30 s; "
	            "the time the thread ran per frame (budget 0.5 ms)\n",
	            ROUNDS, FRAMES);
	std::vector<double> per_frame;
	int most_morphing = 0, shots = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		stir();
		most_morphing = std::max(most_morphing, count(OBJ_ROBOT, CT_MORPH));
		const double t = thread_ms();
		for (int frame = 0; frame < FRAMES; ++frame) {
			frame_runner::game_frame(F1_0 / 30);
			recording.calls.clear();
			for (int i = 0; i <= Highest_object_index; ++i)
				shots += Objects[i].type == OBJ_WEAPON && Objects[i].id == 6 && Objects[i].ctype.laser_info.creation_time == GameTime64;
		}
		per_frame.push_back((thread_ms() - t) / FRAMES);
	}
	const bench::spread sp = bench::spread_of(per_frame);
	std::printf("  (robots %d at the end, at most %d morphing at a round's start, %d reactor shots, reactor %s, "
	            "objects up to %d)\n",
	            count(OBJ_ROBOT), most_morphing, shots, Control_center_present ? "present" : "absent", Highest_object_index);
	std::printf("  frame: %s; %s the budget\n", bench::spread_text(sp, 4, "ms").c_str(),
	            sp.median <= 0.5 ? "within" : "over");
	std::filesystem::remove_all(dir);
	return 0;
}
