#include "frame_runner.h"

#include <physfs.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "audio/digi.h"
#include "combat/effects.h"
#include "combat/fireball.h"
#include "combat/powerup.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "game/gameseq.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/text.h"
#include "game/game.h"
#include "game/gametime.h"
#include "main/program.h"
#include "math/fix.h"
#include "platform/timer.h"
#include "tests/fixtures/sound_recording.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"
#include "view/render.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/mine.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/object_update.h"
#include "world/switch.h"
#include "world/wall.h"

namespace frame_runner {

field kv(const std::string &key, long long value)
{
	return {key, std::to_string(value)};
}

field kv(const std::string &key, const std::string &value)
{
	return {key, value};
}

void trace::line(int frame, const std::string &kind, const std::vector<field> &fields)
{
	std::string s = std::to_string(frame) + " " + kind;
	for (const field &f : fields)
		s += " " + f.key + "=" + f.value;
	s += "\n";
	for (const unsigned char c : s) {
		hash_ ^= c;
		hash_ *= 0x100000001b3ull;
	}
	++lines_;
	text_ += s;
	if (echo)
		echo(s);
}

void trace::finish(int frame)
{
	char hex[17];
	std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
	const std::string s = std::to_string(frame) + " hash lines=" + std::to_string(lines_) + " fnv1a=" + hex + "\n";
	text_ += s;
	if (echo)
		echo(s);
}

long long trace_line::number(const std::string &key) const
{
	return std::stoll(fields.at(key));
}

std::vector<trace_line> parse_trace(const std::string &text)
{
	std::vector<trace_line> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);) {
		std::istringstream words(line);
		trace_line t;
		if (!(words >> t.frame >> t.kind))
			continue;
		for (std::string w; words >> w;)
			if (const auto eq = w.find('='); eq != std::string::npos)
				t.fields[w.substr(0, eq)] = w.substr(eq + 1);
		out.push_back(std::move(t));
	}
	return out;
}

void start_world(const start_options &o)
{
	std::vector<std::string> words = {o.program};
	words.insert(words.end(), o.args.begin(), o.args.end());
	std::vector<char *> argv;
	for (std::string &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);
	if (!PHYSFS_init(argv[0]) || !PHYSFS_setWriteDir(o.write_dir.c_str()))
		Error("The runner's file system could not start in %s", o.write_dir.c_str());
	PHYSFSX_init(static_cast<int>(words.size()), argv.data());
	con_init();
	if (!PHYSFSX_checkSupportedArchiveTypes())
		Error("No archive support");
	if (!PHYSFSX_addRelToSearchPath("quelvor2.hog", 1) && !PHYSFSX_addRelToSearchPath("q2demo.hog", 1))
		Error("Could not find a valid hog file (quelvor2.hog or q2demo.hog)");
	load_text();
	ReadConfigFile();
	PHYSFSX_addArchiveContent();

	if (o.recording) {
		digi_select_backend(o.recording);
		if (!GameArg.SoundDisabled)
			digi_init();
	} else
		arch_init_sound();

	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	init_game();
	load_runner_level(o.mission, o.level);
}

void load_runner_level(const std::string &mission, int level)
{
	if (!load_mission_by_name(mission.c_str()))
		Error("The runner has no mission %s", mission.c_str());
	const ::mission &m = *Current_mission;
	const char *file = level > 0 && level <= m.last_level                 ? m.level_names[level - 1]
	                   : level < 0 && level >= m.last_secret_level ? m.secret_level_names[-level - 1]
	                                                                      : nullptr;
	if (!file)
		Error("Mission %s has no level %d", mission.c_str(), level);
	init_objects();
	if (const int refused = load_level(file))
		Error("The runner's level %s was refused (%d)", file, refused);
	// The local ship is the first player start, until the level start of the game flow says.
	const int ship = obj_find_first_of_type(OBJ_PLAYER);
	if (ship < 0)
		Error("The runner's level %s has no player start", file);
	ConsoleObject = Viewer = &Objects[ship];
	digi_init_sounds();
	GameTime64 = 0;
	FrameTime = 0;
	Last_fcd_flush_time = 0;
	flush_fcd_cache();
}

void advance_time(fix frame_time)
{
	// The run-time clock goes on as an event pass would have it; the frame's length is fixed.
	F64_RunTime += frame_time;
	set_fixed_frame_time(frame_time);
	calc_frame_time();
}

void world_frame()
{
	remove_obsolete_stuck_objects();
	digi_sync_sounds();
	do_special_effects();
	wall_frame_process();
	triggers_frame_process();
	do_exploding_wall_frame();
}

int set_side_open(int segnum, int sidenum, bool open)
{
	if (segnum < 0 || segnum > Highest_segment_index || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return 0;
	const segment &seg = Segments[segnum];
	const int child = seg.children[sidenum];
	const int back = child >= 0 ? find_connect_side(&seg, &Segments[child]) : -1;
	const int walls[2] = {seg.sides[sidenum].wall_num, back >= 0 ? Segments[child].sides[back].wall_num : -1};
	if (walls[0] < 0 || walls[0] >= Num_walls)
		return 0;
	for (const int w : walls)
		if (w >= 0 && w < Num_walls) {
			if (open)
				Walls[w].flags |= WALL_DOOR_OPENED;
			else
				Walls[w].flags &= static_cast<uint8_t>(~WALL_DOOR_OPENED);
		}
	return 1;
}

int move_object_to(int objnum, const vms_vector &pos)
{
	object &obj = Objects[objnum];
	const int seg = find_point_seg(pos, obj.segnum);
	if (seg < 0)
		return 0;
	obj.pos = pos;
	if (seg != obj.segnum)
		obj_relink(objnum, seg);
	return 1;
}

namespace {

int to_int(const std::string &s)
{
	std::size_t used = 0;
	const long v = std::stol(s, &used, 0);
	if (used != s.size())
		throw std::invalid_argument("not a number: " + s);
	return static_cast<int>(v);
}

// Units, as the script writes them, to fix.
fix to_units(const std::string &s)
{
	std::size_t used = 0;
	const double v = std::stod(s, &used);
	if (used != s.size() || std::fabs(v) > 32000)
		throw std::invalid_argument("not a distance: " + s);
	return static_cast<fix>(std::lround(v * F1_0));
}

vms_vector to_point(const std::vector<std::string> &a, std::size_t at)
{
	return {to_units(a.at(at)), to_units(a.at(at + 1)), to_units(a.at(at + 2))};
}

int to_segment(const std::string &s)
{
	const int seg = to_int(s);
	if (seg < 0 || seg > Highest_segment_index)
		throw std::invalid_argument("no segment " + s);
	return seg;
}

int to_side(const std::string &s)
{
	const int side = to_int(s);
	if (side < 0 || side >= MAX_SIDES_PER_SEGMENT)
		throw std::invalid_argument("no side " + s);
	return side;
}

const std::map<std::string, int> object_types = {
	{"robot", OBJ_ROBOT},     {"hostage", OBJ_HOSTAGE}, {"player", OBJ_PLAYER}, {"camera", OBJ_CAMERA},
	{"powerup", OBJ_POWERUP}, {"clutter", OBJ_CLUTTER}, {"marker", OBJ_MARKER}, {"light", OBJ_LIGHT},
};

// The point a command names: a segment's centre, or the point given after it.
vms_vector point_in(int seg, const std::vector<std::string> &a, std::size_t at)
{
	if (a.size() > at)
		return to_point(a, at);
	vms_vector c;
	compute_segment_center(c, &Segments[seg]);
	return c;
}

using A = const std::vector<std::string> &;
using F = std::vector<field> &;

} // namespace

const std::vector<script_word> &script_words()
{
	static const std::vector<script_word> words = {
		{"frames", "frames N: how many frames run", 1, 1,
		 [](runner &r, A a, F) { r.frames = to_int(a[0]); }, true},
		{"frametime", "frametime SECONDS: the fixed length of every frame", 1, 1,
		 [](runner &r, A a, F) { r.frame_time = static_cast<fix>(std::lround(std::stod(a[0]) * F1_0)); }, true},
		{"seed", "seed N: d_rand's seed", 1, 1, [](runner &r, A a, F) { r.seed = static_cast<unsigned>(to_int(a[0])); },
		 true},
		{"mission", "mission NAME: the mission whose level runs", 1, 1, [](runner &r, A a, F) { r.mission = a[0]; },
		 true},
		{"level", "level N: which of the mission's levels", 1, 1, [](runner &r, A a, F) { r.level = to_int(a[0]); },
		 true},
		{"sound", "sound recording|device: the recording back end, or the one start-up chooses on SDL's device", 1, 1,
		 [](runner &r, A a, F) {
			 if (a[0] != "recording" && a[0] != "device")
				 throw std::invalid_argument("no sound " + a[0]);
			 r.device_sound = a[0] == "device";
		 },
		 true},
		{"object", "object NAME TYPE SEG [X Y Z]: a new object at the segment's centre or the point", 3, 6,
		 [](runner &r, A a, F out) {
			 if (r.objects.count(a[0]))
				 throw std::invalid_argument("an object " + a[0] + " exists");
			 auto t = object_types.find(a[1]);
			 if (t == object_types.end())
				 throw std::invalid_argument("no object type " + a[1]);
			 const int seg = to_segment(a[2]);
			 const vms_vector p = point_in(seg, a, 3);
			 const int objnum = obj_create(static_cast<uint8_t>(t->second), 0, seg, p, nullptr, F1_0, CT_NONE, MT_NONE,
			                               RT_NONE);
			 out.push_back(kv("num", objnum));
			 if (objnum >= 0)
				 r.objects[a[0]] = {objnum};
		 }},
		{"place", "place NAME SEG [X Y Z]: the object to the segment's centre or the point", 2, 5,
		 [](runner &r, A a, F out) {
			 const runner::named &n = r.object_named(a[0]);
			 const int seg = to_segment(a[1]);
			 const vms_vector p = point_in(seg, a, 2);
			 const int found = find_point_seg(p, seg);
			 if (found < 0)
				 throw std::invalid_argument("the point lies outside the mine");
			 Objects[n.objnum].pos = p;
			 obj_relink(n.objnum, found);
			 out.push_back(kv("seg", found));
		 }},
		{"move", "move NAME DX DY DZ: the object by the offset", 4, 4,
		 [](runner &r, A a, F out) {
			 runner::named &n = r.object_named(a[0]);
			 vms_vector p = Objects[n.objnum].pos;
			 vm_vec_add2(p, to_point(a, 1));
			 out.push_back(kv("result", move_object_to(n.objnum, p)));
		 }},
		{"velocity", "velocity NAME DX DY DZ: moves the object by so much a second, every frame from now", 4, 4,
		 [](runner &r, A a, F) { r.object_named(a[0]).velocity = to_point(a, 1); }},
		{"face", "face NAME FX FY FZ [UX UY UZ]: the object's forward (and up) direction", 4, 7,
		 [](runner &r, A a, F) {
			 runner::named &n = r.object_named(a[0]);
			 const vms_vector fvec = to_point(a, 1);
			 if (a.size() == 7) {
				 const vms_vector uvec = to_point(a, 4);
				 vm_vector_2_matrix(Objects[n.objnum].orient, fvec, &uvec, nullptr);
			 } else
				 vm_vector_2_matrix(Objects[n.objnum].orient, fvec, nullptr, nullptr);
		 }},
		{"viewer", "viewer NAME: the view, and so the listener, is the object's", 1, 1,
		 [](runner &r, A a, F) { Viewer = &Objects[r.object_named(a[0]).objnum]; }},
		{"open", "open SEG SIDE: the door on the side and the one facing it open at once", 2, 2,
		 [](runner &, A a, F out) { out.push_back(kv("result", set_side_open(to_segment(a[0]), to_side(a[1]), true))); }},
		{"close", "close SEG SIDE: the door on the side and the one facing it closed at once", 2, 2,
		 [](runner &, A a, F out) { out.push_back(kv("result", set_side_open(to_segment(a[0]), to_side(a[1]), false))); }},
		{"link", "link NAME SOUND VOLUME DISTANCE: a looping sound on the object (volume 1.0 full, distance in units)",
		 4, 4,
		 [](runner &r, A a, F out) {
			 const runner::named &n = r.object_named(a[0]);
			 out.push_back(kv("result", digi_link_sound_to_object2(to_int(a[1]), n.objnum, 1, to_units(a[2]),
			                                                        to_units(a[3]))));
		 }},
		{"link_side", "link_side SEG SIDE SOUND VOLUME DISTANCE: a looping sound at the side's centre", 5, 5,
		 [](runner &, A a, F out) {
			 const int seg = to_segment(a[0]), side = to_side(a[1]);
			 vms_vector p;
			 compute_center_point_on_side(p, &Segments[seg], side);
			 out.push_back(kv("result", digi_link_sound_to_pos2(to_int(a[2]), seg, side, p, 1, to_units(a[3]),
			                                                     to_units(a[4]))));
		 }},
		{"objects", "objects update: every object's update runs each frame after the world's", 1, 1,
		 [](runner &r, A a, F) {
			 if (a[0] != "update")
				 throw std::invalid_argument("no objects " + a[0]);
			 r.object_update = true;
		 },
		 true},
		{"difficulty", "difficulty N: the difficulty level, 0 to 4", 1, 1,
		 [](runner &, A a, F) {
			 const int level = to_int(a[0]);
			 if (level < 0 || level > 4)
				 throw std::invalid_argument("no difficulty " + a[0]);
			 Difficulty_level = level;
		 }},
		{"robot", "robot NAME ID SEG [X Y Z]: a robot of the type as a level places it", 3, 6,
		 [](runner &r, A a, F out) {
			 const int id = to_int(a[1]);
			 if (r.objects.count(a[0]))
				 throw std::invalid_argument("an object " + a[0] + " exists");
			 if (id < 0 || id >= N_robot_types)
				 throw std::invalid_argument("no robot type " + a[1]);
			 const int seg = to_segment(a[2]);
			 const robot_info &ri = Robot_info[id];
			 const fix size = ri.model_num >= 0 && ri.model_num < N_polygon_models ? Polygon_models[ri.model_num].rad : F1_0;
			 const int objnum = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), seg, point_in(seg, a, 3), nullptr, size,
			                               CT_NONE, MT_PHYSICS, RT_POLYOBJ);
			 out.push_back(kv("num", objnum));
			 if (objnum < 0)
				 return;
			 object &o = Objects[objnum];
			 o.rtype.pobj_info.model_num = ri.model_num;
			 o.rtype.pobj_info.tmap_override = -1;
			 o.shields = ri.strength;
			 o.mtype.phys_info.mass = ri.mass;
			 o.mtype.phys_info.drag = ri.drag;
			 o.contains_type = -1;
			 r.objects[a[0]] = {objnum};
			 r.combatants.push_back(a[0]);
		 }},
		{"blast", "blast SEG X Y Z DAMAGE DISTANCE FORCE: a blast explosion at the point, without parent", 7, 7,
		 [](runner &, A a, F out) {
			 const int seg = to_segment(a[0]);
			 out.push_back(kv("num", object_create_badass_explosion(nullptr, seg, to_point(a, 1), F1_0,
			                                                          VCLIP_SMALL_EXPLOSION, to_units(a[4]),
			                                                          to_units(a[5]), to_units(a[6]), -1)));
		 }},
		{"explode", "explode NAME SECONDS: the object's death after the delay", 2, 2,
		 [](runner &r, A a, F) { explode_object(&Objects[r.object_named(a[0]).objnum], to_units(a[1])); }},
		{"explode_wall", "explode_wall SEG SIDE: the side's wall explodes", 2, 2,
		 [](runner &, A a, F) { explode_wall(to_segment(a[0]), to_side(a[1])); }},
		{"kill", "kill NAME: ends the sounds on the object", 1, 1,
		 [](runner &r, A a, F) { digi_kill_sound_linked_to_object(r.object_named(a[0]).objnum); }},
		{"kill_side", "kill_side SEG SIDE [SOUND]: ends the side's sounds (of that sound)", 2, 3,
		 [](runner &, A a, F) {
			 digi_kill_sound_linked_to_segment(to_segment(a[0]), to_side(a[1]), a.size() > 2 ? to_int(a[2]) : -1);
		 }},
	};
	return words;
}

runner::named &runner::object_named(const std::string &name)
{
	auto it = objects.find(name);
	if (it == objects.end())
		throw std::invalid_argument("no object " + name);
	return it->second;
}

void runner::read_script(const std::string &text)
{
	std::istringstream in(text);
	int number = 0;
	for (std::string line; std::getline(in, line);) {
		++number;
		if (const auto hash = line.find('#'); hash != std::string::npos)
			line.erase(hash);
		std::istringstream words(line);
		std::vector<std::string> w;
		for (std::string s; words >> s;)
			w.push_back(s);
		if (w.empty())
			continue;
		try {
			int at = 0;
			if (w[0] == "at") {
				if (w.size() < 3)
					throw std::invalid_argument("at FRAME COMMAND");
				at = to_int(w[1]);
				if (at < 0)
					throw std::invalid_argument("no frame " + w[1]);
				w.erase(w.begin(), w.begin() + 2);
			}
			const script_word *word = nullptr;
			for (const script_word &s : script_words())
				if (w[0] == s.name)
					word = &s;
			if (!word)
				throw std::invalid_argument("no command " + w[0]);
			const std::vector<std::string> args(w.begin() + 1, w.end());
			if (static_cast<int>(args.size()) < word->min_args || static_cast<int>(args.size()) > word->max_args)
				throw std::invalid_argument(std::string("usage: ") + word->usage);
			if (word->setting) {
				std::vector<field> unused;
				word->run(*this, args, unused);
			} else
				commands_.push_back({at, number, word, args});
		} catch (const std::exception &e) {
			throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
		}
	}
}

void runner::trace_sound_calls()
{
	if (!recording)
		return;
	// Field names of each operation's arguments, in the table's order.
	static const std::map<std::string, std::vector<const char *>> names = {
		{"init", {}},
		{"close", {}},
		{"reset", {}},
		{"set_channel_volume", {"channel", "volume"}},
		{"set_channel_pan", {"channel", "pan"}},
		{"start_sound", {"sound", "volume", "pan", "looping", "loop_start", "loop_end", "soundobj"}},
		{"stop_sound", {"channel"}},
		{"end_sound", {"channel"}},
		{"is_sound_playing", {"sound"}},
		{"is_channel_playing", {"channel"}},
		{"stop_all_channels", {}},
		{"set_digi_volume", {"volume"}},
	};
	for (; recorded_ < recording->calls.size(); ++recorded_) {
		const sound_test::recorded_call &c = recording->calls[recorded_];
		std::vector<field> f = {kv("op", c.op)};
		const std::vector<const char *> &n = names.at(c.op);
		for (std::size_t i = 0; i < c.args.size(); ++i)
			f.push_back(kv(i < n.size() ? n[i] : "arg" + std::to_string(i), c.args[i]));
		f.push_back(kv("result", c.result));
		out.line(frame, "sound", f);
	}
}

void runner::trace_state()
{
	for (const auto &[name, n] : objects) {
		const object &obj = Objects[n.objnum];
		out.line(frame, "object",
		         {kv("name", name), kv("num", n.objnum), kv("seg", obj.segnum), kv("x", obj.pos.x), kv("y", obj.pos.y),
		          kv("z", obj.pos.z)});
	}
	for (const std::string &name : combatants) {
		const object &obj = Objects[objects.at(name).objnum];
		out.line(frame, "combatant",
		         {kv("name", name), kv("type", obj.type), kv("shields", obj.shields), kv("flags", obj.flags)});
	}
	int fireballs = 0, debris = 0, walls = 0;
	for (int i = 0; i <= Highest_object_index; ++i) {
		fireballs += Objects[i].type == OBJ_FIREBALL;
		debris += Objects[i].type == OBJ_DEBRIS;
	}
	for (const expl_wall &w : expl_wall_list)
		walls += w.segnum != -1;
	if (fireballs || debris || walls)
		out.line(frame, "explosions", {kv("fireballs", fireballs), kv("debris", debris), kv("walls", walls)});
	for (int i = 0; i < MAX_SOUND_OBJECTS; ++i) {
		const sound_object &s = SoundObjects[i];
		if (s.flags & SNDOBJ_IN_USE)
			out.line(frame, "soundobj",
			         {kv("entry", i), kv("signature", s.signature), kv("flags", s.flags), kv("volume", s.volume),
			          kv("pan", s.pan), kv("channel", s.channel)});
	}
}

void runner::run()
{
	d_srand(seed);
	if (recording)
		recorded_ = recording->calls.size();
	if (!objects.count("viewer"))
		objects["viewer"] = {objnum_of(ConsoleObject)};
	// The script moves the ship; the object update has no slewing to give it.
	if (object_update && ConsoleObject->control_type == CT_SLEW)
		ConsoleObject->control_type = CT_NONE;
	for (frame = 0; frame < frames; ++frame) {
		advance_time(frame_time);
		out.line(frame, "frame",
		         {kv("time", GameTime64), kv("frametime", FrameTime), kv("tick", d_tick_count), kv("step", d_tick_step)});
		// Commands in the order of their frames, lines in order within one.
		std::vector<const command *> due;
		for (const command &c : commands_)
			if (c.frame == frame)
				due.push_back(&c);
		for (const command *c : due) {
			std::vector<field> f = {kv("cmd", c->word->name)};
			for (std::size_t i = 0; i < c->args.size(); ++i)
				f.push_back(kv("a" + std::to_string(i), c->args[i]));
			try {
				c->word->run(*this, c->args, f);
			} catch (const std::exception &e) {
				throw std::invalid_argument("line " + std::to_string(c->line) + ": " + e.what());
			}
			out.line(frame, "event", f);
			trace_sound_calls();
		}
		// Scripted motion, then the world's frame.
		for (auto &[name, n] : objects)
			if (n.velocity.x || n.velocity.y || n.velocity.z) {
				vms_vector p = Objects[n.objnum].pos;
				vm_vec_scale_add2(p, n.velocity, FrameTime);
				move_object_to(n.objnum, p);
			}
		world_frame();
		if (object_update)
			object_move_all();
		trace_sound_calls();
		trace_state();
	}
	out.finish(frames);
}

} // namespace frame_runner
