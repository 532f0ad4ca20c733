#pragma once
// What combat asks of the view: the laser box drawn afresh when the laser level or the quad
// lasers change. The view fills view_hooks at start-up (gauges_install_hooks); an entry it has not
// filled does nothing, so combat runs headless.

struct view_hooks_t {
	void (*update_laser_weapon_info)();
};
extern view_hooks_t view_hooks;

namespace to_view {
inline void update_laser_weapon_info()
{
	if (view_hooks.update_laser_weapon_info)
		view_hooks.update_laser_weapon_info();
}
} // namespace to_view
