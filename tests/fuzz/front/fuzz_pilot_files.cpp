// The pilot file, pilot options file and netgame profile readers on any file. The first byte
// picks the reader (mod 3: pilot file, options file, netgame profile), the rest is the file.
// Besides the sanitizers: a pilot file that reads reads again the same after the engine wrote
// it, and every value read lies in its range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/netgame_profile.h"
#include "front/pilot_options.h"
#include "front/playsave.h"
#include "fuzz_vfs.h"
#include "game/gameseq.h"
#include "net/multi.h"

namespace {

bool terminated(const char *text, std::size_t size)
{
	return std::memchr(text, 0, size) != nullptr;
}

void check_record()
{
	const player_config &p = PlayerCfg;
	if (p.HighestLevelCount < 0 || p.HighestLevelCount > MAX_MISSIONS)
		abort();
	for (int i = 0; i < p.HighestLevelCount; ++i)
		if (!terminated(p.HighestLevels[i].MissionName, sizeof p.HighestLevels[i].MissionName))
			abort();
	for (const char *m : p.MessageMacro)
		if (!terminated(m, MAX_MESSAGE_LEN))
			abort();
	if (!terminated(p.GuidebotName, sizeof p.GuidebotName) || !terminated(p.GuidebotNameChosen, sizeof p.GuidebotNameChosen))
		abort();
	if (p.CockpitMode[0] < 0 || p.CockpitMode[0] > 4 || p.CockpitWindowView[0] < 0 || p.CockpitWindowView[0] > 4 ||
	    p.CockpitWindowView[1] < 0 || p.CockpitWindowView[1] > 4 || p.DifficultyLevel < 0 || p.DifficultyLevel > 4)
		abort();
	for (int32_t s : p.KeyboardSensitivity)
		if (s < 0 || s > 16)
			abort();
	for (int32_t s : p.MouseSensitivity)
		if (s < 0 || s > 16)
			abort();
	if (p.HudStyle < 0 || p.HudStyle > 2 || p.ReticleType > 8 || p.ReticleSize < 0 || p.ReticleSize > 4)
		abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_fatal_init();
	pilot_message = nullptr;
	std::snprintf(Players[0].callsign, sizeof Players[0].callsign, "%s", "fuzz");
	Player_num = 0;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	const int mode = data[0] % 3;
	PHYSFS_delete("fuzz.plr");
	PHYSFS_delete("fuzz.plx");
	PHYSFS_delete("fuzz.ngp");
	new_player_config();
	try {
		if (mode == 0) {
			fuzz_vfs_put("fuzz.plr", data + 1, size - 1);
			if (read_player_file() != 0)
				return 0;
			check_record();
			static player_config first;
			std::memcpy(&first, &PlayerCfg, sizeof first);
			if (write_player_file() != 0)
				abort();
			if (read_player_file() != 0 || std::memcmp(&first, &PlayerCfg, sizeof first) != 0) {
				std::fprintf(stderr, "a written pilot file does not read back the same\n");
				abort();
			}
		} else if (mode == 1) {
			fuzz_vfs_put("fuzz.plx", data + 1, size - 1);
			read_player_q2k("fuzz.plx");
			check_record();
		} else {
			fuzz_vfs_put("fuzz.ngp", data + 1, size - 1);
			netgame_info n{};
			n.PacketsPerSec = 10;
			read_netgame_profile(&n);
			if (!terminated(n.game_name, sizeof n.game_name) || n.gamemode > 7 || n.difficulty > 4 ||
			    n.PacketsPerSec < 2 || n.PacketsPerSec > 20)
				abort();
		}
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
