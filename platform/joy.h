#pragma once
// Joysticks: axes, buttons and hats numbered into flat ranges.
#include <SDL.h>

void joy_init();
void joy_close();
void joy_flush();
// Returns 1 when the axis moved by a whole 8-bit step and an event was sent.
int joy_axis_handler(const SDL_JoyAxisEvent *event);
void joy_hat_handler(const SDL_JoyHatEvent *event);
void joy_button_handler(const SDL_JoyButtonEvent *event);
