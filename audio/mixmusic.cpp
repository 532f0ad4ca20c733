#include "audio/mixmusic.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/hmp.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "util/strutil.h"

static Mix_Music *current_music = nullptr;
static std::vector<uint8_t> current_music_hndlbuf;
// The hook of the piece playing: the caller's, or mix_free_music.
static void (*finished_hook)() = nullptr;
// Raised on the audio thread when the piece ends; the main thread does the work.
static std::atomic<bool> finished_pending{false};

// Beyond any music file; a damaged archive entry may declare gigabytes.
constexpr std::size_t MUSIC_FILE_MAX = 256 * 1024 * 1024;

static void music_finished_on_audio_thread()
{
	finished_pending = true;
}

// Forgets the hook of the piece that is going away, and any end it reported.
static void drop_hook()
{
	// Taking the library's lock, this also waits out a hook that is running.
	Mix_HookMusicFinished(nullptr);
	finished_pending = false;
	finished_hook = nullptr;
}

void mix_free_music()
{
	drop_hook();
	if (current_music) {
		Mix_HaltMusic();
		Mix_FreeMusic(current_music);
		current_music = nullptr;
	}
	current_music_hndlbuf.clear();
	current_music_hndlbuf.shrink_to_fit();
}

// The music object reads the byte block as it plays: both go together.
void mix_stop_music()
{
	mix_free_music();
}

static Mix_Music *load_from_block()
{
	SDL_RWops *rw = SDL_RWFromConstMem(current_music_hndlbuf.data(), static_cast<int>(current_music_hndlbuf.size()));
	return rw ? Mix_LoadMUSType_RW(rw, MUS_NONE, 1) : nullptr;
}

static Mix_Music *load_music(const char *filename)
{
	const char *dot = std::strrchr(filename, '.');
	if (!d_stricmp(dot, ".hmp") && hmp2mid(filename, current_music_hndlbuf))
		if (Mix_Music *m = load_from_block())
			return m;
	// The library opens native paths itself: only regular files reach it.
	if (PHYSFSX_isRegularNative(filename))
		if (Mix_Music *m = Mix_LoadMUS(filename))
			return m;
	if (filename[0] == '~') {
		const char *rest = filename + 1;
		if (*rest == '/' || *rest == *PHYSFS_getDirSeparator())
			++rest;
		char path[PATH_MAX_Q];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
		// The home directory as PhysicsFS reports it, with its separator.
		const char *home = PHYSFS_getUserDir();
#pragma GCC diagnostic pop
		std::snprintf(path, sizeof path, "%s%s", home ? home : "", rest);
		if (PHYSFSX_isRegularNative(path))
			if (Mix_Music *m = Mix_LoadMUS(path))
				return m;
	}
	char real[PATH_MAX_Q];
	if (PHYSFSX_getRealPath(filename, real) && PHYSFSX_isRegularNative(real))
		if (Mix_Music *m = Mix_LoadMUS(real))
			return m;
	if (PHYSFSX_file f{PHYSFSX_openReadBuffered(filename)}) {
		current_music_hndlbuf = PHYSFSX_readUpTo(f.get(), MUSIC_FILE_MAX);
		if (!current_music_hndlbuf.empty())
			if (Mix_Music *m = load_from_block())
				return m;
	}
	return nullptr;
}

int mix_play_file(const char *filename, int loop, void (*hook)())
{
	mix_free_music();
	if (!filename || !std::strchr(filename, '.'))
		return 0;
	current_music = load_music(filename);
	if (!current_music) {
		con_printf(CON_CRITICAL, "Music %s could not be loaded: %s\n", filename, Mix_GetError());
		mix_stop_music();
		return 0;
	}
	if (Mix_PlayMusic(current_music, loop ? -1 : 1) < 0) {
		con_printf(CON_CRITICAL, "Music %s could not be loaded: %s\n", filename, Mix_GetError());
		mix_free_music();
		return 0;
	}
	finished_hook = hook ? hook : mix_free_music;
	Mix_HookMusicFinished(music_finished_on_audio_thread);
	return 1;
}

void mix_music_check_finished()
{
	if (!finished_pending.exchange(false))
		return;
	if (void (*hook)() = finished_hook) {
		finished_hook = nullptr;
		hook();
	}
}

void mix_set_music_volume(int volume)
{
	Mix_VolumeMusic(volume * 16);
}

void mix_pause_music()
{
	Mix_PauseMusic();
}

void mix_resume_music()
{
	Mix_ResumeMusic();
}

void mix_pause_resume_music()
{
	if (Mix_PausedMusic())
		Mix_ResumeMusic();
	else if (Mix_PlayingMusic())
		Mix_PauseMusic();
}
