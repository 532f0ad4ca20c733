/*
 * Plays ranges of audio tracks from a CD through a table of drive operations. RBAInit looks for a
 * drive holding at least one audio track and leaves it open in s_cd, which the playback calls test
 * before they touch the drive. The end of a range is found by polling: RBAPlayTracks stores a
 * hook, and RBACheckFinishedHook runs it when the drive reports a stop.
 */
#include "audio/rbaudio.h"

#include "platform/timer.h"
#include "util/console.h"
#include "util/error.h"

static int sdl_cd_init()
{
	return SDL_InitSubSystem(SDL_INIT_CDROM);
}

static const char *sdl_cd_error()
{
	return SDL_GetError();
}

static const rba_drive_ops sdl_drive = {
	sdl_cd_init, SDL_CDNumDrives, SDL_CDOpen, SDL_CDClose, SDL_CDStatus, SDL_CDPlayTracks,
	SDL_CDPause, SDL_CDResume, SDL_CDStop, SDL_CDEject, sdl_cd_error,
};

static const rba_drive_ops *drive = &sdl_drive;
static SDL_CD *s_cd = nullptr;
static int initialised = 0;
static void (*redbook_finished_hook)() = nullptr;
static fix64 last_check_time = 0;

// A handle opened through one table is later passed to whichever table is installed, so change
// tables only while no drive is open.
void RBASetDrive(const rba_drive_ops *ops)
{
	drive = ops ? ops : &sdl_drive;
}

// Clamped so that loops stay inside SDL's track table, and index `tracks`, the lead-out, does too.
static int track_count(SDL_CD *cd)
{
	return cd->numtracks < 0 ? 0 : cd->numtracks > SDL_MAX_TRACKS ? SDL_MAX_TRACKS : cd->numtracks;
}

void RBAInit()
{
	if (initialised)
		return;
	if (drive->init() < 0) {
		Warning("SDL library initialisation failed: %s.", drive->error());
		return;
	}
	const int drives = drive->num_drives();
	if (drives < 1) {
		con_printf(CON_NORMAL, "No cdrom drives found!\n");
		return;
	}
	bool found = false;
	for (int i = 0; i < drives && !found; ++i) {
		// Closes the drive that the previous pass rejected, or the one RBAEjectDisk left open.
		if (s_cd)
			drive->close(s_cd);
		s_cd = drive->open(i);
		if (!s_cd) {
			Warning("Could not open cdrom %i for redbook audio:%s\n", i, drive->error());
			continue;
		}
		if (!CD_INDRIVE(drive->status(s_cd)))
			continue;
		for (int j = 0; j < track_count(s_cd); ++j)
			if (s_cd->track[j].type == SDL_AUDIO_TRACK)
				found = true;
	}
	if (!found) {
		con_printf(CON_NORMAL, "No audio CDs found\n");
		if (s_cd)
			drive->close(s_cd);
		s_cd = nullptr;
		return;
	}
	initialised = 1;
}

int RBAEnabled()
{
	return initialised;
}

int RBAPlayTracks(int first, int last, void (*hook)())
{
	if (!s_cd || !CD_INDRIVE(drive->status(s_cd)))
		return 0;
	redbook_finished_hook = hook;
	if (first < 1 || last < first || last > track_count(s_cd))
		return 0;
	// Callers count tracks from 1, SDL from 0: tracks 4 to 10 become start 3, count 7.
	return drive->play_tracks(s_cd, first - 1, 0, last - first + 1, 0) == 0;
}

void RBAStop()
{
	if (!s_cd)
		return;
	drive->stop(s_cd);
	// Without this, the next check would take the deliberate stop for the end of the range and run
	// the hook.
	redbook_finished_hook = nullptr;
}

void RBAPause()
{
	if (s_cd)
		drive->pause(s_cd);
}

int RBAResume()
{
	if (!s_cd)
		return -1;
	drive->resume(s_cd);
	return 1;
}

int RBAPauseResume()
{
	if (!s_cd)
		return 0;
	const CDstatus st = drive->status(s_cd);
	if (st == CD_PLAYING) {
		drive->pause(s_cd);
		return 1;
	}
	if (st == CD_PAUSED) {
		drive->resume(s_cd);
		return 1;
	}
	return 0;
}

int RBAGetNumberOfTracks()
{
	if (!s_cd)
		return -1;
	// Refreshes the table of contents before the tracks are counted.
	drive->status(s_cd);
	return track_count(s_cd);
}

void RBAEjectDisk()
{
	if (s_cd)
		drive->eject(s_cd);
	// Lets the next RBAInit search again, for a new disc.
	initialised = 0;
}

void RBASetVolume(int) {}

void RBACheckFinishedHook()
{
	if (!s_cd)
		return;
	const fix64 now = timer_query();
	if (now - last_check_time < 2 * F1_0)
		return;
	if (drive->status(s_cd) == CD_STOPPED && redbook_finished_hook)
		redbook_finished_hook();
	last_check_time = now;
}

static int digit_sum(int n)
{
	int sum = 0;
	for (; n > 0; n /= 10)
		sum += n % 10;
	return sum;
}

uint32_t RBAGetDiscID()
{
	if (!s_cd)
		return 0;
	drive->status(s_cd);
	const int tracks = track_count(s_cd);
	uint32_t n = 0;
	for (int i = 0; i < tracks; ++i)
		n += static_cast<uint32_t>(digit_sum(static_cast<int>(s_cd->track[i].offset / CD_FPS)));
	// The lead-out follows the last track in SDL's table.
	const uint32_t t = s_cd->track[tracks].offset / CD_FPS - s_cd->track[0].offset / CD_FPS;
	// Two tracks at 2 and 200 seconds with the lead-out at 400 give digit sums 2 + 2 = 4 and a
	// length of 398 seconds: 0x04018e02.
	return (n % 0xff) << 24 | t << 8 | static_cast<uint32_t>(tracks);
}

void RBAExit()
{
	if (!s_cd)
		return;
	RBAStop();
	drive->close(s_cd);
	s_cd = nullptr;
	initialised = 0;
}

int RBAPlayTrack(int track)
{
	if (!s_cd)
		return -1;
	// Plays on from this track to the end of the disc, not the one track alone.
	return RBAPlayTracks(track, RBAGetNumberOfTracks(), nullptr) ? track : -1;
}

int RBAGetTrackNum()
{
	if (!s_cd || drive->status(s_cd) != CD_PLAYING)
		return 0;
	return s_cd->cur_track + 1;
}

int RBAPeekPlayStatus()
{
	if (!s_cd)
		return 0;
	const CDstatus st = drive->status(s_cd);
	return st == CD_PLAYING ? 1 : st == CD_PAUSED ? -1 : 0;
}

void RBAList()
{
	if (!s_cd)
		return;
	for (int i = 0; i < track_count(s_cd); ++i)
		con_printf(CON_DEBUG, "CD track %d, type %s, length %d, offset %d", s_cd->track[i].id,
		           s_cd->track[i].type == SDL_AUDIO_TRACK ? "audio" : "data", s_cd->track[i].length,
		           s_cd->track[i].offset);
}
