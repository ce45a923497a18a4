// Start-up and shutdown steps of the text subsystem.
//
// Fonts and the text settings are not built yet: these do nothing.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::text {

// Creates the text settings record with its two text buffers and enumerates the fonts.
void initText(Engine& engine);
// Releases the glyph bitmaps.
void shutdownText(Engine& engine);

}  // namespace qalen::text
