/*
 * Empty video steps: no movie advances or stops; composition never held.
 */
#include "video/video_lifecycle.hpp"

namespace qalen::video {

void advanceLayerMovie(Engine&) {}
bool windowMovieHoldsComposition(const Engine&) {
    return false;
}
void stopVideo(Engine&) {}

}  // namespace qalen::video
