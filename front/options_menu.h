#pragma once
// The options menu and its sub-menus: controls and sensitivities, the screen resolution,
// graphics with the reticle, and the toggles. Sub-menus are modal and keep their values however
// they are left; the pilot's files are written when the options menu closes.
#include <cstdint>
#include <optional>

// Opens the options menu (non-modal) over whatever is in front.
void do_options_menu();
void input_config();
void input_config_sensitivity();
void change_res();
void graphics_config();
void reticle_config();
// The last result of the misc menu: negative once left with Esc.
int do_misc_menu();

// Euclid on signed integers; gcd (a, 0) = a.
int gcd(int a, int b);

// Reads "WxH" as (W << 16) | H: nullopt without an "x".
std::optional<uint32_t> options_parse_pair(const char *text);

// What a custom resolution text gives.
enum class custom_res { no_x, too_small, too_large, ok };
custom_res options_check_resolution(const char *text, uint32_t *mode);
// The largest custom width or height: both must fit the packed mode, and no display goes past it.
constexpr int MAX_CUSTOM_RES = 16384;
// Stores an aspect reduced (AspectY the horizontal part, AspectX the vertical one); an aspect
// with a zero part has no ratio and is refused: false, nothing stored.
bool options_store_aspect(uint32_t aspect);
