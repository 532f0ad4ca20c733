#pragma once
// The installation's settings, kept in "quelvor.cfg" in the write directory: read once at
// start-up, written at shut-down and whenever a pilot is chosen. The record sits this low so that
// the platform and graphics layers can read it; the few values it takes from higher layers (the
// palette's gamma, the current pilot's callsign) come through config_hooks.
#include <cstdint>

struct game_config {
	uint8_t DigiVolume;
	uint8_t MusicVolume;
	int ReverseStereo;
	int OrigTrackOrder;
	int MusicType;
	int CMLevelMusicPlayOrder;
	int CMLevelMusicTrack[2];
	char CMLevelMusicPath[260];
	char CMMiscMusic[5][260];
	int GammaLevel;
	char LastPlayer[9];
	char LastMission[26];
	int ResolutionX;
	int ResolutionY;
	int AspectX;
	int AspectY;
	int WindowMode;
	int TexFilt;
	int MovieTexFilt;
	int MovieSubtitles;
	int VSync;
	int Multisample;
	int FPSIndicator;
	int GrabInput;
};

// The settings in force.
extern game_config GameCfg;

// The screen resolution chosen by the player: width << 16 | height. 640 by 480 until the
// configuration or a menu changes it; the video-mode code rewrites it when a mode is refused.
extern uint32_t Game_screen_mode;

#define SM(w, h) ((static_cast<uint32_t>(w) << 16) | static_cast<uint32_t>(h))
#define SM_W(m) ((m) >> 16)
#define SM_H(m) ((m) & 0xFFFF)

// What the configuration needs from higher layers; each may be null.
struct config_hooks_t {
	void (*set_gamma)(int level);       // apply a gamma level read from the file
	int (*get_gamma)();                  // the gamma level in force, written back to the file
	const char *(*current_callsign)();  // the current pilot, written as "LastPlayer"
};
extern config_hooks_t config_hooks;

// One key of "quelvor.cfg". The table of them (config.cpp) drives the defaults, the reader and
// the writer; the file holds the keys in the table's order.
enum class cfg_kind {
	volume,   // uint8_t 0..limit; anything else read becomes limit
	integer,  // int
	text,     // char[limit + 1]; a read value is cut at limit characters and at its first "\n"
};

// Keys whose value also lives outside the record.
enum class cfg_link {
	none,
	gamma,        // applied through config_hooks.set_gamma when read, refreshed when written
	callsign,     // written from config_hooks.current_callsign
	resolution_x, // written from Game_screen_mode
	resolution_y,
};

struct config_key {
	const char *name;
	cfg_kind kind;
	int default_value;  // numbers; texts start empty
	int limit;          // see cfg_kind
	cfg_link link;
	void *(*field)(game_config &cfg);
};

constexpr int CONFIG_KEY_COUNT = 29;
extern const config_key config_keys[CONFIG_KEY_COUNT];

// Defaults, then the file if it can be opened (1 when it cannot), then the screen mode.
int ReadConfigFile();
// 1 when the file cannot be created, else 0.
int WriteConfigFile();
