#pragma once
// Audio CD playback over SDL's CD-ROM interface: the drive search, ranges of tracks, pause and
// resume, the end check every two seconds, and the disc identifier. The drive operations are a
// table so that tests can give a drive of their own.
#include <SDL.h>

#include <cstdint>

struct rba_drive_ops {
	int (*init)();             // 0 when the CD-ROM subsystem started
	int (*num_drives)();
	SDL_CD *(*open)(int drive);
	void (*close)(SDL_CD *cd);
	CDstatus (*status)(SDL_CD *cd);  // also refreshes the table of contents
	int (*play_tracks)(SDL_CD *cd, int start_track, int start_frame, int ntracks, int nframes);
	int (*pause)(SDL_CD *cd);
	int (*resume)(SDL_CD *cd);
	int (*stop)(SDL_CD *cd);
	int (*eject)(SDL_CD *cd);
	const char *(*error)();
};
// SDL's drives, unless a test installs others (null: SDL's again).
void RBASetDrive(const rba_drive_ops *ops);

void RBAInit();
int RBAEnabled();
int RBAPlayTracks(int first, int last, void (*hook)());
void RBAStop();
void RBAPause();
int RBAResume();
int RBAPauseResume();
int RBAGetNumberOfTracks();
void RBAEjectDisk();
void RBASetVolume(int volume);
// Calls the finished hook once the playing range has ended; checks at most every two seconds.
void RBACheckFinishedHook();
uint32_t RBAGetDiscID();
void RBAExit();
int RBAPlayTrack(int track);
int RBAGetTrackNum();
int RBAPeekPlayStatus();
void RBAList();
