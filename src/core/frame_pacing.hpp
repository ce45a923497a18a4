// Frame pacing: the wait between frames, with a 16.16 fixed-point interval so rates that do not divide 1000
// ms do not drift, and the late-frame rules that decide whether the next frame skips composition.
#pragma once

#include <cstdint>

namespace qalen {

class Engine;

// Advances the fractional carry `accu` by one frame at `framesPerSecond` and returns the whole milliseconds
// of this frame's interval. A rate of 0 or below paces as 1 frame per second instead of dividing by zero; the
// rate itself stays as the script set it.
std::uint32_t nextFrameInterval(std::uint32_t& accu, std::int32_t framesPerSecond);

// Lateness of 250 ms or more is dropped instead of being carried into the next frame's reference time.
inline constexpr std::uint32_t kDroppedLatenessMs = 250;

// Waits until the frame's interval is over (sleeping on the engine's clock) and moves the reference time.
// Returns true when this frame was at least three intervals late and frame skipping is on: the next frame
// then skips composition and presentation.
bool waitFrameInterval(Engine& engine);

}  // namespace qalen
