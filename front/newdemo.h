#pragma once
// Demos: for now the state of the demo module and the recording calls that the player resets
// make. Recording and playback come with the demo work.

// What the demo module does.
enum demo_state : int {
	ND_STATE_NORMAL = 0,
	ND_STATE_RECORDING = 1,
	ND_STATE_PLAYBACK = 2,
	ND_STATE_PAUSED = 3,  // recording, paused until the next level starts
};

extern int Newdemo_state;

// Records a change of the laser level, and a change of the selected weapon of a kind
// (0 primary, 1 secondary).
void newdemo_record_laser_level(int old_level, int new_level);
void newdemo_record_player_weapon(int weapon_type, int weapon_num);
