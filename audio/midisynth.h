#pragma once
// The synthesizer that plays HMP music: FluidSynth with a General MIDI soundfont, rendering
// into the audio device that the sound back end opened. A stream on it is driven by the device:
// each block of samples first plays the events that fall due in it.
#include <cstdint>

#include "audio/midistream.h"

// The synthesizer for the open audio device, made at the first call; null when no device is
// open or no soundfont is found. The font loads on a thread of its own: the stream stands still
// until it is in, and a font that fails to load leaves the sink silent (logged once).
midi_sink *midi_synth();
// True once the synthesizer's font is in and its stream plays.
bool midi_synth_ready();
// Renders the attached stream and adds it to a device buffer of `len` bytes in the device's
// format; for back ends that call it from their own device callback.
void midi_synth_mix(uint8_t *stream, int len);
// The soundfont tried: SDL_SOUNDFONTS when set, else the system's small General MIDI font, else
// its default one.
const char *midi_synth_soundfont();
// Frees the synthesizer (at shut-down).
void midi_synth_close();
