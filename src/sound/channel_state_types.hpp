// The small value types of a sound channel shared by the channel record, the commands and the host.
#pragma once

#include <cstdint>

namespace qalen::sound {

enum class SoundFormat : std::uint8_t { None = 0, Ogg = 1, Wav = 2 };

// 0 idle (no data), 1 loaded, 2 playing while a fade runs, 3 playing at the fade target, 4 fading out to
// stop.
enum class ChannelState : std::uint8_t { Idle = 0, Loaded = 1, Fading = 2, Playing = 3, Stopping = 4 };

}  // namespace qalen::sound
