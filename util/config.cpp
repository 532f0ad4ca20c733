#include "util/config.h"

#include <cstring>

game_config GameCfg;
uint32_t Game_screen_mode = SM(640, 480);
config_hooks_t config_hooks;

static void config_set_defaults()
{
	GameCfg = game_config{};
	GameCfg.DigiVolume = 8;
	GameCfg.MusicVolume = 8;
	GameCfg.MusicType = 1;
	GameCfg.CMLevelMusicTrack[0] = -1;
	GameCfg.CMLevelMusicTrack[1] = -1;
	GameCfg.ResolutionX = 640;
	GameCfg.ResolutionY = 480;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.GrabInput = 1;
}

// For now only the defaults; reading and writing the file come with the configuration work.
int ReadConfigFile()
{
	config_set_defaults();
	return 1;
}

int WriteConfigFile()
{
	return 1;
}
