#pragma once
// What combat asks of the layers above it: the game flow once the reactor's blast has killed
// the player, the side-scrolling view's sweep of the skarned omega cannon, and the gauges' laser
// box. The game (game_install_hooks) and the view (gauges_install_hooks) fill it at start-up; an
// entry not filled does nothing, so combat runs headless.

struct combat_hooks_t {
	// The end of the player's death: a new ship, the game's end, or the next level once the
	// reactor is destroyed.
	void (*DoPlayerDead)();
	// Every robot in the side-scrolling view within the skarned omega cannon's reach dies and
	// scores.
	void (*kill_onscreen_robots)();
	// The laser level or the quad lasers changed: the laser box is drawn afresh.
	void (*update_laser_weapon_info)();
};
extern combat_hooks_t combat_hooks;

// Calls the entry when it is filled.
inline void combat_hook(void (*entry)())
{
	if (entry)
		entry();
}
