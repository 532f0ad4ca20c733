#include "platform/joy.h"

// Joystick events reach windows once joysticks are built; for now they are dropped.
void joy_init() {}
void joy_close() {}
void joy_flush() {}
int joy_axis_handler(const SDL_JoyAxisEvent *)
{
	return 0;
}
void joy_hat_handler(const SDL_JoyHatEvent *) {}
void joy_button_handler(const SDL_JoyButtonEvent *) {}
