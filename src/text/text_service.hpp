// The text subsystem: fonts, glyphs, the text settings and the message text buffer.
//
// Not built yet: start-up and shutdown do nothing.
#pragma once

namespace qalen::text {

class TextService {
  public:
    // Creates the text settings record with its two text buffers and enumerates the fonts.
    void init() {}
    // Releases the glyph bitmaps.
    void shutdown() {}
};

}  // namespace qalen::text
