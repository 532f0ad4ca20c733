#pragma once
// Command-line options: the process arguments plus the tokens of the argument file "q2k.ini",
// parsed once at start-up into GameArg. One table (args.cpp) describes every option: it drives
// both the parser and print_commandline_help, so the two cannot drift apart.
// Calls the file layer, which reads the argument file, and is read by it: the search path
// follows the options. Both log.

constexpr int MAX_ARGS = 1000;

// The argument strings (owned copies); entry 0 is the program's own name.
extern char *Args[MAX_ARGS];
// How many entries of Args are in use.
extern int Num_args;

// The game tracker host offered when "-tracker_hostaddr" is not given.
#define TRACKER_DEFAULT_HOST "localhost"

struct game_args {
	int SysShowHelp;
	int SysNiceFps;
	int SysMaxFps;
	const char *SysDataDir;
	int SysNoDataDir;
	int SysPlayersDir;
	int SysLowMemory;
	const char *SysPilotName;
	int SysWindowed;
	int SysNoBorders;
	int SysAutoDemo;
	int SysNoMovies;
	int CtrlNoMouse;
	int CtrlNoJoystick;
	int CtrlNoStickyKeys;
	int SoundDisabled;
	int MusicDisabled;
	int SoundSampleRate;
	int SoundNoMixer;
	int GfxHiresGraphics;
	int GfxHiresFonts;
	int GfxHiresMovies;
	int GfxFixedFont;
	const char *NetJoinHost;
	int NetJoinPort;
	int NetOwnPort;
	const char *NetTrackerHost;
	int NetTrackerPort;
	int SpareInt[3]; // never set; the bitmap pager reads the third
	int DbgVerbosity;
	int DbgSafeLog;
	int DbgNoRun;
	int DbgRenderStats;
	const char *DbgTextFile;
	const char *DbgTexMapper;
	int DbgShowMemInfo;
	int DbgDoubleBuffer;
	int DbgRleBitmaps;
	int DbgBitsPerPixel;
	int DbgNewTexMerge;
	int DbgGlIntensity4Ok;
	int DbgGlLuminance4Alpha4Ok;
	int DbgGlRGBA2Ok;
	int DbgGlReadPixelsOk;
	int DbgGlGetTexLevelParamOk;
};

// The options of this run; written once by InitArgs.
extern game_args GameArg;

void InitArgs(int argc, char **argv);
int FindArg(const char *option);
int get_int_arg(const char *option, int default_value);
const char *get_str_arg(const char *option, const char *default_value);
int FindResArg(const char *prefix, int *width, int *height);
void args_exit();
void print_commandline_help();
