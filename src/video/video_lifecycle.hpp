// Per-frame and shutdown steps of video playback.
//
// Video playback is not built yet: no movie ever plays, so nothing holds composition.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::video {

// Shows the current frame of a playing movie in its layer, or stops the movie at its end.
void advanceLayerMovie(Engine& engine);
// True while a window movie holds the screen, so the frame neither composes nor presents.
bool windowMovieHoldsComposition(const Engine& engine);
// Stops and releases every movie.
void stopVideo(Engine& engine);

}  // namespace qalen::video
