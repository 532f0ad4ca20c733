#include "front/newdemo.h"

int Newdemo_state = ND_STATE_NORMAL;

// Nothing records yet: the state never becomes ND_STATE_RECORDING.
void newdemo_record_laser_level(int, int) {}
void newdemo_record_player_weapon(int, int) {}
