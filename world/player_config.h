#pragma once
// The pilot's settings: one record for the current pilot, which every layer of the game reads;
// the pilot files that hold it are the front end's.
#include <cstdint>

#include "world/controls.h"
#include "world/mission.h"
#include "world/player.h"

constexpr int MAX_MESSAGE_LEN = 35;
constexpr int NUM_MESSAGE_MACROS = 4;
constexpr int GUIDEBOT_NAME_LEN = 9;

// The highest level reached in one mission.
struct hli {
	char MissionName[9];   // the mission's short file name; empty for the built-in campaign
	uint8_t HighestLevel;  // 0 in an entry just created
};
static_assert(sizeof(hli) == 10);

// Everything that belongs to the pilot rather than to the installation. Many parts of the game
// read it directly.
struct player_config {
	uint8_t ControlType;  // CONTROL_USING_JOYSTICK, CONTROL_USING_MOUSE
	// Weapon numbers in autoselect order; those after the 255 are never selected automatically.
	uint8_t PrimaryOrder[MAX_PRIMARY_WEAPONS + 1];
	uint8_t SecondaryOrder[MAX_SECONDARY_WEAPONS + 1];
	// Saved bindings: rows keyboard, joystick, mouse; KC_UNBOUND for none.
	uint8_t KeySettings[3][MAX_CONTROLS];
	// The weapon keys: weapon w uses 3(w-1) keyboard, 3(w-1)+1 joystick, 3(w-1)+2 mouse.
	uint8_t KeySettingsQ2K[NUM_Q2K_CONTROLS];
	int32_t DifficultyLevel;  // 0 to 4, the last one chosen
	int32_t AutoLevel;        // the ship levels itself
	int16_t HighestLevelCount;  // entries of HighestLevels in use, at most MAX_MISSIONS
	hli HighestLevels[MAX_MISSIONS];
	int32_t KeyboardSensitivity[5];  // 0 to 16 per axis: heading, pitch, horizontal, zoom, bank
	int32_t JoystickSensitivity[6];  // the same and the throttle
	int32_t JoystickDeadzone[6];
	uint8_t MouseFlightSim;          // 0 the plain mouse, 1 the flight-simulator mouse
	int32_t MouseSensitivity[6];
	int32_t MouseFlightSimDeadzone;
	int32_t MouseFlightSimIndicator;
	int32_t CockpitMode[2];          // the one chosen, and the one in effect
	int32_t CockpitWindowView[2];    // left, right: 0 none, 1 guide-bot, 2 rear, 3 player, 4 marker
	char MessageMacro[NUM_MESSAGE_MACROS][MAX_MESSAGE_LEN];
	int32_t LifetimeKills;
	int32_t LifetimeKilled;
	uint8_t ReticleType;             // 0 "Classic" .. 8 "Angle"; 2 "None"
	int32_t ReticleRGBA[4];
	int32_t ReticleSize;
	int32_t MissileView;
	int32_t HeadlightOnPickup;
	int32_t GuidedMissileMainView;
	char GuidebotName[GUIDEBOT_NAME_LEN + 1];        // as shown in play; a cheat may change it
	char GuidebotNameChosen[GUIDEBOT_NAME_LEN + 1];  // as the pilot named it; the file keeps this
	int32_t HudStyle;                // 0 to 2
	int32_t EscortHotKeys;
	int32_t PersistentDebris;        // debris lives long and bounces, and is not limited in number
	int32_t PrShot;                  // screenshots without the HUD
	uint8_t NoRedundancy;            // no redundant pick-up messages
	uint8_t MultiMessages;           // only player chat in multiplayer
	uint8_t NoRankings;
	uint8_t AutomapFreeFlight;
	uint8_t NoFireAutoselect;
	int32_t AlphaEffects;
	int32_t DynLightColor;
};

// The current pilot's settings; all zero until the first pilot is read or created.
extern player_config PlayerCfg;

