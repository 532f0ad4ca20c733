/*
 * Fades the screen tint towards zero and ends timed player effects, with the sounds and network
 * messages that go with them. The tint lives in the shared PaletteRedAdd, PaletteGreenAdd and
 * PaletteBlueAdd; a frame changes it, records it into a running demo, then shows it. Cloaking and
 * invulnerability are measured against GameTime64, while the fade, the flash and the ambient
 * sounds scale with FrameTime, so both must be current before these functions run. The afterburner
 * part compares this frame's key and charge with those kept from the previous frame.
 */
#include "game/gamepal.h"

#include <algorithm>

#include "audio/digi.h"
#include "combat/powerup.h"
#include "game/endlevel.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "math/fix.h"
#include "util/args.h"
#include "world/demo_hooks.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/segment.h"

int Redsave = 0, Greensave = 0, Bluesave = 0;
fix64 Time_flash_last_played = 0;
fix Last_afterburner_charge = 0;

namespace {

constexpr int SOUND_FLASH = 161;  // also the end of a cloak
constexpr int SOUND_INVULNERABILITY_OFF = 163;
constexpr int SOUND_AFTERBURNER_IGNITE = 247;
constexpr int SOUND_AFTERBURNER_PLAY = 248;
constexpr int SOUND_AMBIENT_LAVA = 222;
constexpr int SOUND_AMBIENT_WATER = 223;
constexpr fix64 POWERUP_TIME = F1_0 * 30;

void show_tint()
{
	gr_palette_step_up(PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd);
}

bool tinted()
{
	return PaletteRedAdd || PaletteGreenAdd || PaletteBlueAdd;
}

void record_tint()
{
	if (Newdemo_state == ND_STATE_RECORDING && tinted())
		newdemo_record_palette_effect(PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd);
}

// Stops at zero instead of crossing it: 5 less 8 gives 0, and -5 moved by 3 gives -2.
int toward_zero(int v, int d)
{
	if (v > 0)
		return std::max(v - d, 0);
	return std::min(v + d, 0);
}

// Whether the afterburner's looping sound was announced to the other players.
uint8_t func_play = 0;

// Clearing func_play along with the message keeps do_afterburner_stuff from sending the stop again
// at death or in the end sequence.
void stop_afterburner_sound(int objnum)
{
	digi_kill_sound_linked_to_object(objnum);
	digi_link_sound_to_object2(SOUND_AFTERBURNER_PLAY, objnum, 0, F1_0, i2f(256));
	if (multiplayer()) {
		multi_send_sound_function(0, 0);
		func_play = 0;
	}
}

} // namespace

void diminish_palette_towards_normal()
{
	int dec_amount;
	// A whole unit per short frame would fade too fast, so one comes off by chance: at 1/32 s
	// FrameTime is 2048 and d_rand() must fall under 16384. Longer frames take whole units, 3 at
	// 3/16 s.
	if (FrameTime < F1_0 / 16)
		dec_amount = d_rand() < FrameTime * 8 ? 1 : 0;
	else
		dec_amount = std::max(FrameTime / (F1_0 / 16), 1);

	if (Flash_effect) {
		bool flipped = false;
		if (Time_flash_last_played) {
			PaletteRedAdd ^= 1;  // the tint flickers while the flash lasts
			flipped = true;
		}
		if (Time_flash_last_played + F1_0 / 8 < GameTime64) {
			digi_play_sample(SOUND_FLASH, Flash_effect / 4);
			Time_flash_last_played = GameTime64;
		}
		Flash_effect = std::max(Flash_effect - FrameTime, 0);
		// A flickered frame returns before the fade, so the tint keeps its strength until
		// Flash_effect runs out.
		if (flipped || d_rand() > 0x1000) {
			record_tint();
			show_tint();
			return;
		}
	}

	PaletteRedAdd = toward_zero(PaletteRedAdd, dec_amount);
	PaletteGreenAdd = toward_zero(PaletteGreenAdd, dec_amount);
	PaletteBlueAdd = toward_zero(PaletteBlueAdd, dec_amount);
	record_tint();
	show_tint();
}

void palette_restore()
{
	PaletteRedAdd = Redsave;
	PaletteGreenAdd = Greensave;
	PaletteBlueAdd = Bluesave;
	show_tint();
	Time_flash_last_played = 0;
}

// There is one saved set, so a second save before palette_restore overwrites the first. The copy
// has to come before the reset.
void full_palette_save()
{
	Redsave = PaletteRedAdd;
	Greensave = PaletteGreenAdd;
	Bluesave = PaletteBlueAdd;
	reset_palette_add();
	gr_palette_load(gr_palette);
}

void do_cloak_stuff()
{
	for (int i = 0; i < N_players && i < MAX_PLAYER_SLOTS; ++i) {
		player &p = Players[i];
		if (!(p.flags & PLAYER_FLAGS_CLOAKED) || p.cloak_start_time + POWERUP_TIME >= GameTime64)
			continue;
		p.flags &= ~PLAYER_FLAGS_CLOAKED;
		// Another player's cloak just loses its flag here; the sound, the messages and the powerup
		// drop belong to the local player.
		if (i != Player_num)
			continue;
		digi_play_sample(SOUND_FLASH, F1_0);
		if (multiplayer()) {
			multi_send_play_sound(SOUND_FLASH, F1_0);
			maybe_drop_net_powerup(POW_CLOAK);
			if (Newdemo_state != ND_STATE_PLAYBACK)
				multi_send_decloak();
		}
	}
}

void do_invulnerable_stuff()
{
	player &p = Players[Player_num];
	if (!(p.flags & PLAYER_FLAGS_INVULNERABLE) || p.invulnerable_start_time + POWERUP_TIME >= GameTime64)
		return;
	p.flags &= ~PLAYER_FLAGS_INVULNERABLE;
	// With FakingInvul set the effect ends without sound, message or powerup. The mark is cleared
	// below, so it covers one ending.
	if (!FakingInvul) {
		digi_play_sample(SOUND_INVULNERABILITY_OFF, F1_0);
		if (multiplayer()) {
			multi_send_play_sound(SOUND_INVULNERABILITY_OFF, F1_0);
			maybe_drop_net_powerup(POW_INVULNERABILITY);
		}
	}
	FakingInvul = 0;
}

void do_afterburner_stuff()
{
	player &p = Players[Player_num];
	if (p.spectator_flags & PLAYER_FLAGS_SPECTATING)
		return;
	const int objnum = p.ship_object;
	if (!(p.flags & PLAYER_FLAGS_AFTERBURNER))
		Afterburner_charge = 0;

	if (Endlevel_sequence || Player_is_dead) {
		digi_kill_sound_linked_to_object(objnum);
		if (multiplayer() && func_play) {
			multi_send_sound_function(0, 0);
			func_play = 0;
		}
	}

	const uint8_t held = Controls.afterburner_held ? 1 : 0;
	// A key change counts only if the previous frame had charge: pressing ignites, releasing
	// stops. If the key stays down while the charge goes from 300 to 0, the branch below stops the
	// sound once, since the next frame finds Last_afterburner_charge at 0.
	if (held != Last_afterburner_state && Last_afterburner_charge) {
		if (Afterburner_charge && held && (p.flags & PLAYER_FLAGS_AFTERBURNER)) {
			const bool low_rate = GameArg.SoundSampleRate == 11025;
			digi_link_sound_to_object3(SOUND_AFTERBURNER_IGNITE, objnum, 1, F1_0, i2f(256),
			                           low_rate ? 16013 : 32027, low_rate ? 24226 : 48452);
			if (multiplayer()) {
				multi_send_sound_function(3, SOUND_AFTERBURNER_IGNITE);
				func_play = 1;
			}
		} else
			stop_afterburner_sound(objnum);
	} else if (Last_afterburner_state && Last_afterburner_charge && !Afterburner_charge)
		stop_afterburner_sound(objnum);

	Last_afterburner_state = held;
	Last_afterburner_charge = Afterburner_charge;
}

void do_ambient_sounds()
{
	const int objnum = Players[Player_num].ship_object;
	if (objnum < 0 || objnum > Highest_object_index)
		return;
	const int segnum = Objects[objnum].segnum;
	if (segnum < 0 || segnum > Highest_segment_index)
		return;
	const int flags = Segment2s[segnum].s2_flags;
	const bool lava = flags & S2F_AMBIENT_LAVA, water = flags & S2F_AMBIENT_WATER;
	int sound;
	if (lava && water)
		sound = (d_rand() & 1) ? SOUND_AMBIENT_LAVA : SOUND_AMBIENT_WATER;
	else if (lava)
		sound = SOUND_AMBIENT_LAVA;
	else if (water)
		sound = SOUND_AMBIENT_WATER;
	else
		return;
	// The chance grows with the frame time, which keeps the sounds about as frequent at any frame
	// rate: at 1/64 s d_rand() must be under 128, at 1/32 s under 256.
	if (d_rand() * 8 < FrameTime)
		digi_play_sample(sound, d_rand() + 0x8000);
}
