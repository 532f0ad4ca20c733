// The pilot's bindings and control settings from outside (a pilot file), then a stream of input
// events through the control reader. Layout: 180 binding bytes, 30 weapon-key bytes, the control
// type, the mouse kind, a flag byte (bit 0 turbo), 24 signed 32-bit sensitivities and dead zones,
// the frame time (32 bits), then events of 7 bytes: type (bit 7: in the automap) and six bytes of
// payload. After every event the record must keep its limits.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "front/playsave.h"
#include "game/cheats.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "view/game_frame.h"
#include "platform/event.h"

namespace {

constexpr std::size_t HEADER = 180 + 30 + 3 + 24 * 4 + 4;
constexpr std::size_t EVENT_SIZE = 7;

int32_t read32(const uint8_t *p)
{
	uint32_t v;
	std::memcpy(&v, p, 4);
	return static_cast<int32_t>(v);
}
int16_t read16(const uint8_t *p)
{
	uint16_t v;
	std::memcpy(&v, p, 2);
	return static_cast<int16_t>(v);
}

void check(bool ok)
{
	if (!ok)
		std::abort();
}

template <std::size_t N> void check_inverts(const std::array<kc_item, N> &table, const uint8_t *saved)
{
	for (std::size_t i = 0; i < N; ++i)
		if (table[i].type == BT_INVERT)
			check(table[i].value <= 1 && saved[i] == table[i].value);
}

void check_record(fix frame)
{
	const fix half = frame / 2;
	check(Controls.pitch_amount >= -half && Controls.pitch_amount <= half);
	for (fix a : {Controls.zoom_amount, Controls.heading_amount, Controls.horizontal_amount, Controls.bank_amount,
	              Controls.vertical_amount})
		check(a >= -frame && a <= frame);
	check(Cruise_speed >= 0 && Cruise_speed <= 100 * F1_0);
	check(Controls.select_weapon_key <= 10);
	check(Controls.cruise_off_presses == 0);
	if (PlayerCfg.MouseFlightSim)
		for (int32_t r : Controls.mouse_axis_raw)
			check(r >= -512 && r <= 512);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < HEADER)
		return 0;
	new_player_config();
	Controls = {};
	reset_cruise();
	const uint8_t *p = data;
	std::memcpy(PlayerCfg.KeySettings, p, 180);
	p += 180;
	std::memcpy(PlayerCfg.KeySettingsQ2K, p, 30);
	p += 30;
	PlayerCfg.ControlType = *p++;
	PlayerCfg.MouseFlightSim = *p++ & 1;
	cheats.turbo = *p++ & 1;
	for (int32_t *v : {PlayerCfg.KeyboardSensitivity, PlayerCfg.JoystickSensitivity, PlayerCfg.JoystickDeadzone,
	                   PlayerCfg.MouseSensitivity}) {
		const int n = v == PlayerCfg.KeyboardSensitivity ? 5 : 6;
		for (int i = 0; i < n; ++i, p += 4)
			v[i] = read32(p);
	}
	PlayerCfg.MouseFlightSimDeadzone = read32(p);
	p += 4;
	// Frame times as the frame measurement gives them: positive.
	FrameTime = read32(p) & 0x7fffffff;
	if (!FrameTime)
		FrameTime = 1;
	p += 4;
	kc_set_controls();
	check_inverts(kc_joystick, PlayerCfg.KeySettings[1]);
	check_inverts(kc_mouse, PlayerCfg.KeySettings[2]);

	for (; p + EVENT_SIZE <= data + size; p += EVENT_SIZE) {
		event_record ev{};
		ev.type = static_cast<event_type>((p[0] & 0x7f) % (EVENT_NEWMENU_SELECTED + 1));
		const int in_automap = p[0] >> 7;
		switch (ev.type) {
		case EVENT_JOYSTICK_MOVED:
			ev.joy.axis = read16(p + 1);
			ev.joy.value = read16(p + 3);
			break;
		case EVENT_MOUSE_MOVED:
			ev.mouse.dx = read16(p + 1);
			ev.mouse.dy = read16(p + 3);
			ev.mouse.dz = read16(p + 5);
			break;
		default:
			ev.keycode = read32(p + 1);
			break;
		}
		kconfig_read_controls(ev, in_automap);
		check_record(FrameTime);
	}
	return 0;
}
