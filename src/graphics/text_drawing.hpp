// How the image operation command draws text. Fonts and glyphs live in the text subsystem, above this module;
// it provides an implementation of this interface as a command service, and the image operation command calls
// it for its font-slot and text selectors. Without one (a run or test without the text subsystem) those
// selectors do nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/layer_record.hpp"

namespace qalen::graphics {

class TextDrawing {
  public:
    virtual ~TextDrawing() = default;

    // Makes font slot `slot` (0..7, already checked) the current one.
    virtual void selectFontSlot(std::int64_t slot) = 0;

    // Draws the CP932 `text` into `layer`'s pixels with the current font slot, the first character at (x, y)
    // (already limited to the layer), each next one after the previous one's advance; `bold` is the
    // emboldening amount. Sets the current slot back to 0 afterwards. The caller marks the layer dirty around
    // the call. Returns 0, or -1 when an error was already reported.
    virtual int drawText(LayerRecord& layer, std::string_view text, std::int64_t x, std::int64_t y,
                         std::int64_t bold) = 0;
};

}  // namespace qalen::graphics
