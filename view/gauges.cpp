#include "view/gauges.h"

#include "combat/view_hooks.h"
#include "util/call_trace.h"
#include "view/hud.h"

int Color_0_31_0 = -1;
int old_weapon[2] = {-1, -1};
int old_laser_level = 0;
int weapon_box_user[2] = {0, 0};

void init_gauges()
{
	old_weapon[0] = old_weapon[1] = -1;
	old_laser_level = 0;
	weapon_box_user[0] = weapon_box_user[1] = 0;
}

// Stand-in until the gauges are built.
void close_gauges() {}

// stand-in until the weapon gauges are built.
void update_laser_weapon_info()
{
	call_trace("update_laser_weapon_info\n");
}

void gauges_install_hooks()
{
	view_hooks.update_laser_weapon_info = update_laser_weapon_info;
}

// Stand-ins until the gauges, the full-screen HUD, the cockpit windows and the network sheet
// are built.
int Coop_view_player[2] = {-1, -1};
void render_gauges() {}
void draw_hud()
{
	HUD_render_message_frame();
}
void do_cockpit_window_view(int win, object *, int, int user, const char *)
{
	if (win == 0 || win == 1)
		weapon_box_user[win] = user;
}
void show_netplayerinfo() {}
void play_homing_warning() {}
