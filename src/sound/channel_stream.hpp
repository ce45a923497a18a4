// A channel's source and stream: loading and preparing the file, seeking, feeding the one-second buffer half
// by half, following the play cursor through passes, and releasing.
//
// Every function returns 0 or a negative internal code (sound_error.hpp) for the sound tick to report.
#pragma once

#include <cstdint>

#include "sound/mixer.hpp"
#include "sound/sound_channel.hpp"
#include "sound/sound_host.hpp"

namespace qalen::sound {

// Takes the channel's file (the built-in silence for the placeholder) and prepares it. DataAlreadyHeld when
// data is held; FileNotOpened when the file cannot be had.
int loadSource(SoundChannel& channel, SoundHost& host, Mixer& mixer, bool placeholder);

// Makes the PCM source and the buffer from the held file. `keepEnd` keeps the end position (a resume),
// otherwise it becomes the duration.
int prepareSource(SoundChannel& channel, Mixer& mixer, bool keepEnd);

// Seeks to the start position (0 when at or past the end), primes the first half and plays the buffer
// looping.
int startStream(SoundChannel& channel);

// Fills the half the write cursor has left, when it has left one.
int refillStream(SoundChannel& channel);

// What the play cursor did since the last look.
enum class PassProgress { Playing, PassComplete, LastPassComplete };
// Adds the cursor's way to `playedBytes` and finishes a pass when its end is reached.
PassProgress trackPosition(SoundChannel& channel);

// Adds the cursor's way since the last look to `playedBytes` (also used when pausing).
void takeCursorWay(SoundChannel& channel);

// Stops and frees the buffer, staging and carry. `keepData` false also frees the file and resets the start
// and loop-start positions (a full release); true keeps them (a pause).
void releaseChannel(SoundChannel& channel, bool keepData);

// The value a byte of silence has in the channel's format.
std::uint8_t silenceByte(const PcmFormat& format);

}  // namespace qalen::sound
