// Video playback: movies in layers and in windows.
//
// Not built yet: no movie ever plays, so nothing holds composition.
#pragma once

namespace qalen::video {

class VideoService {
  public:
    // Shows the current frame of a playing movie in its layer, or stops the movie at its end.
    void advanceLayerMovie() {}
    // True while a window movie holds the screen, so the frame neither composes nor presents.
    bool windowMovieHoldsComposition() const { return false; }
    // Stops and releases every movie.
    void stopAll() {}
};

}  // namespace qalen::video
