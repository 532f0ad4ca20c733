#pragma once
// The headless frame runner's core: starts the world as the game does but without a window,
// steps frames at a fixed frame time with the random numbers seeded, runs a script that places
// and moves things in the mine, and writes the trace that scenarios are checked by. The runner
// program (tests/programs/frames.cpp), tests and benchmarks share it; each part of the game
// that adds a step to the frame adds it to world_frame, its script words to script_words and
// its trace lines to the frame's end, here, never in a second runner.
//
// Trace: one line per fact, "FRAME KIND key=value key=value ...", numbers in decimal (fix values
// raw). Kinds so far:
//   frame     time frametime tick step                      GameTime64, FrameTime, d_tick_count, d_tick_step
//   event     cmd a0 a1 ... [what it gave]                  a script command as it ran, its words as a0 on
//   sound     op [its arguments by name] result             a call the recording back end took
//   object    name num seg x y z                            every named object after the frame
//   soundobj  entry signature flags volume pan channel      every sound object in use after the frame
//   combatant name type shields flags                       every object the robot command made
//   explosions fireballs debris walls                       explosion and debris objects, exploding
//                                                           walls; only when there is any
//   hash      lines fnv1a                                   the last line: FNV-1a (64 bits, hex) of
//                                                           every line before it, newlines included
// New fields go at the end of a line and new kinds beside these, so old lines keep their form.
//
// Scripts: one command per line, "#" starts a comment; "at FRAME COMMAND" runs it before that
// frame's world operations, a command without "at" before frame 0. Settings (frames, frametime,
// seed, mission, level, sound) take effect when the script is read. Positions and offsets are
// in units, sides are numbered 0 to 5, objects are named ("viewer" is the local ship, the
// listener unless `viewer` names another).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "math/vecmat.h"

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
};

// Start-up as the game has it, less the window: the file layer on the data directory, the log,
// the main archive, the text table, the configuration, the add-on archives, the sound back end,
// the game data and the bitmap archive, the game's own start; then the level. Fatal errors end
// the program through Error.
void start_world(const start_options &options);
// The level source: level `level` of the mission (negative for its secret levels), read by the
// level loader with its objects; the first player start becomes the local ship and the viewer;
// sounds, game time and the path-distance cache reset.
void load_runner_level(const std::string &mission, int level);

// One frame's clock: the game's frame measurement with the frame's length fixed (FrameTime,
// GameTime64, the 20 Hz tick), and the run-time clock advanced by as much.
void advance_time(fix frame_time);
// The world's per-frame operations that exist, in the game frame's order: stuck objects, the
// sounds' positions, effect clips, doors and cloaking walls, triggers, exploding walls.
void world_frame();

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
	bool object_update = false;  // the objects' update runs after the world's frame

	trace out;
	sound_test::recording_backend *recording = nullptr;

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

private:
	struct command {
		int frame;
		int line;
		const script_word *word;
		std::vector<std::string> args;
	};
	std::vector<command> commands_;
	std::size_t recorded_ = 0;  // calls of the recording back end already traced

	void trace_sound_calls();
	void trace_state();
};

} // namespace frame_runner
