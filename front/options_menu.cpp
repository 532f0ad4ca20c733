/*
 * Builds the options menu and its submenus, and carries their settings to and from PlayerCfg and
 * GameCfg. The top menu lives on the heap and dispatches from its event handler; the submenus keep
 * their items on the stack and run until closed. Controls changes are stored as they happen, while
 * the other submenus copy their items back after closing. The pilot file is written when the top
 * menu's window closes. Item positions are plain array indices, so a layout change must be made
 * wherever the rows are filled, handled and read back.
 */
#include "front/options_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat/weapon.h"
#include "data/text.h"
#include "front/playsave.h"
#include "game/game.h"
#include "game/kconfig_menu.h"
#include "game/screen.h"
#include "graphics/gr.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "platform/window.h"
#include "ui/help.h"
#include "ui/menu_background.h"
#include "ui/messagebox.h"
#include "ui/newmenu.h"
#include "util/config.h"
#include "util/console.h"
#include "world/controls.h"
#include "world/player_config.h"

namespace {

// A null table entry becomes an empty string, so callers can pass the result straight on as text.
// The index itself is not checked.
const char *game_text(int n)
{
	return Text_string[n] ? Text_string[n] : "";
}

// Menu item texts are char * in the toolkit; these are never edited.
char *label(const char *s)
{
	return const_cast<char *>(s);
}

void set_text(newmenu_item &it, const char *text)
{
	it.type = NM_TYPE_TEXT;
	it.text = label(text);
}

void set_menu(newmenu_item &it, const char *text)
{
	it.type = NM_TYPE_MENU;
	it.text = label(text);
}

void set_check(newmenu_item &it, const char *text, int value)
{
	it.type = NM_TYPE_CHECK;
	it.text = label(text);
	// Any non-zero value becomes 1, which lets callers pass a masked bit such as ControlType &
	// CONTROL_USING_MOUSE directly.
	it.value = value ? 1 : 0;
}

void set_radio(newmenu_item &it, const char *text, int value, int group)
{
	it.type = NM_TYPE_RADIO;
	it.text = label(text);
	it.value = value ? 1 : 0;
	it.group = group;
}

void set_slider(newmenu_item &it, const char *text, int value, int min, int max)
{
	it.type = NM_TYPE_SLIDER;
	it.text = label(text);
	it.min = min;
	it.max = max;
	// Clamped before display: a stored 20 on a 0 to 16 slider shows 16, and that is what a submenu
	// reads back even if the player leaves it alone.
	it.value = value < min ? min : value > max ? max : value;
}

// The number of the last radio that is on among count radios from first; fallback when none is.
int last_radio_on(const newmenu_item *items, int first, int count, int fallback)
{
	// With radios 0 and 2 both on, the result is 2. The result counts from first, so it can be
	// stored as a setting without subtracting the row.
	int r = fallback;
	for (int i = 0; i < count; ++i)
		if (items[first + i].value)
			r = i;
	return r;
}

// These are row indices; the skipped numbers 1, 3 and 6 are blank spacer rows.
enum options_item { OPT_SOUND, OPT_CONTROLS = 2, OPT_RES = 4, OPT_GRAPHICS, OPT_PRIMARY = 7, OPT_SECONDARY, OPT_MISC };
constexpr int OPTIONS_ITEMS = 10;

int options_menuset(newmenu *menu, const event_record *event, void *)
{
	switch (event->type) {
	case EVENT_NEWMENU_SELECTED:
		switch (newmenu_get_citem(menu)) {
		case OPT_CONTROLS: input_config(); break;
		case OPT_RES: change_res(); break;
		case OPT_GRAPHICS: graphics_config(); break;
		case OPT_PRIMARY: ReorderPrimary(); break;
		case OPT_SECONDARY: ReorderSecondary(); break;
		case OPT_MISC: do_misc_menu(); break;
		default: break;
		}
		return 1;
	case EVENT_WINDOW_CLOSE:
		// The items came from calloc in do_options_menu and belong to the window once it is open,
		// so this is their one release after a successful start.
		std::free(newmenu_get_items(menu));
		// The submenus in this code only change the configuration in memory; this call saves it
		// after they are done.
		write_player_file();
		return 0;
	default:
		return 0;
	}
}

// Gaps in the numbering are text rows: row 8 holds the mouse control heading, the others are
// blank.
enum controls_item {
	IC_JOY, IC_MOUSE, IC_CONFKEY = 3, IC_CONFJOY, IC_CONFMOUSE, IC_CONFWEAP, IC_MOUSE_NORMAL = 9,
	IC_MOUSE_FLIGHTSIM, IC_SENSITIVITY = 12, IC_GRABINPUT = 14, IC_FSINDI, IC_HELP0 = 17, IC_HELP1, IC_HELP2,
	CONTROLS_ITEMS
};

// Stores each change at once, which is why input_config has nothing to copy back when its menu
// closes.
int input_config_menuset(newmenu *menu, const event_record *event, void *)
{
	newmenu_item *items = newmenu_get_items(menu);
	const int citem = newmenu_get_citem(menu);
	switch (event->type) {
	case EVENT_NEWMENU_CHANGED:
		switch (citem) {
		case IC_JOY:
		case IC_MOUSE: {
			// Only the device's own bit is set or cleared, so joystick and mouse can be enabled
			// together and other bits of ControlType survive.
			const uint8_t bit = citem == IC_JOY ? CONTROL_USING_JOYSTICK : CONTROL_USING_MOUSE;
			if (items[citem].value)
				PlayerCfg.ControlType |= bit;
			else
				PlayerCfg.ControlType &= static_cast<uint8_t>(~bit);
			break;
		}
		case IC_MOUSE_NORMAL: PlayerCfg.MouseFlightSim = 0; break;
		case IC_MOUSE_FLIGHTSIM: PlayerCfg.MouseFlightSim = 1; break;
		case IC_GRABINPUT: GameCfg.GrabInput = items[citem].value; break;
		case IC_FSINDI: PlayerCfg.MouseFlightSimIndicator = items[citem].value; break;
		default: break;
		}
		return 0;
	case EVENT_NEWMENU_SELECTED:
		switch (citem) {
		case IC_CONFKEY: kconfig(KC_TABLE_KEYBOARD, "KEYBOARD"); break;
		case IC_CONFJOY: kconfig(KC_TABLE_JOYSTICK, "JOYSTICK"); break;
		case IC_CONFMOUSE: kconfig(KC_TABLE_MOUSE, "MOUSE"); break;
		case IC_CONFWEAP: kconfig(KC_TABLE_WEAPON_KEYS, "WEAPON KEYS"); break;
		case IC_SENSITIVITY: input_config_sensitivity(); break;
		case IC_HELP0: show_help(); break;
		case IC_HELP1: show_netgame_help(); break;
		case IC_HELP2: show_newdemo_help(); break;
		default: break;
		}
		return 1;
	default:
		return 0;
	}
}

// GR_TEXFILT is the first of four filter radios in rows 1 to 4, so the filter number is the row
// minus 1.
enum graphics_item {
	GR_TEXFILT = 1, GR_MOVIETEXFILT = 5, GR_BRIGHTNESS = 7, GR_RETICLEMENU, GR_ALPHAFX, GR_DYNLIGHTCOLOR,
	GR_MULTISAMPLE, GR_FPSINDI, GRAPHICS_ITEMS
};

int graphics_config_menuset(newmenu *menu, const event_record *event, void *)
{
	newmenu_item *items = newmenu_get_items(menu);
	const int citem = newmenu_get_citem(menu);
	switch (event->type) {
	case EVENT_NEWMENU_CHANGED:
		// Filter 3 is anisotropic. When the maximum is 1.0 or less the choice moves to filter 2,
		// trilinear; both values are set by hand so that one radio stays on.
		if (citem == GR_TEXFILT + 3 && items[citem].value && ogl_maxanisotropy <= 1.0f) {
			nm_messagebox(game_text(199), 1, game_text(34), "Anisotropic Filtering not\nsupported by your hardware/driver.");
			items[GR_TEXFILT + 3].value = 0;
			items[GR_TEXFILT + 2].value = 1;
		}
		// Brightness takes effect while the slider moves; graphics_config stores the final value
		// after the menu closes.
		if (citem == GR_BRIGHTNESS)
			gr_palette_set_gamma(items[citem].value);
		return 0;
	case EVENT_NEWMENU_SELECTED:
		if (citem == GR_RETICLEMENU)
			reticle_config();
		return 1;
	default:
		return 0;
	}
}

} // namespace

void do_options_menu()
{
	// On the heap because the menu outlives this function. Zeroed memory also gives defined values
	// to the fields that the set_ helpers leave alone.
	auto *items = static_cast<newmenu_item *>(std::calloc(OPTIONS_ITEMS, sizeof(newmenu_item)));
	if (!items)
		return;
	// Starting with blank text in each row turns the unused indices into spacers.
	for (int i = 0; i < OPTIONS_ITEMS; ++i)
		set_text(items[i], "");
	set_menu(items[OPT_SOUND], "Sound effects & music...");
	set_menu(items[OPT_CONTROLS], game_text(373));
	set_menu(items[OPT_RES], "Screen resolution...");
	set_menu(items[OPT_GRAPHICS], "Graphics Options...");
	set_menu(items[OPT_PRIMARY], "Primary autoselect ordering...");
	set_menu(items[OPT_SECONDARY], "Secondary autoselect ordering...");
	set_menu(items[OPT_MISC], "Misc Options...");
	// Without a window the close event never comes, so the items are freed here; after a success
	// they must not be touched.
	if (!newmenu_do3(nullptr, game_text(228), OPTIONS_ITEMS, items, options_menuset, nullptr, 0, nullptr))
		std::free(items);
}

void input_config()
{
	newmenu_item m[CONTROLS_ITEMS] = {};
	for (auto &it : m)
		set_text(it, "");
	set_check(m[IC_JOY], "USE JOYSTICK", PlayerCfg.ControlType & CONTROL_USING_JOYSTICK);
	set_check(m[IC_MOUSE], "USE MOUSE", PlayerCfg.ControlType & CONTROL_USING_MOUSE);
	set_menu(m[IC_CONFKEY], "CUSTOMIZE KEYBOARD");
	set_menu(m[IC_CONFJOY], "CUSTOMIZE JOYSTICK");
	set_menu(m[IC_CONFMOUSE], "CUSTOMIZE MOUSE");
	set_menu(m[IC_CONFWEAP], "CUSTOMIZE WEAPON KEYS");
	set_text(m[8], "MOUSE CONTROL TYPE:");
	set_radio(m[IC_MOUSE_NORMAL], "normal", PlayerCfg.MouseFlightSim == 0, 0);
	set_radio(m[IC_MOUSE_FLIGHTSIM], "FlightSim", PlayerCfg.MouseFlightSim == 1, 0);
	set_menu(m[IC_SENSITIVITY], "SENSITIVITY & DEADZONE");
	set_check(m[IC_GRABINPUT], "Keep Keyboard/Mouse focus", GameCfg.GrabInput);
	set_check(m[IC_FSINDI], "Mouse FlightSim Indicator", PlayerCfg.MouseFlightSimIndicator);
	set_menu(m[IC_HELP0], "GAME SYSTEM KEYS");
	set_menu(m[IC_HELP1], "NETGAME SYSTEM KEYS");
	set_menu(m[IC_HELP2], "DEMO SYSTEM KEYS");
	newmenu_do1(nullptr, game_text(172), CONTROLS_ITEMS, m, input_config_menuset, nullptr, 3);
}

// Rows are a heading followed by its sliders: headings at 0, 7, 15 and 23, with blanks at 6, 14,
// 22 and 30. The last heading and slider, at 31 and 32, are handled apart because their setting is
// a single value.
void input_config_sensitivity()
{
	constexpr int N = 33;
	newmenu_item m[N] = {};
	static const int names[6] = {420, 419, 421, 422, 423, 424};
	struct group {
		int title_item;
		const char *title;
		// Points at the setting's array in PlayerCfg, which must have at least count entries.
		int32_t *field;
		int count;
	};
	const group groups[4] = {
	    {0, "Keyboard Sensitivity:", PlayerCfg.KeyboardSensitivity, 5},
	    {7, "Joystick Sensitivity:", PlayerCfg.JoystickSensitivity, 6},
	    {15, "Joystick Deadzone:", PlayerCfg.JoystickDeadzone, 6},
	    {23, "Mouse Sensitivity:", PlayerCfg.MouseSensitivity, 6},
	};
	for (auto &it : m)
		set_text(it, "");
	for (const group &g : groups) {
		set_text(m[g.title_item], g.title);
		for (int i = 0; i < g.count; ++i)
			set_slider(m[g.title_item + 1 + i], game_text(names[i]), g.field[i], 0, 16);
	}
	set_text(m[31], "Mouse FlightSim Deadzone:");
	set_slider(m[32], "X/Y", PlayerCfg.MouseFlightSimDeadzone, 0, 16);
	newmenu_do1(nullptr, "SENSITIVITY & DEADZONE", N, m, nullptr, nullptr, 1);
	// Uses the same row arithmetic as the fill loop: joystick deadzone entry 2 is row 15 + 1 + 2 =
	// 18.
	for (const group &g : groups)
		for (int i = 0; i < g.count; ++i)
			g.field[i] = m[g.title_item + 1 + i].value;
	PlayerCfg.MouseFlightSimDeadzone = m[32].value;
}

void reticle_config()
{
	constexpr int N = 18;
	static const char *const types[9] = {"Classic", "Classic Reboot", "None", "X", "Dot", "Circle", "Cross V1", "Cross V2", "Angle"};
	static const char *const colours[4] = {"Red", "Green", "Blue", "Alpha"};
	newmenu_item m[N] = {};
	for (auto &it : m)
		set_text(it, "");
	set_text(m[0], "Reticle Type:");
	for (int i = 0; i < 9; ++i)
		set_radio(m[1 + i], types[i], PlayerCfg.ReticleType == i, 0);
	set_text(m[11], "Reticle Color:");
	// One slider step is two units of the stored colour: 32 shows as 16 and is doubled again on
	// the way back.
	for (int i = 0; i < 4; ++i)
		set_slider(m[12 + i], colours[i], PlayerCfg.ReticleRGBA[i] / 2, 0, 16);
	set_slider(m[17], "Reticle Size:", PlayerCfg.ReticleSize, 0, 4);
	newmenu_do1(nullptr, "Reticle Options", N, m, nullptr, nullptr, 1);
	// If no radio is on, the current type is passed as the fallback and stays.
	PlayerCfg.ReticleType = static_cast<uint8_t>(last_radio_on(m, 1, 9, PlayerCfg.ReticleType));
	for (int i = 0; i < 4; ++i)
		PlayerCfg.ReticleRGBA[i] = m[12 + i].value * 2;
	PlayerCfg.ReticleSize = m[17].value;
}

void graphics_config()
{
	newmenu_item m[GRAPHICS_ITEMS] = {};
	static const char *const filters[4] = {"None (Classical)", "Bilinear", "Trilinear", "Anisotropic"};
	for (auto &it : m)
		set_text(it, "");
	set_text(m[0], "Texture Filtering:");
	for (int i = 0; i < 4; ++i)
		set_radio(m[GR_TEXFILT + i], filters[i], GameCfg.TexFilt == i, 0);
	set_check(m[GR_MOVIETEXFILT], "Movie Filter", GameCfg.MovieTexFilt);
	set_slider(m[GR_BRIGHTNESS], game_text(372), gr_palette_get_gamma(), 0, 16);
	set_menu(m[GR_RETICLEMENU], "Reticle Options");
	set_check(m[GR_ALPHAFX], "Transparency Effects", PlayerCfg.AlphaEffects);
	set_check(m[GR_DYNLIGHTCOLOR], "Colored Dynamic Light", PlayerCfg.DynLightColor);
	set_check(m[GR_MULTISAMPLE], "4x multisampling", GameCfg.Multisample);
	set_check(m[GR_FPSINDI], "FPS Counter", GameCfg.FPSIndicator);
	newmenu_do1(nullptr, "Graphics Options", GRAPHICS_ITEMS, m, graphics_config_menuset, nullptr, 1);

	// Must compare before GameCfg.Multisample is overwritten below, or the restart notice would
	// never appear.
	if ((m[GR_MULTISAMPLE].value != 0) != (GameCfg.Multisample != 0))
		nm_messagebox(nullptr, 1, game_text(34), "To apply 4x Multisample\nyou need to restart the program");
	GameCfg.TexFilt = last_radio_on(m, GR_TEXFILT, 4, GameCfg.TexFilt);
	GameCfg.MovieTexFilt = m[GR_MOVIETEXFILT].value;
	PlayerCfg.AlphaEffects = m[GR_ALPHAFX].value;
	PlayerCfg.DynLightColor = m[GR_DYNLIGHTCOLOR].value;
	GameCfg.Multisample = m[GR_MULTISAMPLE].value;
	GameCfg.FPSIndicator = m[GR_FPSINDI].value;
	GameCfg.GammaLevel = m[GR_BRIGHTNESS].value;
	gr_palette_set_gamma(GameCfg.GammaLevel);
	// Both calls come after the new settings are stored, so whatever they read from GameCfg is
	// already the player's choice.
	gr_set_attributes();
	gr_set_mode(Game_screen_mode);
}

int do_misc_menu()
{
	// Lets one table cover settings of two widths. Exactly one pointer per row is set, and the
	// code tests i32 first.
	struct toggle {
		const char *text;
		int32_t *i32;
		uint8_t *u8;
	};
	const toggle toggles[8] = {
	    {"Headlight on when picked up", &PlayerCfg.HeadlightOnPickup, nullptr},
	    {"Persistent Debris", &PlayerCfg.PersistentDebris, nullptr},
	    {"Screenshots w/o HUD", &PlayerCfg.PrShot, nullptr},
	    {"Movie Subtitles", &GameCfg.MovieSubtitles, nullptr},
	    {"No redundant pickup messages", nullptr, &PlayerCfg.NoRedundancy},
	    {"Show Player chat only (Multi)", nullptr, &PlayerCfg.MultiMessages},
	    {"No Rankings (Multi)", nullptr, &PlayerCfg.NoRankings},
	    {"No Weapon Autoselect when firing", nullptr, &PlayerCfg.NoFireAutoselect},
	};
	int result = 0;
	// Choosing an item reopens the menu on that item; a negative result ends the loop and is what
	// the caller gets. Values are stored on each pass, because the next pass rebuilds the items
	// from the configuration.
	do {
		newmenu_item m[8] = {};
		for (int i = 0; i < 8; ++i)
			set_check(m[i], toggles[i].text, toggles[i].i32 ? *toggles[i].i32 : *toggles[i].u8);
		result = newmenu_do1(nullptr, "Misc Options", 8, m, nullptr, nullptr, result);
		for (int i = 0; i < 8; ++i) {
			if (toggles[i].i32)
				*toggles[i].i32 = m[i].value;
			else
				*toggles[i].u8 = static_cast<uint8_t>(m[i].value);
		}
	} while (result >= 0);
	return result;
}

// Euclid's method: 1920 and 1080 go through remainders 840, 240, 120 and 0, giving 120. Two zeros
// give 0, so callers must rule that out before dividing.
int gcd(int a, int b)
{
	while (b) {
		const int t = a % b;
		a = b;
		b = t;
	}
	return a;
}

// Packs the first number into the high 16 bits and the second into the low 16: "16x9" gives
// 0x00100009. Text without an "x" gives no value, and "70000x9" gives 0 for its first part.
std::optional<uint32_t> options_parse_pair(const char *text)
{
	const char *x = std::strchr(text, 'x');
	if (!x)
		return std::nullopt;
	const long a = std::strtol(text, nullptr, 10);
	const long b = std::strtol(x + 1, nullptr, 10);
	// Out-of-range parts become 0 so that a bound check refuses them.
	const auto part = [](long v) { return v < 0 || v > 0xFFFF ? 0u : static_cast<uint32_t>(v); };
	return (part(a) << 16) | part(b);
}

// Writes mode only on ok. The lower bound is tested first, so "200x9999" is reported as too small.
custom_res options_check_resolution(const char *text, uint32_t *mode)
{
	const char *x = std::strchr(text, 'x');
	if (!x)
		return custom_res::no_x;
	const long w = std::strtol(text, nullptr, 10);
	const long h = std::strtol(x + 1, nullptr, 10);
	if (w < 320 || h < 200)
		return custom_res::too_small;
	if (w > MAX_CUSTOM_RES || h > MAX_CUSTOM_RES)
		return custom_res::too_large;
	*mode = SM(w, h);
	return custom_res::ok;
}

// Reduces the pair and stores it: 1920 by 1080 becomes 16 and 9. The first number goes into
// AspectY and the second into AspectX, and the rest of this code relies on that order. A zero on
// either side returns false and changes nothing.
bool options_store_aspect(uint32_t aspect)
{
	const int a = static_cast<int>(aspect >> 16), b = static_cast<int>(aspect & 0xFFFF);
	if (!a || !b)
		return false;
	const int g = gcd(a, b);
	GameCfg.AspectY = a / g;
	GameCfg.AspectX = b / g;
	return true;
}

// Rows 0 to n - 1 are the listed modes, n + 1 is the custom choice, n + 3 and n + 5 are its input
// fields, and n + 7 is the fullscreen box.
void change_res()
{
	uint32_t modes[GR_MAX_MODES];
	// The count is forced into 0 to GR_MAX_MODES, since it sizes the rows used in the fixed arrays
	// below.
	int n = gr_list_modes(modes);
	if (n < 0)
		n = 0;
	if (n > GR_MAX_MODES)
		n = GR_MAX_MODES;
	const int total = n + 8;
	newmenu_item m[GR_MAX_MODES + 8] = {};
	char mode_text[GR_MAX_MODES][12];
	bool any_on = false;
	for (int i = 0; i < n; ++i) {
		const int w = static_cast<int>(SM_W(modes[i])), h = static_cast<int>(SM_H(modes[i]));
		std::snprintf(mode_text[i], sizeof mode_text[i], "%ix%i", w, h);
		const int g = gcd(w, h);
		// A mode is preselected only if its own ratio is also the stored one: 1920x1080 with a
		// stored 4 and 3 opens on the custom row. Testing g first avoids dividing by zero.
		const bool on = !any_on && modes[i] == Game_screen_mode && g && w / g == GameCfg.AspectY && h / g == GameCfg.AspectX;
		any_on = any_on || on;
		set_radio(m[i], mode_text[i], on, 0);
	}
	// The input items edit these buffers in place, and they are parsed after the menu closes; 11
	// characters plus the terminator fill each one.
	char res_text[12], aspect_text[12];
	std::snprintf(res_text, sizeof res_text, "%ix%i", static_cast<int>(SM_W(Game_screen_mode)), static_cast<int>(SM_H(Game_screen_mode)));
	std::snprintf(aspect_text, sizeof aspect_text, "%ix%i", GameCfg.AspectY, GameCfg.AspectX);
	set_text(m[n], "");
	set_radio(m[n + 1], "use custom values", !any_on, 0);
	set_text(m[n + 2], "resolution:");
	m[n + 3].type = NM_TYPE_INPUT;
	m[n + 3].text = res_text;
	m[n + 3].text_len = 11;
	set_text(m[n + 4], "aspect:");
	m[n + 5].type = NM_TYPE_INPUT;
	m[n + 5].text = aspect_text;
	m[n + 5].text_len = 11;
	set_text(m[n + 6], "");
	const int fullscreen = gr_check_fullscreen();
	set_check(m[n + 7], "Fullscreen", fullscreen);

	newmenu_do1(nullptr, "Screen Resolution", total, m, nullptr, nullptr, 0);

	// The custom row is the answer when no radio is on.
	int chosen = n + 1;
	for (int i = 0; i < total; ++i)
		if (m[i].type == NM_TYPE_RADIO && m[i].group == 0 && m[i].value) {
			chosen = i;
			break;
		}
	if ((m[n + 7].value != 0) != (fullscreen != 0))
		gr_toggle_fullscreen();

	uint32_t mode = Game_screen_mode, aspect = Game_screen_mode;
	if (chosen == n + 1) {
		const custom_res r = options_check_resolution(res_text, &mode);
		if (r == custom_res::no_x)
			return;
		if (r == custom_res::too_small)
			nm_messagebox(game_text(44), 1, "OK", "Entered resolution is too small.\nReverting ...");
		else if (r == custom_res::too_large)
			nm_messagebox(game_text(44), 1, "OK", "Entered resolution is too large.\nReverting ...");
		if (r != custom_res::ok)
			mode = Game_screen_mode;
		// An aspect without an "x" falls back to the mode's own ratio, so 1280x1024 would give 5
		// and 4.
		aspect = options_parse_pair(aspect_text).value_or(mode);
	} else {
		mode = modes[chosen];
		aspect = mode;
	}
	if (!options_store_aspect(aspect))
		con_printf(1, "Aspect %s has no ratio: kept %ix%i\n", aspect_text, GameCfg.AspectY, GameCfg.AspectX);

	newmenu_free_background();
	set_screen_mode(0);
	if (mode != Game_screen_mode) {
		gr_set_mode(mode);
		Game_screen_mode = mode;
		// The game window exists only during a game. It is sent an activation and then a
		// deactivation, so deactivation is the last of the two it handles.
		if (Game_wind) {
			grs_canvas *cv = window_get_canvas(Game_wind);
			for (event_type t : {EVENT_WINDOW_ACTIVATED, EVENT_WINDOW_DEACTIVATED}) {
				con_printf(2, "Sending event %s to window of dimensions %dx%d\n",
				           t == EVENT_WINDOW_ACTIVATED ? "EVENT_WINDOW_ACTIVATED" : "EVENT_WINDOW_DEACTIVATED",
				           cv ? cv->cv_bitmap.bm_w : 0, cv ? cv->cv_bitmap.bm_h : 0);
				event_record ev{};
				ev.type = t;
				window_send_event(Game_wind, ev);
			}
		}
	}
	// Runs even when the mode is unchanged, and must follow the update of Game_screen_mode to get
	// the new size.
	game_init_render_buffers(static_cast<int>(SM_W(Game_screen_mode)), static_cast<int>(SM_H(Game_screen_mode)));
}
