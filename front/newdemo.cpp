/*
 * Supplies the functions behind the demo_hooks table, through which other code reports game events
 * and asks for demo control. Event functions write their arguments to the call trace or the
 * console in a fixed text format, while the functions that stop or play a demo put Newdemo_state
 * back to normal. The installer connects each table entry to the function of the same name. Tests
 * can depend on the wording and argument order of the trace lines, so changing a format changes
 * their expected output.
 */
#include "front/newdemo.h"

#include "util/call_trace.h"
#include "util/console.h"
#include "util/hudmsg.h"
#include "world/object.h"

// The demo events; until recording and playback are built each is a stand-in that traces the event for the tests.
namespace demo {

void newdemo_record_door_opening(int segnum, int side)
{
	call_trace("demo: door opening %d %d\n", segnum, side);
}

void newdemo_record_wall_set_tmap_num1(int seg, int side, int cseg, int cside, int tmap)
{
	call_trace("demo: base texture %d %d %d %d %d\n", seg, side, cseg, cside, tmap);
}

void newdemo_record_wall_set_tmap_num2(int seg, int side, int cseg, int cside, int tmap)
{
	call_trace("demo: overlay %d %d %d %d %d\n", seg, side, cseg, cside, tmap);
}

void newdemo_record_wall_hit_process(int segnum, int side, int damage, int playernum)
{
	call_trace("demo: wall hit %d %d %d %d\n", segnum, side, damage, playernum);
}

void newdemo_record_wall_toggle(int segnum, int side)
{
	call_trace("demo: wall toggle %d %d\n", segnum, side);
}

void newdemo_record_cloaking_wall(int front_wall_num, int back_wall_num, uint8_t type, uint8_t state, int8_t cloak_value,
                                  fix l0, fix l1, fix l2, fix l3)
{
	// The shift drops the low eight bits of each light, so a raw value of 0x12345 is traced as
	// 0x123, which prints as 291. The cloak value is signed and keeps its sign when printed.
	call_trace("demo: cloaking wall %d %d type %d state %d cloak %d lights %d %d %d %d\n", front_wall_num,
	           back_wall_num, type, state, cloak_value, l0 >> 8, l1 >> 8, l2 >> 8, l3 >> 8);
}

void newdemo_record_trigger(int segnum, int side, int objnum, int shot)
{
	call_trace("demo: trigger %d %d %d %d\n", segnum, side, objnum, shot);
}

void newdemo_record_secret_exit_blown(int truth)
{
	call_trace("demo: secret exit blown %d\n", truth);
}

void newdemo_record_laser_level(int old_level, int new_level)
{
	call_trace("demo: laser level %d %d\n", old_level, new_level);
}

void newdemo_record_player_weapon(int weapon_type, int weapon_num)
{
	call_trace("demo: player weapon %d %d\n", weapon_type, weapon_num);
}

void newdemo_record_start_frame(fix frame_time)
{
	// The time is traced as the raw fixed-point integer, with no shift like the one used for the
	// cloaking lights.
	call_trace("demo: frame %d\n", frame_time);
}

void newdemo_record_viewer_object(object *obj)
{
	// Traces the object's number and not its pointer, as an address could differ from run to run
	// and make traces impossible to compare.
	call_trace("demo: viewer %d\n", objnum_of(obj));
}

void newdemo_record_render_object(object *obj)
{
	call_trace("demo: render object %d\n", objnum_of(obj));
}

void newdemo_record_sound(int soundno)
{
	call_trace("demo: sound %d\n", soundno);
}

void newdemo_record_sound_3d_once(int soundno, int angle, int volume)
{
	call_trace("demo: sound 3d once %d %d %d\n", soundno, angle, volume);
}

void newdemo_record_link_sound_to_object3(int soundno, short objnum, fix max_volume, fix max_distance, int loop_start,
                                          int loop_end)
{
	// The object is named by its signature, not its slot number. The range test comes first so
	// that Objects is not indexed out of bounds; a slot outside 0 to MAX_OBJECTS - 1 is traced as
	// -1.
	const int signature = objnum >= 0 && objnum < MAX_OBJECTS ? Objects[objnum].signature : -1;
	call_trace("demo: link sound %d to object %d %d %d %d %d\n", soundno, signature, max_volume, max_distance,
	           loop_start, loop_end);
}

void newdemo_record_kill_sound_linked_to_object(int objnum)
{
	// Uses the same lookup as the link event, so a link line and its kill line carry the same
	// number and can be paired in a trace.
	const int signature = objnum >= 0 && objnum < MAX_OBJECTS ? Objects[objnum].signature : -1;
	call_trace("demo: kill sound linked to object %d\n", signature);
}

// stand-in until demos are built
void newdemo_record_hud_message(const char *message)
{
	call_trace("newdemo_record_hud_message %s\n", message);
}

// Stand-ins until demo recording and playback are built.
void newdemo_record_control_center_destroyed() {}
void newdemo_set_new_level(int) {}
void newdemo_playback_one_frame()
{
	// Nothing to play: the playback ends.
	Newdemo_state = ND_STATE_NORMAL;
}
void newdemo_stop_recording()
{
	// Only the state changes here; there is no file or buffer to close.
	Newdemo_state = ND_STATE_NORMAL;
}
void newdemo_stop_playback()
{
	Newdemo_state = ND_STATE_NORMAL;
}

// stand-in until demo recording is built.
void newdemo_record_effect_blowup(int segnum, int side, const vms_vector &)
{
	// The position argument is left out of the trace, so two blowups on the same side give
	// identical lines.
	call_trace("newdemo_record_effect_blowup %d %d\n", segnum, side);
}

// Stand-in until demos record guided missiles.
void newdemo_record_guided_end()
{
	call_trace("newdemo_record_guided_end\n");
}

void newdemo_record_palette_effect(short r, short g, short b)
{
	call_trace("newdemo_record_palette_effect %d %d %d\n", r, g, b);
}

// stand-in until demos record morphs.
void newdemo_record_morph_frame(const object *obj)
{
	call_trace("newdemo_record_morph_frame %d\n", objnum_of(obj));
}

// Stand-ins until demo recording and playback are built.
int newdemo_get_percent_done()
{
	return 0;
}
void newdemo_record_player_score(int points)
{
	// Score, flags, energy, shields and afterburner go through con_printf at CON_DEBUG and not
	// through call_trace, unlike the events above.
	con_printf(CON_DEBUG, "demo: player score %d\n", points);
}

void newdemo_record_player_flags(uint32_t flags)
{
	// Printed as unsigned, so flags with the top bit set do not show as a negative number.
	con_printf(CON_DEBUG, "demo: player flags %u\n", flags);
}

void newdemo_record_player_energy(int energy)
{
	con_printf(CON_DEBUG, "demo: player energy %d\n", energy);
}

void newdemo_record_player_shields(int shields)
{
	con_printf(CON_DEBUG, "demo: player shields %d\n", shields);
}

void newdemo_record_player_afterburner(fix charge)
{
	con_printf(CON_DEBUG, "demo: player afterburner %d\n", charge);
}

void newdemo_record_restore_rearview()
{
	call_trace("newdemo_record_restore_rearview\n");
}

// Refused until demo recording and playback are built.
void newdemo_start_recording()
{
	// Tells the player and leaves Newdemo_state as it was, so code that tests the state does not
	// take recording as started.
	HUD_init_message(HUD_MSG_GENERAL, "Demo recording is not available.");
}
void newdemo_goto_beginning()
{
	con_printf(CON_NORMAL, "newdemo_goto_beginning: no demo can be played back.\n");
}
void newdemo_goto_end(int)
{
	con_printf(CON_NORMAL, "newdemo_goto_end: no demo can be played back.\n");
}

}  // namespace demo

void newdemo_install_hooks()
{
// DEMO_HOOKS applies this macro to each of its rows, turning a row into one assignment. The other
// macro parameters are unused here, but must be present to match the row's shape. A hook added to
// the list needs a function of that name in namespace demo, or the build stops.
#define DEMO_HOOK_INSTALL(result, name, params, args, otherwise) demo_hooks.name = demo::name;
	DEMO_HOOKS(DEMO_HOOK_INSTALL)
#undef DEMO_HOOK_INSTALL
}
