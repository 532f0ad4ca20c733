#pragma once
// A CD drive for tests: drives with discs whose tracks are audio or data, that remember what
// they were asked to play and answer the status they were left in.
#include <SDL.h>

#include <vector>

#include "audio/rbaudio.h"

namespace fake_cd {

struct drive {
	std::vector<int> tracks;  // SDL_AUDIO_TRACK or SDL_DATA_TRACK per track
	bool disc = true;
	bool open_fails = false;
	CDstatus state = CD_STOPPED;
	int play_first = -1, play_count = 0;  // the last play, tracks from 1
	int status_calls = 0;
	SDL_CD cd{};
};

inline std::vector<drive> drives;
inline int init_result = 0;

// Track i lasts i + 1 minutes and starts where the one before ended, after a 2-second lead-in.
inline void fill(drive &d)
{
	d.cd.numtracks = d.disc ? static_cast<int>(d.tracks.size()) : 0;
	Uint32 offset = 150;
	for (int i = 0; i < d.cd.numtracks; ++i) {
		d.cd.track[i].id = static_cast<Uint8>(i + 1);
		d.cd.track[i].type = static_cast<Uint8>(d.tracks[i]);
		d.cd.track[i].offset = offset;
		d.cd.track[i].length = 60 * CD_FPS * static_cast<Uint32>(i + 1);
		offset += d.cd.track[i].length;
	}
	d.cd.track[d.cd.numtracks].offset = offset;
}

inline drive &of(SDL_CD *cd)
{
	for (drive &d : drives)
		if (&d.cd == cd)
			return d;
	return drives.front();
}

inline const rba_drive_ops ops = {
	[] { return init_result; },
	[] { return static_cast<int>(drives.size()); },
	[](int i) -> SDL_CD * {
		if (drives[i].open_fails)
			return nullptr;
		fill(drives[i]);
		return &drives[i].cd;
	},
	[](SDL_CD *) {},
	[](SDL_CD *cd) {
		drive &d = of(cd);
		++d.status_calls;
		fill(d);
		return d.disc ? d.state : CD_TRAYEMPTY;
	},
	[](SDL_CD *cd, int start, int, int count, int) {
		drive &d = of(cd);
		d.play_first = start + 1;
		d.play_count = count;
		d.state = CD_PLAYING;
		return 0;
	},
	[](SDL_CD *cd) { of(cd).state = CD_PAUSED; return 0; },
	[](SDL_CD *cd) { of(cd).state = CD_PLAYING; return 0; },
	[](SDL_CD *cd) { of(cd).state = CD_STOPPED; return 0; },
	[](SDL_CD *cd) { of(cd).disc = false; return 0; },
	[] { return "no such drive"; },
};

inline std::vector<int> audio_disc(int n)
{
	return std::vector<int>(static_cast<std::size_t>(n), SDL_AUDIO_TRACK);
}

} // namespace fake_cd
