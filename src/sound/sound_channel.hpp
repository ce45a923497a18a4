// The record a node of the sound tree carries. A channel plays one sound file held whole in memory through a
// one-second buffer used as two halves; a set uses only the volume, audible and paused fields.
//
// Byte and millisecond arithmetic is done in 64 bits; times are the engine's 32-bit milliseconds and their
// differences wrap as 32-bit values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "objects/object_tree.hpp"
#include "sound/channel_state_types.hpp"
#include "sound/mixer.hpp"
#include "sound/pcm_format.hpp"
#include "sound/wav_source.hpp"

namespace qalen::sound {

inline constexpr int kFullVolume = 256;
inline constexpr int kCentre = 256;
// Decoded bytes are taken from a source in steps of this size; what a step yields beyond a half is carried.
inline constexpr std::int64_t kChunkBytes = 4096;

struct SoundChannel final : NodePayload {
    std::string fileName;  // engine text
    SoundFormat format = SoundFormat::None;
    std::uint8_t audible = 1;
    SoundEncoding encoding = SoundEncoding::FilePcm;
    ChannelState state = ChannelState::Idle;
    std::uint8_t paused = 0;  // the script's pause flag

    std::int32_t loopTarget = 0;    // passes to play; 0 forever
    std::int32_t passesPlayed = 0;  // passes completed
    std::int32_t feederLoops = 0;   // passes the feeder may still start: 0 forever, 1 the last
    std::int64_t playedBytes = 0;   // the play cursor's way in this pass, from the pass's start point
    std::int64_t duration = 0;      // ms
    std::int32_t startPosition = 0;
    std::int32_t loopStart = 0;
    std::int32_t endPosition = 0;
    std::int32_t passLoopStart = 0;  // loop start and end captured when the feeder wrapped; 0 when none
    std::int32_t passEnd = 0;
    // Whether the buffer was released by a pause (of the channel, a set above it, or the focus), and when.
    bool bufferPaused = false;
    std::uint32_t pauseTime = 0;

    std::int32_t pan = kCentre;
    std::int32_t frequency = kCentre;
    std::int32_t volume = kFullVolume;
    std::int32_t fadeFrom = 0;
    std::int32_t fadeTo = kFullVolume;
    std::int32_t previousVolume = kFullVolume;
    std::int32_t fadeTime = 0;
    std::int32_t fadeRate = 0;  // volume units x 1024 per ms
    std::uint32_t fadeStartTime = 0;
    bool fadeDone = false;

    // The source: the file as loaded and, for a WAV, its PCM (converted once for compressed files).
    Bytes fileData;
    bool hasData = false;
    std::optional<WavSource> wav;
    PcmFormat pcmFormat;
    std::int64_t bytesPerSecond = 0;
    std::int32_t bufferSize = 0;
    std::int64_t sourcePosition = 0;  // Ogg: sample position; WAV: byte offset into the PCM

    // The stream into the buffer.
    BufferHandle buffer;
    std::vector<std::uint8_t> staging;  // half a buffer + one chunk
    std::vector<std::uint8_t> carry;    // one chunk
    std::int32_t carryLength = 0;
    std::int32_t writeOffset = 0;
    std::uint8_t nextHalf = 1;
    std::uint32_t lastPlayCursor = 0;
    std::int64_t fedBytes = 0;
    std::int64_t silenceBytes = 0;

    bool isPlayingState() const { return state >= ChannelState::Fading; }
};

// The record of a node (made with defaults when the node has none yet).
SoundChannel& channelOf(ObjectNode& node);

}  // namespace qalen::sound
