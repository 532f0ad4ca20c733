/*
 * Runs the game one frame at a time under a script and writes what happens as text lines of a
 * frame number, a kind and key=value fields. The world is started first, then read_script applies
 * settings at once and queues the other commands. Runner::run then carries out the commands due in
 * each frame, sends the game its events and has the trace methods compare the game's globals with
 * what they last saw. A running hash over the lines closes the trace, so two runs can be compared
 * by one value. Clock, random seed and frame length are set so that headless runs repeat.
 */
#include "frame_runner.h"

#include <physfs.h>

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "audio/digi.h"
#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/cntrlcen.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/powerup.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "data/text.h"
#include "game/controls.h"
#include "game/screen.h"
#include "front/playsave.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "game/player_stats.h"
#include <SDL.h>

#include "graphics/gr.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/window.h"
#include "view/hud.h"
#include "data/gamefont.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "main/program.h"
#include "math/fix.h"
#include "platform/timer.h"
#include "tests/fixtures/sound_recording.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"
#include "view/hud.h"
#include "util/physfsx.h"
#include "view/render.h"
#include "view/game_frame.h"
#include "net/multi.h"
#include "world/collide.h"
#include "world/door.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/level_checksum.h"
#include "world/mission.h"
#include "world/mine.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/object_update.h"
#include "world/switch.h"
#include "world/wall.h"
#include "game/camera.h"
#include "game/sidescroll.h"
#include "world/collide.h"
#include "game/checkpoint.h"
#include "game/death.h"
#include "game/gamepal.h"
// Robot makers and morphing, the level start.
#include "combat/morph.h"
#include "world/fuelcen.h"
#include "world/segment.h"

namespace frame_runner {

// Integers, flags and fixed-point amounts all come through here, so a fix appears in the trace as
// its raw integer and not in units. String literals take the other overload.
field kv(const std::string &key, long long value)
{
	return {key, std::to_string(value)};
}

field kv(const std::string &key, const std::string &value)
{
	return {key, value};
}

// Builds the whole line first, because the hash runs over its exact bytes, newline included. A HUD
// line in frame 12 might read "12 hud count=1 text=hello". Field order is part of the hash, so
// reordering the fields of a caller changes the final value even when the run itself is the same.
void trace::line(int frame, const std::string &kind, const std::vector<field> &fields)
{
	std::string s = std::to_string(frame) + " " + kind;
	for (const field &f : fields)
		s += " " + f.key + "=" + f.value;
	s += "\n";
	// FNV-1a takes the byte in by exclusive or first and multiplies afterwards. The unsigned type
	// matters: a negative char would be sign-extended and would disturb the high bits of the hash
	// as well.
	for (const unsigned char c : s) {
		hash_ ^= c;
		hash_ *= 0x100000001b3ull;
	}
	++lines_;
	text_ += s;
	if (echo)
		echo(s);
}

// The closing line is neither hashed nor counted, so lines= gives the number of lines before it
// and the hash covers exactly those.
void trace::finish(int frame)
{
	// Sixteen hex digits for 64 bits, and one byte for the terminating zero.
	char hex[17];
	std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
	const std::string s = std::to_string(frame) + " hash lines=" + std::to_string(lines_) + " fnv1a=" + hex + "\n";
	text_ += s;
	if (echo)
		echo(s);
}

// Throws when the key is missing or its value does not begin with a number, so a test that asks
// for an absent field fails there and does not go on with a zero.
long long trace_line::number(const std::string &key) const
{
	return std::stoll(fields.at(key));
}

// Reads back what trace::line wrote. The output may hold other text too: a line that does not
// start with an integer and a word is passed over, and so is a word without an equals sign.
std::vector<trace_line> parse_trace(const std::string &text)
{
	std::vector<trace_line> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);) {
		std::istringstream words(line);
		trace_line t;
		if (!(words >> t.frame >> t.kind))
			continue;
		// The split is at the first equals sign, so "text=a=b" gives the key "text" and the value
		// "a=b". A key that comes twice in one line keeps its last value.
		for (std::string w; words >> w;)
			if (const auto eq = w.find('='); eq != std::string::npos)
				t.fields[w.substr(0, eq)] = w.substr(eq + 1);
		out.push_back(std::move(t));
	}
	return out;
}

// Passing the output through parse_trace and writing it out again leaves only trace lines with
// single spaces, so two outputs can be compared whatever else was printed between the lines. The
// closing hash line has the same form and stays in.
std::string trace_text(const std::string &out)
{
	std::string t;
	for (const trace_line &l : parse_trace(out)) {
		t += std::to_string(l.frame) + " " + l.kind;
		for (const auto &[k, v] : l.fields)
			t += " " + k + "=" + v;
		t += "\n";
	}
	return t;
}

// A run at the fixed frame time reads no wall clock: its run-time clock moves by the frames
// and by what is slept, never by how long the machine took (a bitmap paged in mid-run stops and
// starts the clock, which would add the real time since the last reading).
static uint32_t slept_ticks = 0;
// The first function reads the clock and the second sleeps. A sleep returns at once and only adds
// its milliseconds to the count, so code that waits in a loop for time to pass still comes to its
// end.
static const timer_source slept_clock = {[] { return slept_ticks; }, [](uint32_t ms) { slept_ticks += ms; }};

// Brings the layers up in the order they lean on each other: file system, archives, texts and
// configuration, then screen and sound, then game data, pilot and the first level. A failure along
// the way ends in Error and is not reported to the caller.
void start_world(const start_options &o)
{
	// The hooks and the clock are set before any other start-up step, so that nothing later in the
	// start reads the machine's time in a headless run.
	install_layer_hooks();
	if (!o.windowed)
		timer_set_source(&slept_clock);
	std::vector<std::string> words = {o.program};
	words.insert(words.end(), o.args.begin(), o.args.end());
	// These pointers lead into the strings of the vector above, which must therefore not grow or
	// change once they are taken. The closing null follows the argv convention and is left out of
	// the count passed on.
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
	// The second archive is tried only when the first is not found, and the start cannot go on
	// without one of them, since the texts are loaded right after.
	if (!PHYSFSX_addRelToSearchPath("quelvor2.hog", 1) && !PHYSFSX_addRelToSearchPath("q2demo.hog", 1))
		Error("Could not find a valid hog file (quelvor2.hog or q2demo.hog)");
	load_text();
	ReadConfigFile();
	PHYSFSX_addArchiveContent();

	if (o.windowed) {
		// The program's own screen start, less its sound: a window to fly in at real time.
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0)
			Error("SDL library initialisation failed: %s.", SDL_GetError());
		key_init();
		mouse_init();
		if (!GameArg.CtrlNoJoystick)
			joy_init();
		if (const int t = gr_init(0))
			Error("Cannot initialize graphics (error %d)", t);
		gr_set_mode(SM(640, 480));
		gr_use_palette_table("default.256");
		set_default_handler(standard_handler);
	}
	// This branch gives a headless run a screen to draw on while time stays fixed. Unlike the
	// windowed branch it sets up no keyboard, mouse or joystick, so input comes from the script's
	// commands.
	if (o.render_every > 0 && !o.windowed) {
		// The program's screen start at the fixed frame time: the game window's frames drawn
		// as the program draws them, with the game's fonts.
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0)
			Error("SDL library initialisation failed: %s.", SDL_GetError());
		if (const int t = gr_init(0))
			Error("Cannot initialize graphics (error %d)", t);
		// The mode is stored as the game's own screen mode before it is set, so that the size the
		// script asked for is the one the game goes by as well.
		Game_screen_mode = SM(o.render_w, o.render_h);
		gr_set_mode(Game_screen_mode);
		gr_use_palette_table("default.256");
		gamefont_init();
	}
	// A recording back end has to be selected before digi_init, so that the calls made during
	// initialisation already reach it. Without one, the choice is left to arch_init_sound.
	if (o.recording) {
		digi_select_backend(o.recording);
		if (!GameArg.SoundDisabled)
			digi_init();
	} else
		arch_init_sound();

	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	init_game();
	select_pilot_from_args();
	// A frame time of 0 is handed over for a window, which runs at real time. A headless run hands
	// over the fixed length from the options.
	start_runner_game(o.mission, o.level, o.seed, o.windowed ? 0 : o.frame_time);
}

// Starts a game from a known state and can be called again in the same process. Tick count,
// run-time clock and random seed are all set before StartNewGame, because the level load may
// already draw random numbers or read the time.
void start_runner_game(const std::string &mission, int level, unsigned seed, fix frame_time)
{
	if (!load_mission_by_name(mission.c_str()))
		Error("The runner has no mission %s", mission.c_str());
	// Fixed before the level loads: a headless level start does not wait either.
	set_fixed_frame_time(frame_time);
	reset_tick_count();
	F64_RunTime = 0;
	d_srand(seed);
	// A later game of the same run keeps the window: hidden while its level loads, as the level
	// code hides it.
	window *const kept = Game_wind;
	if (kept)
		window_set_visible(kept, 0);
	StartNewGame(level);
	// The level start may have closed the old window and made another, so the kept pointer is used
	// again only if it is still the game's current window.
	if (kept && Game_wind == kept)
		window_set_visible(kept, 1);
	if (!Game_wind)
		Error("The runner's game window could not be made");
	// The flush time goes back to 0 together with the clocks, and the cache is emptied, so that
	// what an earlier game left there has no part in this one.
	Last_fcd_flush_time = 0;
	flush_fcd_cache();
}

// Loads a level without the game flow: no window is made and no new game is started. It leaves the
// ship, the viewer, the sounds and the clocks in a state in which single functions of the world
// can be called.
void load_runner_level(const std::string &mission, int level)
{
	if (!load_mission_by_name(mission.c_str()))
		Error("The runner has no mission %s", mission.c_str());
	// The leading colons are needed because the parameter of the same name hides the type.
	const ::mission &m = *Current_mission;
	// Levels count from 1, and secret levels count down from -1. Level 3 takes level_names[2],
	// level -2 takes secret_level_names[1], and level 0 matches neither case and is refused below.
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
	// The ship is needed from here on, since ConsoleObject and Viewer are both pointed at it.
	if (ship < 0)
		Error("The runner's level %s has no player start", file);
	ConsoleObject = Viewer = &Objects[ship];
	digi_init_sounds();
	GameTime64 = 0;
	FrameTime = 0;
	Last_fcd_flush_time = 0;
	flush_fcd_cache();
}

// Moves the clocks on by one frame without sending the game an event, for callers that drive
// single systems themselves. game_frame is the counterpart that runs the whole game.
void advance_time(fix frame_time)
{
	// The run-time clock goes on as an event pass would have it; the frame's length is fixed.
	F64_RunTime += frame_time;
	set_fixed_frame_time(frame_time);
	calc_frame_time();
}

// Returns the window's answer to the event, which the input commands trace as "consumed". With no
// game window the event is dropped and the answer is 0.
int send_to_game(const event_record &event)
{
	return Game_wind ? window_send_event(Game_wind, event) : 0;
}

// One headless frame made of two events, idle and then draw. The callback runs between them, which
// is where the runner adds its thrust and turning: after the idle event has been handled and
// before the draw event reaches the game.
void game_frame(fix frame_time, const std::function<void()> &before_draw)
{
	F64_RunTime += frame_time;
	set_fixed_frame_time(frame_time);
	// The empty braces zero the fields an idle event does not use, so the handler sees no leftover
	// input.
	event_record idle{};
	idle.type = EVENT_IDLE;
	send_to_game(idle);
	if (before_draw)
		before_draw();
	event_record draw{};
	draw.type = EVENT_WINDOW_DRAW;
	send_to_game(draw);
}

// Lets a shot hit a side without having it fly there. A short-lived weapon object stands at the
// side's centre, so the effect and wall code get a real object with the ship as its parent.
// Returns what wall_hit_process returned, or -1 if the side is out of range, there is no ship, or
// no object slot was free.
int shoot_side(int segnum, int sidenum, fix damage, int *broke)
{
	if (segnum < 0 || segnum > Highest_segment_index || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT ||
	    !ConsoleObject)
		return -1;
	vms_vector p;
	compute_center_point_on_side(p, &Segments[segnum], sidenum);
	const int ship = objnum_of(ConsoleObject);
	const int shot = obj_create(OBJ_WEAPON, 0, segnum, p, nullptr, F1_0 / 4, CT_WEAPON, MT_PHYSICS, RT_NONE);
	if (shot < 0)
		return -1;
	object &w = Objects[shot];
	w.shields = damage;
	// The parent is named by type, number and signature together. The number alone could mean
	// another object once its slot had been used again.
	w.ctype.laser_info.parent_type = OBJ_PLAYER;
	w.ctype.laser_info.parent_num = static_cast<int16_t>(ship);
	w.ctype.laser_info.parent_signature = ConsoleObject->signature;
	// A goal or last hit of -1 stands for none, where 0 would name the first object in the table.
	w.ctype.laser_info.last_hitobj = -1;
	w.ctype.laser_info.track_goal = -1;
	// As a shot's hit on a wall has it: the trigger only when the shot broke something on the side.
	const int blown = check_effect_blowup(&Segments[segnum], sidenum, p, &w, 0, 0);
	// Written only once a shot exists. On the early returns the caller's value stays as it was,
	// which is why the shoot command sets it to 0 beforehand.
	if (broke)
		*broke = blown;
	if (blown)
		check_trigger(&Segments[segnum], sidenum, static_cast<int16_t>(ship), 1);
	const int result = wall_hit_process(segnum, sidenum, damage, Player_num, &w);
	// The weapon must go on this path too, or each call would use up an object slot. The reference
	// to it must not be used after this line.
	obj_delete(shot);
	return result;
}

// Puts the ship straight at the centre of the neighbouring segment and then sets off the trigger
// of the side it left by. Nothing asks whether a wall or closed door stands in the way. Returns 0
// if there is no ship or no segment behind the side, and 1 otherwise.
int fly_through_side(int segnum, int sidenum)
{
	if (segnum < 0 || segnum > Highest_segment_index || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT ||
	    !ConsoleObject)
		return 0;
	const int child = Segments[segnum].children[sidenum];
	if (child < 0)
		return 0;
	const int ship = objnum_of(ConsoleObject);
	vms_vector c;
	compute_segment_center(c, &Segments[child]);
	ConsoleObject->pos = c;
	// Position and segment have to change together: the ship is linked to the new segment before
	// the trigger runs, so the trigger's code finds it on the far side.
	obj_relink(ship, child);
	// The last argument is 0 for a crossing, where shoot_side passes 1 for a shot.
	check_trigger(&Segments[segnum], sidenum, static_cast<int16_t>(ship), 0);
	return 1;
}

// For the value 1 the wanted state is 65536, so the seed is (65536 - 12345) times the inverse.
// Stepping it gives 53191 + 12345 = 65536 again, whose bits 16 to 30 are 1. The unsigned type
// makes the wrap at 2^32 well defined.
void set_next_rand(int value)
{
	// d_rand steps seed = seed * A + C and draws bits 16 to 30: the state wanted after the step is
	// the value in those bits, and the seed before it follows from A's inverse modulo 2^32.
	constexpr uint32_t a = 1103515245u, c = 12345u;
	// Any odd number is its own inverse modulo 8, so the start is right in 3 bits. The steps bring
	// that to 6, 12, 24 and 48, and with five of them all 32 bits are covered.
	uint32_t inverse = a;  // Newton's iteration: each step doubles the correct low bits
	for (int i = 0; i < 5; ++i)
		inverse *= 2u - a * inverse;
	// Masked to 15 bits, the width of a draw. The other bits of the state are 0, so the draws that
	// follow depend on the value alone.
	const uint32_t next = static_cast<uint32_t>(value & 0x7fff) << 16;
	d_srand((next - c) * inverse);
}

// Changes only the opened flag of the walls, with no opening sequence and no door entry made.
// Returns 1 when the named side has a wall, even if the flag already had that value, and 0 when
// there is none.
int set_side_open(int segnum, int sidenum, bool open)
{
	if (segnum < 0 || segnum > Highest_segment_index || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return 0;
	const segment &seg = Segments[segnum];
	const int child = seg.children[sidenum];
	// A doorway has a wall on each of its two faces, so the matching side of the neighbour is
	// looked up. Where there is no neighbour or no side facing back, -1 carries through and the
	// second entry is skipped.
	const int back = child >= 0 ? find_connect_side(&seg, &Segments[child]) : -1;
	const int walls[2] = {seg.sides[sidenum].wall_num, back >= 0 ? Segments[child].sides[back].wall_num : -1};
	// The wall on the named side is required, the one opposite is optional. A side whose neighbour
	// alone has a wall is therefore reported as 0 and nothing changes.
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

// Returns 0 and leaves the object where it was if the point lies in no segment. Scripted motion
// thus stops at the edge of the mine.
int move_object_to(int objnum, const vms_vector &pos)
{
	object &obj = Objects[objnum];
	// The search begins at the object's present segment, which suits the small steps of a frame.
	const int seg = find_point_seg(pos, obj.segnum);
	if (seg < 0)
		return 0;
	obj.pos = pos;
	// Linking again is needed only when the segment changes. Leaving it out then would keep the
	// object in the list of the segment it has left.
	if (seg != obj.segnum)
		obj_relink(objnum, seg);
	return 1;
}

namespace {

// Base 0 lets scripts write flag bits in hex: "0x1F" is 31. A leading zero makes the number octal,
// so "010" is 8. Trailing characters are refused, so "12a" does not pass as 12.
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
	// The count of characters used shows whether the whole word was a number. "1.5" becomes 1.5
	// times F1_0, rounded to the nearest step, and distances beyond 32000 units either way are
	// refused.
	std::size_t used = 0;
	const double v = std::stod(s, &used);
	if (used != s.size() || std::fabs(v) > 32000)
		throw std::invalid_argument("not a distance: " + s);
	return static_cast<fix>(std::lround(v * F1_0));
}

// A missing coordinate throws through at(). That covers counts the table's limits let through,
// such as an object command with only X and Y after its segment.
vms_vector to_point(const std::vector<std::string> &a, std::size_t at)
{
	return {to_units(a.at(at)), to_units(a.at(at + 1)), to_units(a.at(at + 2))};
}

// The range is that of the level now loaded, so the check means something only while commands run,
// not while the script is being read.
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

// The remove command looks names up here too. A reactor is not in the table, so the object command
// cannot make one, and remove treats that name on its own.
const std::map<std::string, int> object_types = {
	{"robot", OBJ_ROBOT},     {"hostage", OBJ_HOSTAGE}, {"player", OBJ_PLAYER}, {"camera", OBJ_CAMERA},
	{"powerup", OBJ_POWERUP}, {"clutter", OBJ_CLUTTER}, {"marker", OBJ_MARKER}, {"light", OBJ_LIGHT},
};

// The point a command names: a segment's centre, or the point given after it.
vms_vector point_in(int seg, const std::vector<std::string> &a, std::size_t at)
{
	// A point is taken as given and need not lie in the segment named with it.
	if (a.size() > at)
		return to_point(a, at);
	vms_vector c;
	compute_segment_center(c, &Segments[seg]);
	return c;
}

using A = const std::vector<std::string> &;
using F = std::vector<field> &;

// A key by its name in the keyboard table ("PAD3", "PGUP", "A"), or by its number.
int to_key(const std::string &name)
{
	// Names are tried before numbers, so a word that is both a name in the table and a number
	// means the named key. Entries without a text are skipped, as comparing a string with a null
	// pointer is not allowed.
	for (int k = 0; k < KEY_COUNT; ++k)
		if (key_properties[k].key_text && name == key_properties[k].key_text)
			return k;
	// A word that is no number becomes 0, which the range check refuses. The script's author then
	// gets "no key NAME" and not a message about number conversion.
	int k = 0;
	try {
		k = to_int(name);
	} catch (const std::exception &) {
		k = 0;
	}
	if (k <= 0 || k >= KEY_COUNT)
		throw std::invalid_argument("no key " + name);
	return k;
}

// A key goes down or up as the keyboard layer has it: held state first, then the event.
int send_key(int key, bool down)
{
	// Both ways of reading the keyboard are served: code that polls the held state and code that
	// waits for events. The state comes first, so a handler that polls during the event already
	// sees the change.
	keyd_pressed[key] = down ? 1 : 0;
	event_record ev{};
	ev.type = down ? EVENT_KEY_COMMAND : EVENT_KEY_RELEASE;
	ev.keycode = key;
	return send_to_game(ev);
}

int send_button(event_type type, int button)
{
	event_record ev{};
	ev.type = type;
	ev.button = button;
	return send_to_game(ev);
}

// Flights, walls and doors.

// A control amount as a share of full, -1.0 to 1.0.
fix to_control(const std::string &s)
{
	// The value goes through to_units, so full control is F1_0. apply_flight_controls multiplies
	// the share by the frame time.
	const fix v = to_units(s);
	if (v < -F1_0 || v > F1_0)
		throw std::invalid_argument("not -1.0 to 1.0: " + s);
	return v;
}

// What the hooks took during a frame: HUD messages with their classes, network sends.
struct taken_message {
	int class_flag;
	std::string text;
};
// The hooks are given only the message, with no runner to put it in, so the lists stand at file
// scope. run empties them at its start, and trace_messages writes and empties them each frame.
std::vector<taken_message> taken_messages;
std::vector<std::string> taken_sends;

void take_message(int class_flag, const char *text)
{
	// The text is copied into a string here, since nothing says that the caller's buffer lasts
	// until the end of the frame.
	taken_messages.push_back({class_flag, text});
}

void take_send(const char *message)
{
	taken_sends.emplace_back(message);
}

// The words of "when CONDITION [+N]" at the line's head into the condition: how many words it took.
std::size_t read_condition(const std::vector<std::string> &w, runner::condition &c)
{
	using kind = runner::condition::term::kind;
	// For "when y > 10 and reactor_dead +30 press A" the index starts behind "when", goes to 4
	// after the height, to 5 after "and", to 6 after the reactor and to 7 after the delay. The 7
	// words are removed by the caller, which leaves "press A".
	std::size_t at = 1;
	for (;;) {
		// Starts as the reactor's condition and is changed to a coordinate's only when the words
		// say so.
		runner::condition::term t{kind::reactor_dead};
		if (w.size() > at && w[at] == "reactor_dead")
			++at;
		else if (w.size() > at + 2 && (w[at] == "x" || w[at] == "y" || w[at] == "z") && (w[at + 1] == "<" || w[at + 1] == ">")) {
			t.what = w[at + 1] == "<" ? kind::below : kind::above;
			// Gives 0, 1 or 2 for x, y or z, the numbers that condition::holds decodes.
			t.axis = w[at][0] - 'x';
			t.units = to_units(w[at + 2]);
			at += 3;
		} else
			throw std::invalid_argument("when reactor_dead|x|y|z <|> UNITS [and ...] [+FRAMES] COMMAND");
		c.terms.push_back(t);
		if (w.size() > at && w[at] == "and")
			++at;
		else
			break;
	}
	// The plus sign is what tells a delay from the command that follows, so a bare number here
	// would be taken for a command name.
	if (w.size() > at && w[at].size() > 1 && w[at][0] == '+') {
		c.delay = to_int(w[at].substr(1));
		if (c.delay < 0)
			throw std::invalid_argument("no delay " + w[at]);
		++at;
	}
	// The words are joined by underscores because this text becomes one field's value, and a space
	// would end the field when the trace is parsed.
	for (std::size_t i = 1; i < at; ++i)
		c.text += (i > 1 ? "_" : "") + w[i];
	if (w.size() <= at)
		throw std::invalid_argument("when ...: no command");
	return at;
}

} // namespace

// The script's vocabulary. An entry holds the name, the usage text, the least and greatest number
// of arguments, the function and, for a setting, true. Settings run while the script is read, the
// others in their frame. A function reports bad arguments by throwing, and its caller puts the
// line number in front. Fields it adds to the last parameter appear in the command's "event" line.
const std::vector<script_word> &script_words()
{
	// Built on the first call and kept until the program ends. Queued commands hold pointers to
	// these entries, so the list must not be rebuilt or changed while a runner lives.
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
		{"display", "display headless|window: no screen at fixed frame times, or a window at real time", 1, 1,
		 [](runner &r, A a, F) {
			 if (a[0] != "headless" && a[0] != "window")
				 throw std::invalid_argument("no display " + a[0]);
			 r.windowed = a[0] == "window";
		 },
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
			 // A name stands for one object for the whole run, so it cannot be given twice, not
			 // even after its object is gone.
			 if (r.objects.count(a[0]))
				 throw std::invalid_argument("an object " + a[0] + " exists");
			 auto t = object_types.find(a[1]);
			 if (t == object_types.end())
				 throw std::invalid_argument("no object type " + a[1]);
			 const int seg = to_segment(a[2]);
			 const vms_vector p = point_in(seg, a, 3);
			 const int objnum = obj_create(static_cast<uint8_t>(t->second), 0, seg, p, nullptr, F1_0, CT_NONE, MT_NONE,
			                               RT_NONE);
			 // The number is traced even if it is negative, so a full object table shows up in the
			 // trace. The name is entered only for an object that was made, which makes later
			 // commands on a failed one stop with "no object".
			 out.push_back(kv("num", objnum));
			 if (objnum >= 0)
				 r.objects[a[0]] = {objnum};
		 }},
		{"place", "place NAME SEG [X Y Z]: the object to the segment's centre or the point", 2, 5,
		 [](runner &r, A a, F out) {
			 const runner::named &n = r.object_named(a[0]);
			 const int seg = to_segment(a[1]);
			 const vms_vector p = point_in(seg, a, 2);
			 // The given segment only starts the search. The one found is used for linking and
			 // traced, so it can differ from the segment the script named.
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
			 // The result is 0 when the offset would leave the mine, and the object then stays
			 // put. The script goes on, unlike with place, which stops on such a point.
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
		{"down", "down KEY: the key goes down and stays held", 1, 1,
		 [](runner &, A a, F out) { out.push_back(kv("consumed", send_key(to_key(a[0]), true))); }},
		{"up", "up KEY: the held key is let go", 1, 1,
		 [](runner &, A a, F out) { out.push_back(kv("consumed", send_key(to_key(a[0]), false))); }},
		{"press", "press KEY: the key goes down and up again", 1, 1,
		 [](runner &, A a, F out) {
			 // Both events go out before the game's frame, so by then the held state is 0 again.
			 // The press acts through its event and not through code that polls the key. Only the
			 // answer to the key going down is traced.
			 const int k = to_key(a[0]);
			 out.push_back(kv("consumed", send_key(k, true)));
			 send_key(k, false);
		 }},
		{"mouse", "mouse DX DY [DZ]: a motion of the mouse", 2, 3,
		 [](runner &, A a, F out) {
			 event_record ev{};
			 ev.type = EVENT_MOUSE_MOVED;
			 ev.mouse.dx = static_cast<int16_t>(to_int(a[0]));
			 ev.mouse.dy = static_cast<int16_t>(to_int(a[1]));
			 ev.mouse.dz = static_cast<int16_t>(a.size() > 2 ? to_int(a[2]) : 0);
			 out.push_back(kv("consumed", send_to_game(ev)));
		 }},
		{"mousedown", "mousedown BUTTON: a mouse button goes down", 1, 1,
		 [](runner &, A a, F out) { out.push_back(kv("consumed", send_button(EVENT_MOUSE_BUTTON_DOWN, to_int(a[0])))); }},
		{"mouseup", "mouseup BUTTON: a mouse button goes up", 1, 1,
		 [](runner &, A a, F out) { out.push_back(kv("consumed", send_button(EVENT_MOUSE_BUTTON_UP, to_int(a[0])))); }},
		{"joydown", "joydown BUTTON: a joystick button goes down", 1, 1,
		 [](runner &, A a, F out) {
			 out.push_back(kv("consumed", send_button(EVENT_JOYSTICK_BUTTON_DOWN, to_int(a[0]))));
		 }},
		{"joyup", "joyup BUTTON: a joystick button goes up", 1, 1,
		 [](runner &, A a, F out) { out.push_back(kv("consumed", send_button(EVENT_JOYSTICK_BUTTON_UP, to_int(a[0])))); }},
		{"joyaxis", "joyaxis AXIS VALUE: a joystick axis moves to the value (-128 to 127)", 2, 2,
		 [](runner &, A a, F out) {
			 event_record ev{};
			 ev.type = EVENT_JOYSTICK_MOVED;
			 ev.joy.axis = to_int(a[0]);
			 ev.joy.value = to_int(a[1]);
			 out.push_back(kv("consumed", send_to_game(ev)));
		 }},
		{"combat", "combat on|off: the ship starts as a new ship flown by the control record; objects made and removed, the player traced", 1, 1,
		 [](runner &r, A a, F) {
			 if (a[0] != "on" && a[0] != "off")
				 throw std::invalid_argument("combat on or off");
			 // Noted here and acted on when run starts, since no ship exists yet while settings
			 // are read.
			 r.combat = a[0] == "on";
		 },
		 true},
		{"difficulty", "difficulty N: the difficulty level, 0 to 4", 1, 1,
		 [](runner &, A a, F) {
			 const int d = to_int(a[0]);
			 if (d < 0 || d > 4)
				 throw std::invalid_argument("no difficulty " + a[0]);
			 Difficulty_level = d;
		 }},
		{"gamemode", "gamemode BITS: the kind of game (0 single player)", 1, 1,
		 [](runner &, A a, F) { Game_mode = to_int(a[0]); }},
		{"player", "player FIELD VALUE [VALUE]: energy|shields UNITS, laser_level N, primaries|secondaries BITS, "
		           "rounds N, missiles SLOT N, flags BITS, skarned 0|1",
		 2, 3,
		 [](runner &, A a, F) {
			 // Writes straight into the record of the local player, so no pickup, message or limit
			 // of the game comes into play, except that the laser level is clamped to its range.
			 // Energy and shields are given in units, the rest as plain integers.
			 player &p = Players[Player_num];
			 const std::string &f = a[0];
			 if (f == "energy")
				 p.energy = to_units(a[1]);
			 else if (f == "shields")
				 p.shields = to_units(a[1]);
			 else if (f == "laser_level")
				 p.laser_level = static_cast<uint8_t>(std::clamp(to_int(a[1]), 0, MAX_LASER_LEVEL));
			 else if (f == "primaries")
				 p.primary_weapons = static_cast<uint16_t>(to_int(a[1]));
			 else if (f == "secondaries")
				 p.secondary_weapons = static_cast<uint16_t>(to_int(a[1]));
			 else if (f == "rounds")
				 p.primary_ammo[VULCAN_INDEX] = static_cast<uint16_t>(to_int(a[1]));
			 else if (f == "missiles" && a.size() == 3) {
				 // Reached only with three arguments. With two, the word falls through to the last
				 // branch and is refused as an unknown field.
				 const int slot = to_int(a[1]);
				 if (slot < 0 || slot >= MAX_SECONDARY_WEAPONS)
					 throw std::invalid_argument("no secondary slot " + a[1]);
				 p.secondary_ammo[slot] = static_cast<uint16_t>(to_int(a[2]));
			 } else if (f == "flags")
				 p.flags = static_cast<uint32_t>(to_int(a[1]));
			 else if (f == "skarned")
				 ConsoleObject->skarned = static_cast<uint8_t>(to_int(a[1]) != 0);
			 else
				 throw std::invalid_argument("no player field " + f);
		 }},
		{"select", "select primary|secondary SLOT: the weapon becomes current without a message or wait", 2, 2,
		 [](runner &, A a, F) {
			 const int slot = to_int(a[1]);
			 if ((a[0] != "primary" && a[0] != "secondary") || slot < 0 || slot >= MAX_PRIMARY_WEAPONS)
				 throw std::invalid_argument("usage: select primary|secondary SLOT");
			 select_weapon(slot, a[0] == "secondary", 0, 0);
		 }},
		{"hold", "hold fire_primary|fire_secondary|skarnation 0|1: a held control from now on", 2, 2,
		 [](runner &, A a, F) {
			 const uint8_t v = static_cast<uint8_t>(to_int(a[1]) != 0);
			 if (a[0] == "fire_primary")
				 Controls.fire_primary_held = v;
			 else if (a[0] == "fire_secondary")
				 Controls.fire_secondary_held = v;
			 else if (a[0] == "skarnation")
				 Controls.skarnation_held = v;
			 else
				 throw std::invalid_argument("no held control " + a[0]);
		 }},
		{"tap", "tap flare|bomb|toggle_bomb|cycle_primary|cycle_secondary|headlight|weapon_key [N]: one press of a control", 1, 2,
		 [](runner &, A a, F) {
			 if (a[0] == "flare")
				 ++Controls.fire_flare_presses;
			 else if (a[0] == "bomb")
				 ++Controls.drop_bomb_presses;
			 else if (a[0] == "toggle_bomb")
				 ++Controls.toggle_bomb_presses;
			 else if (a[0] == "cycle_primary")
				 ++Controls.cycle_primary_presses;
			 else if (a[0] == "cycle_secondary")
				 ++Controls.cycle_secondary_presses;
			 else if (a[0] == "headlight")
				 ++Controls.headlight_presses;
			 else if (a[0] == "weapon_key" && a.size() == 2) {
				 // The control record holds the key plus one: key 0 is stored as 1 and key 9 as
				 // 10.
				 const int k = to_int(a[1]);
				 if (k < 0 || k > 9)
					 throw std::invalid_argument("no weapon key " + a[1]);
				 Controls.select_weapon_key = static_cast<uint8_t>(k + 1);
			 } else
				 throw std::invalid_argument("no control " + a[0]);
		 }},
		{"weapon_field", "weapon_field TYPE FIELD VALUE: one field of a weapon type (homing, speed, lifetime, "
		                 "energy_cost, refire_time, render_type)",
		 3, 3,
		 [](runner &, A a, F) {
			 const int t = to_int(a[0]);
			 if (t < 0 || t >= N_weapon_types)
				 throw std::invalid_argument("no weapon type " + a[0]);
			 // This is the shared table of weapon types, so the change holds for all shots of the
			 // type from now on. A speed is written to each entry of its array, so it no longer
			 // differs between them.
			 weapon_info &w = Weapon_info[t];
			 if (a[1] == "homing")
				 w.homing = static_cast<int8_t>(to_int(a[2]));
			 else if (a[1] == "speed")
				 for (fix &v : w.speed)
					 v = to_units(a[2]);
			 else if (a[1] == "lifetime")
				 w.lifetime = to_units(a[2]);
			 else if (a[1] == "energy_cost")
				 w.energy_cost = to_units(a[2]);
			 else if (a[1] == "refire_time")
				 w.refire_time = to_units(a[2]);
			 else if (a[1] == "render_type")
				 w.render_type = static_cast<int8_t>(to_int(a[2]));
			 else
				 throw std::invalid_argument("no weapon field " + a[1]);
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
			 // The size comes from the model's radius. A robot type without a valid model gets a
			 // radius of one unit and does not index outside the model table.
			 const fix size = ri.model_num >= 0 && ri.model_num < N_polygon_models ? Polygon_models[ri.model_num].rad : F1_0;
			 const int objnum = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), seg, point_in(seg, a, 3), nullptr, size,
			                               CT_NONE, MT_PHYSICS, RT_POLYOBJ);
			 out.push_back(kv("num", objnum));
			 if (objnum < 0)
				 return;
			 // obj_create got only the general parts, so strength, mass, drag and model are copied
			 // from the robot's type here. The object has no control type and so no behaviour of
			 // its own. With contains_type at -1 it carries nothing.
			 object &o = Objects[objnum];
			 o.rtype.pobj_info.model_num = ri.model_num;
			 o.rtype.pobj_info.tmap_override = -1;
			 o.shields = ri.strength;
			 o.mtype.phys_info.mass = ri.mass;
			 o.mtype.phys_info.drag = ri.drag;
			 o.contains_type = -1;
			 // The name must be in both places: trace_state goes through the combatants and looks
			 // each one up among the objects.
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
		// The frame's composition: pictures of the drawn frames, and messages to the player.
		{"render", "render EVERY [W H]: a screen of W x H (640 x 480) at the fixed frame time; every EVERY-th frame as a PNG", 1, 3,
		 [](runner &r, A a, F) {
			 // The table allows one to three arguments, but a width without a height is
			 // meaningless, so two are refused here.
			 if (a.size() == 2)
				 throw std::invalid_argument("render EVERY [W H]");
			 r.render_every = to_int(a[0]);
			 if (a.size() == 3) {
				 r.render_w = to_int(a[1]);
				 r.render_h = to_int(a[2]);
			 }
			 if (r.render_every < 1 || r.render_w < 320 || r.render_h < 200)
				 throw std::invalid_argument("no render " + a[0]);
		 },
		 true},
		{"cockpit", "cockpit MODE: the pilot's cockpit mode (0 full, 1 rear view, 2 status bar, 3 full screen, 4 letterbox) in effect",
		 1, 1,
		 [](runner &, A a, F) {
			 const int mode = to_int(a[0]);
			 if (mode < COCKPIT_MODE_FULL || mode > COCKPIT_MODE_LETTERBOX)
				 throw std::invalid_argument("no cockpit " + a[0]);
			 PlayerCfg.CockpitMode[0] = mode;
			 select_cockpit(mode);
		 }},
		{"message", "message TEXT...: posts the text to the HUD as a general message", 1, 40,
		 [](runner &, A a, F out) {
			 // The script was split at white space, so words are joined by single spaces whatever
			 // the line had between them.
			 std::string text;
			 for (const std::string &w : a)
				 text += (text.empty() ? "" : " ") + w;
			 // The text goes in as an argument of "%s", so that a percent sign in a script is
			 // shown and not read as a format.
			 out.push_back(kv("taken", HUD_init_message(HUD_MSG_GENERAL, "%s", text.c_str())));
		 }},
		{"kill", "kill NAME: ends the sounds on the object", 1, 1,
		 [](runner &r, A a, F) { digi_kill_sound_linked_to_object(r.object_named(a[0]).objnum); }},
		{"kill_side", "kill_side SEG SIDE [SOUND]: ends the side's sounds (of that sound)", 2, 3,
		 [](runner &, A a, F) {
			 digi_kill_sound_linked_to_segment(to_segment(a[0]), to_side(a[1]), a.size() > 2 ? to_int(a[2]) : -1);
		 }},
		// The side-scrolling mode's words.
		{"destroy_reactor", "destroy_reactor: the ship deals the first reactor its whole strength", 0, 0,
		 [](runner &, A, F out) {
			 const int n = obj_find_first_of_type(OBJ_CNTRLCEN);
			 if (n < 0)
				 throw std::invalid_argument("no reactor");
			 // One unit more than it has left, so a reactor with shields of 200 takes 201 and
			 // cannot survive on an exact tie. The ship is named as the one who dealt it.
			 apply_damage_to_controlcen(&Objects[n], Objects[n].shields + F1_0, objnum_of(ConsoleObject));
			 out.push_back(kv("rate", level_scroll_rate));
		 }},
		// Flights, walls and doors.
		{"thrust", "thrust FORWARD [UP]: the ship's thrust from now on, through the control record (1.0 full, -1.0 "
		           "full reverse)",
		 1, 2,
		 [](runner &r, A a, F) {
			 // Only stored here. apply_flight_controls adds the shares in each headless frame
			 // until another thrust command changes them. Leaving out UP sets it back to 0 and
			 // does not keep the earlier one.
			 r.flight.forward = to_control(a[0]);
			 r.flight.up = a.size() > 1 ? to_control(a[1]) : 0;
		 }},
		{"height", "height Y|off: the ship's up thrust from now on steers it to the height (units) and holds it there; off "
		           "gives the thrust's own back",
		 1, 1,
		 [](runner &r, A a, F) {
			 // While this is set, the steering replaces the up share of thrust. That share is
			 // kept, so "height off" returns to it.
			 r.flight.hold_height = a[0] != "off";
			 if (r.flight.hold_height)
				 r.flight.height = to_units(a[0]);
		 }},
		{"turn", "turn PITCH HEADING [BANK]: the ship's turning from now on, through the control record (1.0 full)", 2,
		 3,
		 [](runner &r, A a, F) {
			 r.flight.pitch = to_control(a[0]);
			 r.flight.heading = to_control(a[1]);
			 r.flight.bank = a.size() > 2 ? to_control(a[2]) : 0;
		 }},
		{"physics", "physics NAME DX DY DZ [bounce]: the object moves by physics from now on, at the velocity in units a "
		            "second (mass 4.0, no drag)",
		 4, 5,
		 [](runner &r, A a, F) {
			 object &obj = Objects[r.object_named(a[0]).objnum];
			 // Checked before the object is touched, so a misspelt last word does not leave it
			 // half changed.
			 if (a.size() > 4 && a[4] != "bounce")
				 throw std::invalid_argument("physics ends in bounce or nothing, not " + a[4]);
			 obj.movement_type = MT_PHYSICS;
			 physics_info &pi = obj.mtype.phys_info;
			 // Clears the whole record first, because the object may have been made without
			 // physics. This is also what leaves drag at 0.
			 pi = {};
			 pi.mass = 4 * F1_0;
			 pi.velocity = to_point(a, 1);
			 pi.flags = a.size() > 4 ? PF_BOUNCE : 0;
		 }},
		{"puppet", "puppet NAME: the object moves only as the script moves it (no control, no physics)", 1, 1,
		 [](runner &r, A a, F) {
			 object &obj = Objects[r.object_named(a[0]).objnum];
			 obj.control_type = CT_NONE;
			 obj.movement_type = MT_NONE;
		 }},
		{"fly_through", "fly_through SEG SIDE: the ship crosses the side: to the centre of the segment beyond, and the "
		                "side's trigger as a crossing sets it off",
		 2, 2,
		 [](runner &, A a, F out) { out.push_back(kv("result", fly_through_side(to_segment(a[0]), to_side(a[1])))); }},
		{"shoot", "shoot SEG SIDE [DAMAGE]: a shot of the ship hits the side's centre: what it breaks there sets off the "
		          "side's trigger, then the wall takes the hit (damage 10.0 unless given)",
		 2, 3,
		 [](runner &, A a, F out) {
			 int broke = 0;
			 const int result = shoot_side(to_segment(a[0]), to_side(a[1]), a.size() > 2 ? to_units(a[2]) : 10 * F1_0, &broke);
			 out.push_back(kv("result", result));
			 out.push_back(kv("broke", broke));
		 }},
		{"rand", "rand VALUE: d_rand's next draw gives the value (0 to 32767); the ones after follow from it", 1, 1,
		 [](runner &, A a, F) {
			 const int v = to_int(a[0]);
			 if (v < 0 || v > 0x7fff)
				 throw std::invalid_argument("not 0 to 32767: " + a[0]);
			 set_next_rand(v);
		 }},
		{"set", "set NAME FIELD VALUE: one field of the object: id N, shields UNITS, size UNITS, mass UNITS", 3, 3,
		 [](runner &r, A a, F) {
			 // The mass field belongs to the physics part of the object, so it has a meaning only
			 // for an object that moves by physics.
			 object &obj = Objects[r.object_named(a[0]).objnum];
			 if (a[1] == "id") {
				 const int id = to_int(a[2]);
				 if (id < 0 || id > 255)
					 throw std::invalid_argument("no id " + a[2]);
				 obj.id = static_cast<uint8_t>(id);
			 } else if (a[1] == "shields")
				 obj.shields = to_units(a[2]);
			 else if (a[1] == "size")
				 obj.size = to_units(a[2]);
			 else if (a[1] == "mass")
				 obj.mtype.phys_info.mass = to_units(a[2]);
			 else
				 throw std::invalid_argument("no object field " + a[1]);
		 }},
		// The level start.
		{"load_level", "load_level N: LoadLevel of the mission's level N over a patterned player record: the record's "
		               "bytes before and after (hex) and the level's checksum; then the level starts anew",
		 1, 1,
		 [](runner &r, A a, F out) {
			 const int level = to_int(a[0]);
			 if (!Current_mission || level < 1 || level > Current_mission->last_level)
				 throw std::invalid_argument("no level " + a[0]);
			 // The record is about to be filled with a pattern, so the real one is copied here and
			 // put back before the game goes on.
			 const player kept = Players[Player_num];
			 // Every byte set, padding included, so that any byte LoadLevel writes shows.
			 auto *bytes = reinterpret_cast<unsigned char *>(&Players[Player_num]);
			 // The first bytes are 7, 158 and 53. As 151 is odd, no value comes again within 256
			 // bytes, so a byte copied to a neighbouring place shows as well as one set to zero.
			 for (std::size_t i = 0; i < sizeof(player); ++i)
				 bytes[i] = static_cast<unsigned char>(i * 151 + 7);
			 // Reads through the pointer each time it is called, so the same function gives the
			 // state before and after the load.
			 const auto hex = [bytes] {
				 static const char digits[] = "0123456789abcdef";
				 std::string h;
				 for (std::size_t i = 0; i < sizeof(player); ++i)
					 h += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
				 return h;
			 };
			 out.push_back(kv("before", hex()));
			 // Cleared so that the traced checksum can only come from this load and not from the
			 // level before it.
			 my_segments_checksum = 0;
			 LoadLevel(level, 0);
			 out.push_back(kv("after", hex()));
			 out.push_back(kv("checksum", my_segments_checksum));
			 // The game goes on in a level started as the game starts one.
			 Players[Player_num] = kept;
			 // Needs the restored player record above. The level is loaded a second time as the
			 // game does it, so the bare load leaves nothing behind for the frames that follow.
			 StartNewLevel(level, 0);
			 // The level start may have put the ship in another object slot, so the name is bound
			 // to it anew.
			 r.objects["viewer"] = {objnum_of(ConsoleObject)};
		 }},
		// Pictures of a scrolling level's far end: the scroll's cameras moved there at once, and
		// objects taken away for a picture to compare with.
		{"scroll_to", "scroll_to SEG [DZ]: the scroll cameras (master, sub, spare, intermediary, pushbox) to the segment's "
		              "depth (and DZ units on), standing there (rate 0)",
		 1, 2,
		 [](runner &, A a, F out) {
			 const object *master = master_camera_object();
			 if (!master)
				 throw std::invalid_argument("no scroll cameras");
			 vms_vector c;
			 compute_segment_center(c, &Segments[to_segment(a[0])]);
			 // One shift is worked out from the master camera and given to all of them, which
			 // keeps their distances. With the master at depth 100, a segment centre at 340 and DZ
			 // 10, the shift is 250, and a camera at 95 goes to 345.
			 const fix dz = c.z + (a.size() > 1 ? to_units(a[1]) : 0) - master->pos.z;
			 int moved = 0;
			 for (const int n : {master_cam_objnum, static_cast<int>(Players[Player_num].sub_camera), varia_cam, camera_intermediary, pushbox_objnum}) {
				 // Numbers of 0 or less, or beyond the last object, stand for a camera this level
				 // does not have.
				 if (n <= 0 || n > Highest_object_index)
					 continue;
				 vms_vector p = Objects[n].pos;
				 p.z += dz;
				 // Counts the cameras that really moved. One whose new point lies outside the mine
				 // stays where it is, so the traced number can be lower than the number of
				 // cameras.
				 moved += move_object_to(n, p);
				 Objects[n].mtype.phys_info.velocity = vmd_zero_vector;
				 // The intermediary goes back to its saved start every frame.
				 if (n == camera_intermediary)
					 saved_start_pos(Objects[n]).z += dz;
			 }
			 level_scroll_rate = 0;
			 out.push_back(kv("moved", moved));
		 }},
		{"remove", "remove TYPE: every object of the type deleted (robot, reactor, hostage, powerup ...)", 1, 1,
		 [](runner &, A a, F out) {
			 // The table has no reactor, so that word is settled first. Any other name keeps -1
			 // until the table gives it a type.
			 int type = a[0] == "reactor" ? OBJ_CNTRLCEN : -1;
			 if (auto t = object_types.find(a[0]); t != object_types.end())
				 type = t->second;
			 if (type < 0)
				 throw std::invalid_argument("no object type " + a[0]);
			 int removed = 0;
			 // The last index is read again on each pass, since a deletion can lower it. The ship
			 // is spared even for "remove player", because the runner and the game both go on
			 // using it.
			 for (int i = 0; i <= Highest_object_index; ++i)
				 if (Objects[i].type == type && &Objects[i] != ConsoleObject) {
					 obj_delete(i);
					 ++removed;
				 }
			 out.push_back(kv("removed", removed));
		 }},
	};
	return words;
}

// All terms must hold at the same moment. The comparisons are strict, so a ship at exactly 10
// satisfies neither "y < 10" nor "y > 10". Without a ship a coordinate term does not hold, and the
// command goes on waiting.
bool runner::condition::holds() const
{
	for (const term &t : terms) {
		if (t.what == term::kind::reactor_dead) {
			if (!Control_center_destroyed)
				return false;
			continue;
		}
		if (!ConsoleObject)
			return false;
		const vms_vector &pos = ConsoleObject->pos;
		const fix p = t.axis == 0 ? pos.x : t.axis == 1 ? pos.y : pos.z;
		if (t.what == term::kind::below ? p >= t.units : p <= t.units)
			return false;
	}
	return true;
}

// Returns a reference into the map, which stays valid when other names are added. The velocity
// command writes through it.
runner::named &runner::object_named(const std::string &name)
{
	auto it = objects.find(name);
	if (it == objects.end())
		throw std::invalid_argument("no object " + name);
	return it->second;
}

// Handles a line as an optional frame, an optional condition, and a command with its arguments.
// Commands are only checked for name and argument count here. Whether a segment or an object
// exists is known when they run. The first bad line ends the reading with its number in the
// message.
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
			// A line without a frame belongs to frame 0. With a condition, the number is the first
			// frame in which that condition is tested.
			int at = 0;
			// "30 press A" is short for "at 30 press A", so both forms go through the same code
			// below.
			if (!w[0].empty() && std::isdigit(static_cast<unsigned char>(w[0][0])))
				w.insert(w.begin(), "at");
			if (w[0] == "at") {
				if (w.size() < 3)
					throw std::invalid_argument("at FRAME COMMAND");
				at = to_int(w[1]);
				if (at < 0)
					throw std::invalid_argument("no frame " + w[1]);
				// At least one word is left, because fewer than three were refused above. The next
				// steps rely on that when they look at the first word.
				w.erase(w.begin(), w.begin() + 2);
			}
			condition when;
			// read_condition throws if no command follows, so the first word exists after this
			// removal too.
			if (w[0] == "when")
				w.erase(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(read_condition(w, when)));
			const script_word *word = nullptr;
			for (const script_word &s : script_words())
				if (w[0] == s.name)
					word = &s;
			if (!word)
				throw std::invalid_argument("no command " + w[0]);
			const std::vector<std::string> args(w.begin() + 1, w.end());
			if (static_cast<int>(args.size()) < word->min_args || static_cast<int>(args.size()) > word->max_args)
				throw std::invalid_argument(std::string("usage: ") + word->usage);
			// Settings take effect as they are read, since they decide things such as the mission
			// and the screen before a world exists. A frame number in front of one changes
			// nothing, and of two lines for the same setting the later wins.
			if (word->setting) {
				if (!when.terms.empty())
					throw std::invalid_argument(std::string("a setting cannot wait: ") + word->name);
				std::vector<field> unused;
				word->run(*this, args, unused);
			} else
				commands_.push_back({at, number, word, args, when});
		} catch (const std::exception &e) {
			// Catches the conversion errors of the standard library as well as those thrown here,
			// so they all reach the caller as one type with the line number.
			throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
		}
	}
}

// Writes the calls that have come in since the last time, with recorded_ as the mark. It runs
// after each command and again after the frame, so a sound stands in the trace right behind what
// caused it.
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
		// An operation the table does not know throws here, so a new call in the recording back
		// end needs an entry above. Arguments beyond the listed names are still traced, as "arg3"
		// and so on.
		const std::vector<const char *> &n = names.at(c.op);
		for (std::size_t i = 0; i < c.args.size(); ++i)
			f.push_back(kv(i < n.size() ? n[i] : "arg" + std::to_string(i), c.args[i]));
		f.push_back(kv("result", c.result));
		out.line(frame, "sound", f);
	}
}

// Written in full each frame, unlike the walls and messages, which are traced on change. The named
// objects are read by number and show whatever is in that slot now.
void runner::trace_state()
{
	for (const auto &[name, n] : objects) {
		const object &obj = Objects[n.objnum];
		out.line(frame, "object",
		         {kv("name", name), kv("num", n.objnum), kv("seg", obj.segnum), kv("x", obj.pos.x), kv("y", obj.pos.y),
		          kv("z", obj.pos.z), kv("type", obj.type), kv("shields", obj.shields)});
	}
	for (const std::string &name : combatants) {
		const object &obj = Objects[objects.at(name).objnum];
		out.line(frame, "combatant",
		         {kv("name", name), kv("type", obj.type), kv("shields", obj.shields), kv("flags", obj.flags)});
	}
	// Only the numbers are traced, and only when one of them is not 0, which keeps quiet frames
	// short. An entry of the wall list with segment -1 is free.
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

// Keeps what trace_combat compares the next frame with. Free slots hold -1, and type and id are
// kept beside the signature because they can no longer be read once an object is gone.
void runner::snapshot_objects()
{
	seen_signature_.assign(MAX_OBJECTS, -1);
	seen_kind_.assign(MAX_OBJECTS, {OBJ_NONE, 0});
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE) {
			seen_signature_[i] = Objects[i].signature;
			seen_kind_[i] = {Objects[i].type, Objects[i].id};
		}
	seen_hud_ = HUD_nmessages;
	seen_flash_[0] = PaletteRedAdd;
	seen_flash_[1] = PaletteGreenAdd;
	seen_flash_[2] = PaletteBlueAdd;
}

void runner::trace_combat()
{
	// Goes through all slots and not just up to the highest in use, since that index can fall when
	// an object is removed and would hide the removal.
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		const object &o = Objects[i];
		const int32_t now = o.type != OBJ_NONE ? o.signature : -1;
		// The signature tells objects apart that follow each other in one slot. If slot 12 held 40
		// and now holds 57, both a "removed" and a "made" line are written, in that order.
		if (now == seen_signature_[i])
			continue;
		if (seen_signature_[i] != -1)
			out.line(frame, "removed",
			         {kv("num", i), kv("type", seen_kind_[i].first), kv("id", seen_kind_[i].second), kv("time", GameTime64)});
		if (now != -1)
			out.line(frame, "made",
			         {kv("num", i), kv("type", o.type), kv("id", o.id),
			          kv("parent", o.type == OBJ_WEAPON ? o.ctype.laser_info.parent_num : -1), kv("seg", o.segnum),
			          kv("time", GameTime64)});
	}
	// Messages queued since the last frame (a queue emptied meanwhile starts again).
	for (int k = seen_hud_ <= HUD_nmessages ? seen_hud_ : 0; k < HUD_nmessages; ++k) {
		// With 2 messages seen and 4 queued now, numbers 2 and 3 are new. With 3 seen and 1 now,
		// the queue was emptied in between, and the count starts from 0.
		std::string text = HUD_messages[k].message;
		std::replace(text.begin(), text.end(), ' ', '_');
		out.line(frame, "hud", {kv("text", text.empty() ? "-" : text), kv("time", GameTime64)});
	}
	if (PaletteRedAdd != seen_flash_[0] || PaletteGreenAdd != seen_flash_[1] || PaletteBlueAdd != seen_flash_[2])
		out.line(frame, "flash",
		         {kv("r", PaletteRedAdd), kv("g", PaletteGreenAdd), kv("b", PaletteBlueAdd), kv("time", GameTime64)});
	const player &p = Players[Player_num];
	out.line(frame, "player",
	         {kv("energy", p.energy), kv("rounds", p.primary_ammo[VULCAN_INDEX]), kv("primary", Primary_weapon),
	          kv("secondary", Secondary_weapon)});
	// Has to come last, as all the comparisons above need the state of the previous frame.
	snapshot_objects();
}

// The main loop, entered once the world has been started and the ship exists. A frame goes:
// commands, scripted motion, the game's own frame, an optional picture, then the trace. The order
// of the trace calls is the order of the lines and so part of the hash.
void runner::run()
{
	// Skips the sound calls made while the world started, so the trace begins with those of the
	// first frame.
	if (recording)
		recorded_ = recording->calls.size();
	// Scripts can name the ship "viewer" without making it, unless that name was already taken.
	if (!objects.count("viewer"))
		objects["viewer"] = {objnum_of(ConsoleObject)};
	if (combat) {
		// A new ship flown by the control record, as a level starts it.
		init_player_stats_new_ship(Player_num);
		Players[Player_num].ship_object = objnum_of(ConsoleObject);
		ConsoleObject->control_type = CT_FLYING;
		ConsoleObject->movement_type = MT_PHYSICS;
		Controls = {};
	}
	// Taken after the combat set-up, so that objects already in the level are not reported as made
	// in the first frame.
	snapshot_objects();
	// Flights, walls and doors: every wall is traced in the first frame; the hooks take the
	// frame's HUD messages and network sends.
	walls_.clear();
	sides_.clear();
	taken_messages.clear();
	taken_sends.clear();
	HUD_message_hook = take_message;
	multi_send_hook = take_send;
	// One entry for each object slot, made once and filled again in each frame.
	std::vector<std::pair<int32_t, vms_vector>> before(MAX_OBJECTS);
	for (frame = 0; frame < frames; ++frame) {
		// Commands in the order of their frames, lines in order within one; a waiting command
		// runs the given frames after its condition first held.
		std::vector<command *> due;
		for (command &c : commands_) {
			if (c.when.terms.empty()) {
				if (c.frame == frame)
					due.push_back(&c);
				continue;
			}
			// The frame is a lower bound for a waiting command, and once run it does not run
			// again, even if its condition comes true a second time.
			if (c.done || c.frame > frame)
				continue;
			// The due frame is fixed when the condition first holds and is not taken back. If it
			// holds in frame 100 with +30, the command runs in frame 130, whatever has become of
			// the condition. Without a delay it runs in the same frame, as the next test sees the
			// value just set.
			if (c.due < 0 && c.when.holds())
				c.due = frame + c.when.delay;
			if (c.due == frame) {
				due.push_back(&c);
				c.done = true;
			}
		}
		for (const command *c : due) {
			// The line is put together before the command runs and written after it, so the result
			// fields the command adds stand behind its own arguments.
			std::vector<field> f = {kv("cmd", c->word->name)};
			for (std::size_t i = 0; i < c->args.size(); ++i)
				f.push_back(kv("a" + std::to_string(i), c->args[i]));
			if (!c->when.terms.empty())
				f.push_back(kv("when", c->when.text));
			try {
				c->word->run(*this, c->args, f);
			} catch (const std::exception &e) {
				throw std::invalid_argument("line " + std::to_string(c->line) + ": " + e.what());
			}
			out.line(frame, "event", f);
			trace_sound_calls();
		}
		// Where each object was before the frame's motion (objects made meanwhile are new).
		for (int i = 0; i < MAX_OBJECTS; ++i)
			before[static_cast<std::size_t>(i)] = {Objects[i].type != OBJ_NONE ? Objects[i].signature : -1, Objects[i].pos};
		// Scripted motion, then the game's frame on a draw event.
		for (auto &[name, n] : objects)
			if (n.velocity.x || n.velocity.y || n.velocity.z) {
				// One frame's share of the velocity is added. If that leads out of the mine,
				// move_object_to leaves the object in place, and the same step is tried again in
				// the next frame.
				vms_vector p = Objects[n.objnum].pos;
				vm_vec_scale_add2(p, n.velocity, frame_time);
				move_object_to(n.objnum, p);
			}
		if (windowed) {
			// A pass of the event loop: the window's own input, then its frame at real time.
			if (!Game_wind)
				break;
			event_process();
		} else {
			// The game's end closes its window, which leaves the event loop: the run ends there.
			try {
				// The flight controls go in through the callback between the two events, so they
				// add to what the keys gave in this frame.
				game_frame(frame_time, [this] { apply_flight_controls(); });
			} catch (const leave_events &) {
				// The frame in which the game ends gets this line in place of the usual state
				// lines, and the closing hash line still follows.
				out.line(frame, "closed", {kv("lives", Players[Player_num].lives)});
				break;
			}
			// What the view saw, as a drawn frame would leave it (homing, waking robots).
			render_headless_view();
		}
		// Frame 0 is always among the pictures. The picture is taken before the trace methods run,
		// so its line comes ahead of the frame's state.
		if (render_every > 0 && frame % render_every == 0)
			write_picture();
		trace_frame();
		trace_hud();
		trace_sound_calls();
		trace_state();
		if (combat)
			trace_combat();
		trace_scroll(out, frame);
		trace_lives(out, frame);
		trace_makers(out, frame);
		trace_moving(before);
		trace_walls();
		trace_messages();
		trace_escort();
	}
	// Taken out again so that messages and sends after the run no longer pile up in the lists.
	HUD_message_hook = nullptr;
	multi_send_hook = nullptr;
	// Carries the number of frames asked for, even when the loop ended early.
	out.finish(frames);
}

void runner::apply_flight_controls() const
{
	// Added to what the keys gave, within the control record's limit of one frame.
	const auto add = [this](fix &amount, fix share) {
		// Control amounts are measured in time: full control for a frame equals the frame time. A
		// share of 0.5 adds half of it, and the clamp keeps keys and script together from giving
		// more than full. A share of 0 leaves the amount alone, without clamping it.
		if (share)
			amount = std::clamp(amount + fixmul(frame_time, share), -frame_time, frame_time);
	};
	add(Controls.horizontal_amount, flight.forward);
	fix up = flight.up;
	if (flight.hold_height && ConsoleObject) {
		// Full thrust 2 units away, less by the way the climb or fall under way would still carry
		// the ship (about 0.06 s of it, as the drag stops it), so that it comes to the height
		// without overshooting it.
		const fix off = flight.height - ConsoleObject->pos.y;
		const fix vy = ConsoleObject->mtype.phys_info.velocity.y;
		// At 2 units below the height and at rest this gives 1.0, full thrust. Climbing at 10
		// units a second from the same place, 0.6 is taken off and 0.4 is left. Above the height
		// the sign turns and the ship is pushed down.
		up = std::clamp<fix>(off / 2 - fixmul(vy, F1_0 * 6 / 100), -F1_0, F1_0);
	}
	add(Controls.vertical_amount, up);
	add(Controls.pitch_amount, flight.pitch);
	add(Controls.heading_amount, flight.heading);
	add(Controls.bank_amount, flight.bank);
}

// Traces objects that have a speed, and also those that changed place without one, such as objects
// moved by the script. The positions come from run, which takes them after the commands and before
// the motion.
void runner::trace_moving(const std::vector<std::pair<int32_t, vms_vector>> &before)
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		if (obj.type == OBJ_NONE)
			continue;
		const bool physics = obj.movement_type == MT_PHYSICS;
		// The velocity counts only for an object that moves by physics. For the others the
		// reference is not read, and 0 is traced in its place.
		const vms_vector &v = obj.mtype.phys_info.velocity;
		const auto &[signature, p0] = before[static_cast<std::size_t>(i)];
		// The signature must match, or a new object in an old one's slot would look like a jump
		// from one place to the other.
		const bool moved = signature == obj.signature && (p0.x != obj.pos.x || p0.y != obj.pos.y || p0.z != obj.pos.z);
		if (!(physics && (v.x || v.y || v.z)) && !moved)
			continue;
		out.line(frame, "moving",
		         {kv("num", i), kv("type", obj.type), kv("seg", obj.segnum), kv("x", obj.pos.x), kv("y", obj.pos.y),
		          kv("z", obj.pos.z), kv("vx", physics ? v.x : 0), kv("vy", physics ? v.y : 0),
		          kv("vz", physics ? v.z : 0)});
	}
}

void runner::trace_walls()
{
	// Fits the memory to the level's number of walls. run empties it first, so in the first frame
	// no wall is known yet and each one is traced once.
	walls_.resize(static_cast<std::size_t>(std::clamp(Num_walls, 0, MAX_WALLS)));
	for (int i = 0; i < static_cast<int>(walls_.size()); ++i) {
		const wall &w = Walls[i];
		// A wall that is not attached to a valid side gets texture 0, and the segment table is not
		// read with a bad index.
		const bool on_side = w.segnum >= 0 && w.segnum <= Highest_segment_index && w.sidenum >= 0 &&
		                     w.sidenum < MAX_SIDES_PER_SEGMENT;
		const int tmap = on_side ? Segments[w.segnum].sides[w.sidenum].tmap_num2 : 0;
		const wall_seen now{w.type, w.flags, w.state, w.cloak_value, tmap, w.hps, true};
		wall_seen &last = walls_[static_cast<std::size_t>(i)];
		// All the remembered values have to agree for the wall to be left out. A field added to
		// the record must be compared here too, or its changes will not be traced.
		if (last.known && last.type == now.type && last.flags == now.flags && last.state == now.state &&
		    last.cloak == now.cloak && last.tmap == now.tmap && last.hps == now.hps)
			continue;
		last = now;
		out.line(frame, "wall",
		         {kv("num", i), kv("seg", w.segnum), kv("side", w.sidenum), kv("type", w.type), kv("flags", w.flags),
		          kv("state", w.state), kv("cloak", w.cloak_value), kv("tmap", tmap), kv("hps", w.hps)});
	}
	// Sides whose textures changed (a monitor broken, a wall blown); the first frame only learns them.
	const std::size_t n_sides = static_cast<std::size_t>(std::max(Highest_segment_index + 1, 0)) * MAX_SIDES_PER_SEGMENT;
	// Also true when the number of segments changes with another level. The textures are then
	// learnt afresh and not all reported as changed.
	const bool first = sides_.size() != n_sides;
	sides_.resize(n_sides);
	for (std::size_t k = 0; k < n_sides; ++k) {
		// One running number covers all the sides. With six to a segment, 20 is side 2 of segment
		// 3.
		const side &sd = Segments[k / MAX_SIDES_PER_SEGMENT].sides[k % MAX_SIDES_PER_SEGMENT];
		const std::pair<int, int> now{sd.tmap_num, sd.tmap_num2};
		if (!first && now != sides_[k])
			out.line(frame, "side",
			         {kv("seg", static_cast<long long>(k / MAX_SIDES_PER_SEGMENT)),
			          kv("side", static_cast<long long>(k % MAX_SIDES_PER_SEGMENT)), kv("tmap", now.first),
			          kv("tmap2", now.second)});
		sides_[k] = now;
	}
	// Doors in motion are written in each frame and not only on change, so the course of their
	// time can be followed.
	for (int i = 0; i < Num_open_doors && i < MAX_DOORS; ++i) {
		const active_door &d = ActiveDoors[i];
		out.line(frame, "door",
		         {kv("entry", i), kv("parts", d.n_parts), kv("front", d.front_wallnum[0]), kv("back", d.back_wallnum[0]),
		          kv("time", d.time)});
	}
}

// Writes a line only when one of the values differs from the last one traced. Nothing is written
// while the escort's number does not lead to a robot.
void runner::trace_escort()
{
	if (Buddy_objnum < 0 || Buddy_objnum > Highest_object_index || Objects[Buddy_objnum].type != OBJ_ROBOT)
		return;
	const object &obj = Objects[Buddy_objnum];
	const ai_static &ai = obj.ctype.ai_info;
	// The path is a stretch of the shared point table. It has to lie wholly inside before its last
	// point is read: with a start of 40 and a length of 5 that is entry 44. Without a usable path
	// the end is -1.
	const bool path = ai.hide_index >= 0 && ai.path_length > 0 && ai.hide_index + ai.path_length <= MAX_POINT_SEGS;
	const std::vector<long long> now = {Buddy_objnum,      obj.segnum,
	                                    Escort_goal_object, Escort_goal_index,
	                                    path ? Point_segs[ai.hide_index + ai.path_length - 1].segnum : -1,
	                                    Buddy_allowed_to_talk, Ai_local_info[Buddy_objnum].mode};
	if (now == escort_seen_)
		return;
	escort_seen_ = now;
	// Names for the values above in the same order. A value added there needs its name in the same
	// place here.
	static const char *const keys[] = {"num", "seg", "goal", "index", "end", "talk", "mode"};
	std::vector<field> f;
	for (std::size_t i = 0; i < now.size(); ++i)
		f.push_back(kv(keys[i], now[i]));
	out.line(frame, "escort", f);
}

void runner::trace_messages()
{
	for (const taken_message &m : taken_messages) {
		std::string text = m.text;
		// Spaces and line breaks would split the value or the line when the trace is parsed, and
		// an empty text becomes a dash so that the field keeps a value.
		for (char &c : text)
			if (c == ' ' || c == '\n')
				c = '_';
		out.line(frame, "message", {kv("class", m.class_flag), kv("text", text.empty() ? "-" : text), kv("time", GameTime64)});
	}
	taken_messages.clear();
	for (const std::string &s : taken_sends) {
		// The first word is the message and the rest are joined by commas, so a send of "open 12
		// 3" gives msg=open and args=12,3.
		std::istringstream words(s);
		std::string msg, args;
		words >> msg;
		for (std::string w; words >> w;)
			args += (args.empty() ? "" : ",") + w;
		out.line(frame, "net", {kv("msg", msg), kv("args", args.empty() ? "-" : args), kv("time", GameTime64)});
	}
	taken_sends.clear();
}

// The one line that is sure to come in each completed frame. It reads the ship without a check, so
// ConsoleObject must be set. The control amounts are those left after the game's frame.
void runner::trace_frame()
{
	const object &ship = *ConsoleObject;
	const player &plr = Players[Player_num];
	const vms_vector &v = ship.mtype.phys_info.velocity;
	out.line(frame, "frame",
	         {kv("time", GameTime64), kv("frametime", FrameTime), kv("tick", d_tick_count), kv("step", d_tick_step),
	          kv("x", ship.pos.x), kv("y", ship.pos.y), kv("z", ship.pos.z), kv("vx", v.x), kv("vy", v.y),
	          kv("vz", v.z), kv("shields", plr.shields), kv("lives", plr.lives), kv("pitch", Controls.pitch_amount),
	          kv("heading", Controls.heading_amount), kv("bank", Controls.bank_amount),
	          kv("horizontal", Controls.horizontal_amount), kv("vertical", Controls.vertical_amount),
	          kv("zoom", Controls.zoom_amount)});
}

void runner::trace_hud()
{
	// The newest message, each time the queue changes.
	const std::string newest = HUD_nmessages > 0 ? HUD_messages[HUD_nmessages - 1].message : "";
	// Looks at the count and the newest text together. The same text posted again shows through
	// the count, and an old message pushed out by a new one shows through the text.
	if (HUD_nmessages != hud_seen_ || newest != hud_newest_) {
		if (HUD_nmessages > 0) {
			std::string text = newest;
			for (char &c : text)
				if (c == ' ' || c == '\n')
					c = '_';
			out.line(frame, "hud", {kv("count", HUD_nmessages), kv("text", text)});
		}
		// Brought up to date when the queue empties as well, though that writes no line. The same
		// message posted later then counts as new.
		hud_seen_ = HUD_nmessages;
		hud_newest_ = newest;
	}
}

// The side-scrolling mode after each frame.
void trace_scroll(trace &out, int frame)
{
	// A camera the level does not have is traced with number -1 and position 0, so the line has
	// the same fields in each level and traces can be compared field by field.
	const object *master = master_camera_object();
	const object *sub = sub_camera_object();
	// The number alone is not enough, as the slot may have been given to something else. The
	// object must still be a camera.
	const object *pushbox = pushbox_objnum > 0 && pushbox_objnum <= Highest_object_index &&
	                                Objects[pushbox_objnum].type == OBJ_CAMERA
	                            ? &Objects[pushbox_objnum]
	                            : nullptr;
	const vms_vector none{0, 0, 0};
	const vms_vector &m = master ? master->pos : none, &c = sub ? sub->pos : none, &b = pushbox ? pushbox->pos : none;
	const vms_vector &ship = ConsoleObject ? ConsoleObject->pos : none;
	out.line(frame, "scroll",
	         {kv("state", camera_state), kv("rate", level_scroll_rate), kv("speed", camera_speed),
	          kv("master", master ? objnum_of(master) : -1), kv("mx", m.x), kv("my", m.y), kv("mz", m.z),
	          kv("cam", sub ? objnum_of(sub) : -1), kv("cx", c.x), kv("cy", c.y), kv("cz", c.z), kv("bx", b.x),
	          kv("by", b.y), kv("bz", b.z), kv("sx", ship.x), kv("sy", ship.y), kv("sz", ship.z),
	          kv("ratio", ConsoleObject ? onscreen_ratio(ConsoleObject->pos) : 0), kv("wall", camera_wall_state),
	          kv("trigger", cam_trigger_num), kv("dead", Player_is_dead)});
}

// Lives, the skarned state, the checkpoint, the death and the tint after each frame.
void trace_lives(trace &out, int frame)
{
	const player &plr = Players[Player_num];
	out.line(frame, "lives",
	         {kv("lives", plr.lives), kv("skarned", ConsoleObject ? ConsoleObject->skarned : 0),
	          kv("bits", plr.skarned_bits), kv("checkpoint", last_checkpoint), kv("dead", Player_is_dead),
	          kv("exploded", Player_exploded), kv("aborted", Death_sequence_aborted), kv("time_dead", time_dead),
	          kv("red", PaletteRedAdd), kv("green", PaletteGreenAdd), kv("blue", PaletteBlueAdd)});
}

} // namespace frame_runner

namespace frame_runner {

// A PNG of stored (uncompressed) deflate blocks: no library needed, any reader takes it.
static void png_chunk(std::string &out, const char *type, const std::string &data)
{
	// The table for CRC-32 is filled on the first call. Entry 0 is 0 even when filled, so entry 1,
	// which is not, serves as the sign that the work is done.
	static uint32_t table[256];
	if (!table[1])
		for (uint32_t n = 0; n < 256; ++n) {
			uint32_t c = n;
			for (int k = 0; k < 8; ++k)
				c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
			table[n] = c;
		}
	// PNG stores its numbers with the highest byte first, whatever the machine's own order.
	auto be32 = [&](uint32_t v) {
		for (int k = 3; k >= 0; --k)
			out += static_cast<char>(v >> (8 * k));
	};
	// The length counts the data alone, while the checksum below covers the type and the data.
	// Mixing the two up gives a file that readers refuse.
	be32(static_cast<uint32_t>(data.size()));
	const std::string body = std::string(type, 4) + data;
	out += body;
	uint32_t crc = 0xffffffffu;
	for (unsigned char ch : body)
		crc = table[(crc ^ ch) & 0xff] ^ (crc >> 8);
	be32(crc ^ 0xffffffffu);
}

// Writes the back buffer as it stands, so it has to be called after drawing and before the buffers
// are swapped. Returns false if the file could not be opened or written completely.
bool write_screen_png(const std::string &path, int w, int h)
{
	std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
	// Rows come packed without padding. With the usual alignment of 4, a row of 322 pixels would
	// take 968 bytes and not 966, and the reads below would drift.
	dglPixelStorei(GL_PACK_ALIGNMENT, 1);
	dglReadBuffer(GL_BACK);
	dglReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
	// Rows top first, each behind its filter byte 0.
	std::string raw;
	// OpenGL gives the bottom row first and PNG wants the top one first, so the rows are taken
	// from the end.
	for (int y = h - 1; y >= 0; --y) {
		raw += '\0';
		raw.append(reinterpret_cast<const char *>(rgb.data()) + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3);
	}
	// The two bytes of the zlib header, needed because PNG data is a zlib stream and not bare
	// deflate.
	std::string z = "\x78\x01";
	// Adler-32 over the uncompressed rows, filter bytes included. It closes the zlib stream and is
	// separate from the CRC of the chunk.
	uint32_t a = 1, b = 0;
	for (unsigned char ch : raw) {
		a = (a + ch) % 65521;
		b = (b + a) % 65521;
	}
	// A stored block holds at most 65535 bytes. A 640 x 480 picture has 480 x 1921 = 922080 bytes,
	// which makes 14 full blocks and a last one of 4590. The second test gives empty data one
	// block too, as the stream needs a final one.
	for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
		const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
		// Bit 0 marks the final block, and the type bits left at 0 mean stored data.
		z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
		// The length and its complement follow with the low byte first, the opposite of the order
		// PNG uses for its own numbers.
		z += static_cast<char>(n & 0xff);
		z += static_cast<char>(n >> 8);
		z += static_cast<char>(~n & 0xff);
		z += static_cast<char>((~n >> 8) & 0xff);
		z.append(raw, at, n);
	}
	const uint32_t adler = b << 16 | a;
	for (int k = 3; k >= 0; --k)
		z += static_cast<char>(adler >> (8 * k));
	std::string header;
	for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
		for (int k = 3; k >= 0; --k)
			header += static_cast<char>(v >> (8 * k));
	// The length is given because the zeros would otherwise end the string after two bytes. They
	// choose the standard compression and filter methods and no interlacing.
	header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
	std::string png = "\x89PNG\r\n\x1a\n";
	png_chunk(png, "IHDR", header);
	png_chunk(png, "IDAT", z);
	png_chunk(png, "IEND", "");
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
	// The file is closed whether or not the write succeeded, and closing counts as well, since
	// buffered data may fail to reach the disk only then.
	return std::fclose(f) == 0 && ok;
}

void runner::write_picture()
{
	char name[32];
	// Five digits keep the files in frame order when sorted by name: frame 30 is frame00030.png.
	std::snprintf(name, sizeof name, "frame%05d.png", frame);
	const char *dir = PHYSFS_getWriteDir();
	// The picture is written with the C library and not through PhysicsFS, so the write directory
	// has to be put in front of the name.
	const std::string path = std::string(dir ? dir : ".") + "/" + name;
	// Without a screen there is no buffer to read. The exception is not caught in the loop, so a
	// picture that cannot be written ends the run.
	if (!grd_curscreen || !write_screen_png(path, SWIDTH, SHEIGHT))
		throw std::invalid_argument(std::string("cannot write ") + name);
	// Swapping comes after the reading, because write_screen_png takes the back buffer, whose
	// contents are not kept by a swap.
	gr_flip();
	out.line(frame, "picture", {kv("file", name)});
}

} // namespace frame_runner

// Robot makers and morphing.
namespace frame_runner {

namespace {

// The values whose change makes a maker worth a line. The disable time is traced but not held
// here, so a change in that alone writes nothing.
struct maker_seen {
	int enabled, flag, lives;
	fix capacity;
	bool operator==(const maker_seen &) const = default;
};
std::vector<maker_seen> makers_seen;
// Each morph slot's object as last traced: number and signature (-1 free).
std::pair<int, int32_t> morphs_seen[MAX_MORPH_OBJECTS];

} // namespace

void trace_makers(trace &out, int frame)
{
	// This state stands at file scope and outlives a runner. Without the reset, a second run in
	// the same process would leave out lines the first one had, and the hashes would differ.
	if (frame == 0) {
		makers_seen.clear();
		for (auto &m : morphs_seen)
			m = {-1, -1};
	}
	const int n = std::clamp(Num_fuelcenters, 0, MAX_NUM_FUELCENS);
	// Another number of stations means another level, so the memory is filled with values meant to
	// match no real maker, and all of them are traced again.
	if (static_cast<int>(makers_seen.size()) != n)
		makers_seen.assign(static_cast<std::size_t>(n), {-1, -1, -1, -1});
	for (int i = 0; i < n; ++i) {
		const fuelcen &f = Station[i];
		if (f.type != SEGMENT_IS_ROBOTMAKER)
			continue;
		const maker_seen now{f.enabled, f.flag, f.lives, f.capacity};
		if (now == makers_seen[static_cast<std::size_t>(i)])
			continue;
		makers_seen[static_cast<std::size_t>(i)] = now;
		out.line(frame, "maker",
		         {kv("station", i), kv("seg", f.segnum), kv("enabled", f.enabled), kv("flag", f.flag),
		          kv("lives", f.lives), kv("capacity", f.capacity), kv("disable", f.disable_time),
		          kv("time", GameTime64)});
	}
	for (int k = 0; k < MAX_MORPH_OBJECTS; ++k) {
		const morph_data &m = morph_objects[k];
		// These names refer to the slot's memory itself, so the assignments further down store
		// what the next frame compares with.
		auto &[seen_num, seen_sig] = morphs_seen[k];
		const int num = m.obj ? objnum_of(m.obj) : -1;
		const int32_t sig = m.obj ? m.obj_signature : -1;
		// A morph is over when its slot is empty or holds another object. The signature finds the
		// case where the same object number was used again at once.
		if (seen_num >= 0 && (num != seen_num || sig != seen_sig)) {
			// The morph ended: what the object was handed back.
			const object &o = Objects[seen_num];
			// The object may have died during its morph and its slot may hold something else.
			// Control and movement are then traced as -1 and not read from a stranger.
			const bool same = o.type != OBJ_NONE && o.signature == seen_sig;
			out.line(frame, "morphed",
			         {kv("slot", k), kv("num", seen_num), kv("control", same ? o.control_type : -1),
			          kv("movement", same ? o.movement_type : -1), kv("time", GameTime64)});
		}
		seen_num = num;
		seen_sig = sig;
		// Written in each frame while the morph lasts, so the growing number of active submodels
		// can be followed. An object that takes over a slot gets its "morphed" line for the old
		// one first.
		if (num >= 0)
			out.line(frame, "morph",
			         {kv("slot", k), kv("num", num), kv("id", m.obj->id), kv("submodels", m.n_submodels_active),
			          kv("control", m.obj->control_type), kv("seg", m.obj->segnum)});
	}
}

} // namespace frame_runner
