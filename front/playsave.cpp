#include "front/playsave.h"

#include <algorithm>
#include <cstring>
#include <iterator>

player_config PlayerCfg = {};

static const char *const default_macros[NUM_MESSAGE_MACROS] = {
	"Why can't we all just get along?",
	"Hey, I got a present for ya",
	"I got a hankerin' for a spankerin'",
	"This one's headed for Uranus",
};
static const char DEFAULT_GUIDEBOT_NAME[] = "GUIDE-BOT";

// Clears the whole field, so that nothing of an earlier text stays after the terminator.
template <std::size_t N> static void set_text(char (&field)[N], const char *text)
{
	std::memset(field, 0, N);
	std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

template <class T, std::size_t N> static void fill(T (&field)[N], T value)
{
	std::fill(std::begin(field), std::end(field), value);
}

int new_player_config()
{
	InitWeaponOrdering();

	PlayerCfg.ControlType = 0;
	std::memcpy(PlayerCfg.KeySettings, DefaultKeySettings, sizeof PlayerCfg.KeySettings);
	std::memcpy(PlayerCfg.KeySettingsQ2K, DefaultKeySettingsQ2K, sizeof PlayerCfg.KeySettingsQ2K);
	kc_set_controls();

	PlayerCfg.DifficultyLevel = 1;
	PlayerCfg.AutoLevel = 1;
	std::memset(PlayerCfg.HighestLevels, 0, sizeof PlayerCfg.HighestLevels);
	PlayerCfg.HighestLevels[0].HighestLevel = 1;
	PlayerCfg.HighestLevelCount = 1;
	fill(PlayerCfg.KeyboardSensitivity, 16);
	fill(PlayerCfg.JoystickSensitivity, 8);
	fill(PlayerCfg.JoystickDeadzone, 0);
	PlayerCfg.MouseFlightSim = 0;
	fill(PlayerCfg.MouseSensitivity, 8);
	PlayerCfg.MouseFlightSimDeadzone = 0;
	PlayerCfg.MouseFlightSimIndicator = 1;
	fill(PlayerCfg.CockpitMode, 0);
	fill(PlayerCfg.CockpitWindowView, 0);
	for (int i = 0; i < NUM_MESSAGE_MACROS; ++i)
		set_text(PlayerCfg.MessageMacro[i], default_macros[i]);
	PlayerCfg.LifetimeKills = 0;
	PlayerCfg.LifetimeKilled = 0;
	PlayerCfg.ReticleType = 0;
	PlayerCfg.ReticleRGBA[0] = 0;
	PlayerCfg.ReticleRGBA[1] = 32;
	PlayerCfg.ReticleRGBA[2] = 0;
	PlayerCfg.ReticleRGBA[3] = 0;
	PlayerCfg.ReticleSize = 0;
	PlayerCfg.MissileView = 1;
	PlayerCfg.HeadlightOnPickup = 1;
	PlayerCfg.GuidedMissileMainView = 0;
	set_text(PlayerCfg.GuidebotName, DEFAULT_GUIDEBOT_NAME);
	set_text(PlayerCfg.GuidebotNameChosen, DEFAULT_GUIDEBOT_NAME);
	PlayerCfg.HudStyle = 0;
	PlayerCfg.EscortHotKeys = 1;
	PlayerCfg.PersistentDebris = 0;
	PlayerCfg.PrShot = 0;
	PlayerCfg.NoRedundancy = 0;
	PlayerCfg.MultiMessages = 0;
	PlayerCfg.NoRankings = 0;
	PlayerCfg.AutomapFreeFlight = 0;
	PlayerCfg.NoFireAutoselect = 0;
	PlayerCfg.AlphaEffects = 0;
	PlayerCfg.DynLightColor = 0;
	return 1;
}

// Pilot files are read and written with the pilot work; until then no pilot loads.
int read_player_file()
{
	return -1;
}
int write_player_file()
{
	return -1;
}

// Least form until the pilot's level record is built.
void set_highest_level(int) {}
