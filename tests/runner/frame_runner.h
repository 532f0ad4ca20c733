#pragma once
// The headless frame runner's core: starts the program as the game does but without a screen,
// starts a new game on a mission's level with the random numbers seeded, and runs the game
// window's own frame on a draw event at a fixed frame time; a script places and moves things in
// the mine and gives input events by frame, and the trace is what scenarios are checked by. The
// runner program (tests/programs/frames.cpp), tests and benchmarks share it; each part of the
// game adds its script words to script_words and its trace lines to the frame's end, here,
// never in a second runner. A headless frame ends with the main view worked out as a drawn frame
// would leave it (render_headless_view: what homing and waking robots read).
//
// Trace: one line per fact, "FRAME KIND key=value key=value ...", numbers in decimal (fix values
// raw). Kinds so far:
//   frame     time frametime tick step                      GameTime64, FrameTime, d_tick_count, d_tick_step,
//             x y z vx vy vz shields lives                  the local ship's position, velocity, shields, lives
//             pitch heading bank horizontal vertical zoom   the control record's amounts
//   hud       count text                                    the newest HUD message when the queue changed
//                                                           (spaces and line ends as "_")
//   event     cmd a0 a1 ... [what it gave]                  a script command as it ran, its words as a0 on
//   sound     op [its arguments by name] result             a call the recording back end took
//   object    name num seg x y z type shields               every named object after the frame
//   soundobj  entry signature flags volume pan channel      every sound object in use after the frame
//   made      num type id parent seg time                   with `combat on`: an object new in its slot
//   removed   num type id time                              ... and one gone from it
//   hud       text time                                     a HUD message queued (spaces as _)
//   flash     r g b time                                    the palette flash's amounts when they changed
//   player    energy rounds primary secondary               the local player after the frame
//   combatant name type shields flags                       every object the robot command made
//   explosions fireballs debris walls                       explosion and debris objects, exploding
//                                                           walls; only when there is any
//   scroll    state rate speed master mx my mz cam cx cy cz  the side-scrolling mode after the frame: camera
//             bx by bz sx sy sz ratio wall trigger dead     state, scroll rate and speed, the master and
//                                                           sub cameras, the pushbox, the ship, its
//                                                           on-screen ratio, the wall state, the next
//                                                           trigger rate, the death
//   lives     lives skarned bits checkpoint dead exploded   lives, the skarned byte and bits, the last
//             aborted time_dead red green blue              checkpoint, the death's flags and time, the
//                                                           palette tint
//   closed    lives                                         the game's end closed its window: the run ends
//   moving    num type seg x y z vx vy vz                   every object that moves by physics with a
//                                                           velocity, or whose position changed in the frame
//   wall      num seg side type flags state cloak tmap hps  a wall whose record or overlay changed (all in
//                                                           the first frame)
//   side      seg side tmap tmap2                           a side whose textures changed in the frame
//   door      entry parts front back time                   every door in motion after the frame
//   message   class text time                               a HUD message taken, with its class bits
//   net       msg args time                                 a message to the other players (args comma-joined)
//   picture   file                                          with `render`: the frame's picture was written
//   maker     station seg enabled flag lives capacity       a robot maker whose state changed (all in the
//             disable time                                  first frame), its switch-off time
//   morph     slot num id submodels control seg             every morph slot in use after the frame
//   morphed   slot num control movement time                a slot's morph ended: the object's control and
//                                                           movement now (-1 when it is gone)
//   escort    num seg goal index end talk mode              the guide-bot when any of these changed: its
//                                                           segment, goal and goal index, its path's last
//                                                           segment (-1 none), whether it may talk, its
//                                                           AI mode
//   hash      lines fnv1a                                   the last line: FNV-1a (64 bits, hex) of
//                                                           every line before it, newlines included
// New fields go at the end of a line and new kinds beside these, so old lines keep their form.
//
// Scripts: one command per line, "#" starts a comment; "at FRAME COMMAND" (or "FRAME COMMAND")
// runs it before that frame's draw event, a command without a frame before frame 0. Input words:
// down, up, press KEY (the keyboard table's names: PAD3, PGUP ...), mouse DX DY [DZ],
// mousedown/mouseup N, joydown/joyup N, joyaxis AXIS VALUE; each goes to the game window. Settings (frames, frametime,
// seed, mission, level, sound) take effect when the script is read. Positions and offsets are
// in units, sides are numbered 0 to 5, objects are named ("viewer" is the local ship, the
// listener unless `viewer` names another).
// Commands that follow the play: "[at FRAME] when CONDITION [+N] COMMAND" runs the command once,
// N frames (0 unless given) after the first frame, from FRAME on, before which the condition
// holds; a condition is one term or several joined by "and", a term reactor_dead (the reactor
// destroyed), AXIS < UNITS or AXIS > UNITS for the local ship's x, y or z. Its event line ends in
// when=CONDITION's words joined by "_".
// Flight words: thrust and turn hold the ship's controls as shares of full, height steers the
// ship up or down to a height and holds it there whatever knocks it, physics sets an object
// moving by physics, puppet leaves it to the script alone; fly_through and shoot set a side off
// as a crossing or a shot would; rand decides d_rand's next single draw.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "math/vecmat.h"
#include "platform/event.h"

namespace sound_test {
class recording_backend;
}

namespace frame_runner {

struct field {
	std::string key, value;
};
field kv(const std::string &key, long long value);
field kv(const std::string &key, const std::string &value);

class trace {
public:
	// Where each line also goes as it is made (the runner program prints them); may be empty.
	std::function<void(const std::string &)> echo;

	void line(int frame, const std::string &kind, const std::vector<field> &fields);
	// The hash line; nothing may follow it.
	void finish(int frame);
	const std::string &text() const { return text_; }
	uint64_t hash() const { return hash_; }
	int lines() const { return lines_; }

private:
	std::string text_;
	uint64_t hash_ = 0xcbf29ce484222325ull;
	int lines_ = 0;
};

// A trace read back, for tests: its lines with their fields by key.
struct trace_line {
	int frame = -1;
	std::string kind;
	std::map<std::string, std::string> fields;
	long long number(const std::string &key) const;  // throws std::out_of_range when absent
};
std::vector<trace_line> parse_trace(const std::string &text);
// The trace's lines of a program's output alone, fields in key order, one per line: what two runs
// compare (the console's time-stamped lines between them left out).
std::string trace_text(const std::string &out);

// What a run starts from.
struct start_options {
	std::string program = "tp_frames";  // argv[0] for the file layer
	std::vector<std::string> args;      // game options: "-hogdir DIR", "-lowmem", "-nosdlmixer" ...
	std::string write_dir;              // the configuration and the log go here
	std::string mission;                // the mission to load
	int level = 1;                      // which of its levels
	// The recording back end takes the sounds; null: the back end start-up chooses, on SDL's
	// audio device (SDL_AUDIODRIVER=disk captures it).
	sound_test::recording_backend *recording = nullptr;
	unsigned seed = 1;           // d_rand's seed before the game starts
	fix frame_time = F1_0 / 30;  // every frame's length
	bool windowed = false;       // a window at real time, its input from the window system too
	// With render_every above 0: a screen of render_w x render_h (the display's) at the fixed
	// frame time, every render_every-th frame's picture written as a PNG.
	int render_every = 0;
	int render_w = 640, render_h = 480;
};

// Start-up as the game has it, less the window: the file layer on the data directory, the log,
// the main archive, the text table, the configuration, the add-on archives, the sound back end,
// the game data and the bitmap archive, the game's own start and the pilot; then a new game.
// Fatal errors end the program through Error.
void start_world(const start_options &options);
// A new game as the main menu starts one: the mission by name, the seed, StartNewGame (level),
// which opens the game window.
void start_runner_game(const std::string &mission, int level, unsigned seed, fix frame_time);
// The level source: level `level` of the mission (negative for its secret levels), read by the
// level loader with its objects; the first player start becomes the local ship and the viewer;
// sounds, game time and the path-distance cache reset.
void load_runner_level(const std::string &mission, int level);

// One frame's clock: the game's frame measurement with the frame's length fixed (FrameTime,
// GameTime64, the 20 Hz tick), and the run-time clock advanced by as much.
void advance_time(fix frame_time);
// An event to the game window (0 while there is none): its handler's result.
int send_to_game(const event_record &event);
// One pass of the event loop for the game window at a fixed frame length: an idle event, then a
// draw event, whose frame measurement takes the fixed length and runs GameProcessFrame.
// before_draw, when given, runs between the two (the runner's scripted controls go in there, after
// the idle event's control reading).
void game_frame(fix frame_time, const std::function<void()> &before_draw = {});

// A shot of the local ship hits the side's centre: when it breaks something there
// (check_effect_blowup) the side's trigger acts as for a shot, then the wall takes the hit;
// wall_hit_process's result, -1 when no shot could be made.
// broke, when given, takes check_effect_blowup's result.
int shoot_side(int segnum, int sidenum, fix damage, int *broke = nullptr);
// The local ship crosses the side into the segment beyond (to its centre) and the side's trigger
// acts as for a crossing; 0 when the side leads nowhere.
int fly_through_side(int segnum, int sidenum);
// d_rand's state set so that its next draw gives value (0 to 32767); later draws follow from it.
void set_next_rand(int value);

// Opens or closes the door on a side and the one facing it at once, without the door's motion;
// 0 when the side has no wall.
int set_side_open(int segnum, int sidenum, bool open);
// Moves an object to a point and into the segment that holds it; 0 (and the object stays) when
// the point lies outside the mine.
int move_object_to(int objnum, const vms_vector &pos);

class runner;
struct script_word {
	const char *name;
	const char *usage;
	int min_args, max_args;
	// Runs the command; the fields it adds go on its event line.
	std::function<void(runner &, const std::vector<std::string> &args, std::vector<field> &out)> run;
	bool setting = false;  // takes effect when the script is read
};
const std::vector<script_word> &script_words();

class runner {
public:
	int frames = 1;
	fix frame_time = F1_0 / 30;
	unsigned seed = 1;
	std::string mission;
	int level = 1;
	bool device_sound = false;
	bool windowed = false;
	// With combat on, the ship starts as a new ship flown by the control record (the game's control
	// reading fires it), and the trace adds objects made and removed and the player.
	bool combat = false;
	// `render EVERY [W H]`: frames 0, EVERY, 2 x EVERY ... drawn on a screen and written to
	// "frameNNNNN.png" in the write directory.
	int render_every = 0;
	int render_w = 640, render_h = 480;

	trace out;
	sound_test::recording_backend *recording = nullptr;

	// The ship's flight controls held from frame to frame, shares of full (fix 1.0): each headless
	// frame adds them to the control record scaled by the frame time, after the keys were read.
	struct held_controls {
		fix forward = 0, up = 0, pitch = 0, heading = 0, bank = 0;
		// `height Y`: the up thrust worked out every frame to bring the ship to the height and hold
		// it there, in place of `up`.
		bool hold_height = false;
		fix height = 0;
	} flight;

	// Reads a script: settings at once, commands for their frames. Throws std::invalid_argument
	// "line N: ..." for a line that cannot be run.
	void read_script(const std::string &text);
	// Frames 0 to frames - 1, each ending with its trace lines, then the hash line.
	void run();

	// The named objects and their velocities in units a second.
	struct named {
		int objnum;
		vms_vector velocity{0, 0, 0};
	};
	std::map<std::string, named> objects;
	// The objects the robot command made, in order.
	std::vector<std::string> combatants;
	named &object_named(const std::string &name);
	int frame = 0;

	// What a command waits for: every term holding (no terms: it runs at its frame).
	struct condition {
		struct term {
			enum class kind { reactor_dead, below, above } what;
			int axis = 0;   // x, y, z
			fix units = 0;  // the bound of below and above
		};
		std::vector<term> terms;
		int delay = 0;  // frames from the first frame they hold
		std::string text;
		bool holds() const;
	};

private:
	struct command {
		int frame;
		int line;
		const script_word *word;
		std::vector<std::string> args;
		condition when;
		int due = -1;  // with a condition: the frame it runs before, once known
		bool done = false;
	};
	std::vector<command> commands_;
	std::size_t recorded_ = 0;  // calls of the recording back end already traced

	int hud_seen_ = 0;
	std::string hud_newest_;

	void trace_sound_calls();
	void trace_frame();
	void trace_hud();
	void trace_state();
	// The object table's slots as last traced (signature, -1 free), the HUD and flash seen.
	std::vector<int32_t> seen_signature_;
	std::vector<std::pair<uint8_t, uint8_t>> seen_kind_;
	int seen_hud_ = 0;
	int seen_flash_[3] = {0, 0, 0};
	void snapshot_objects();
	void trace_combat();

	// Flights, walls and doors: what the wall lines last showed of each wall.
	struct wall_seen {
		int type = 0, flags = 0, state = 0, cloak = 0, tmap = 0;
		fix hps = 0;
		bool known = false;
	};
	std::vector<wall_seen> walls_;
	std::vector<std::pair<int, int>> sides_;  // each side's textures as last seen
	void apply_flight_controls() const;
	// before: each slot's signature (-1 free) and position before the frame's motion.
	void trace_moving(const std::vector<std::pair<int32_t, vms_vector>> &before);
	void trace_walls();
	// HUD messages and network sends taken by the hooks during the frame.
	void trace_messages();
	std::vector<long long> escort_seen_;
	void trace_escort();
	void write_picture();
};

// The side-scrolling mode's line of a frame.
void trace_scroll(trace &out, int frame);
// The lives line of a frame: lives, skarned state, checkpoint, death and tint.
void trace_lives(trace &out, int frame);

// Robot makers whose state changed (all in the first frame), each morph slot in use, and the
// morph that ended in a slot with what its object was handed back.
void trace_makers(trace &out, int frame);

// The screen's back buffer (the frame just drawn, before its flip) as a PNG; false when the
// file cannot be written.
bool write_screen_png(const std::string &path, int w, int h);

} // namespace frame_runner
