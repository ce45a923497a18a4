// The text subsystem: the face list, the eight font slots, the drawing of text into layers and the message
// record. Start-up builds the face list from the installed fonts (or a test gives its own faces and
// rasteriser); the font and message commands and the image operation's text selectors work on this object.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "base/error_report.hpp"
#include "graphics/text_drawing.hpp"
#include "text/font_system.hpp"
#include "text/message_record.hpp"

namespace qalen::text {

class TextService final : public graphics::TextDrawing {
  public:
    explicit TextService(ErrorReporter& errors);
    ~TextService() override;
    TextService(const TextService&) = delete;
    TextService& operator=(const TextService&) = delete;

    // Lists the installed faces (with the Windows face names in front) and draws with FreeType. The listing
    // waits for the first use of the fonts: most runs of a game's tests never draw text, and asking
    // fontconfig costs tens of milliseconds.
    void init();
    // The same with the given faces and rasteriser.
    void init(FaceList faces, std::unique_ptr<GlyphRasterizer> rasterizer);
    // Releases the faces.
    void shutdown();

    FontSystem& fonts() {
        if (installedFontsPending_) useInstalledFonts();
        return fonts_;
    }
    MessageRecord& message() { return message_; }

    // Called with each completed message once, as UTF-8 without control characters (the text-out option); a
    // message without text is not passed on.
    void set_text_out(std::function<void(std::string_view utf8)> out);

    // graphics::TextDrawing
    void selectFontSlot(std::int64_t slot) override { fonts().select_slot(slot); }
    int drawText(graphics::LayerRecord& layer, std::string_view text, std::int64_t x, std::int64_t y,
                 std::int64_t bold) override;

  private:
    void useInstalledFonts();

    bool installedFontsPending_ = false;
    std::unique_ptr<GlyphRasterizer> rasterizer_;
    FontSystem fonts_;
    MessageRecord message_;
};

// A completed message as readers of the text-out stream get it: CP932 converted to UTF-8, control characters
// left out.
std::string message_for_readers(std::string_view cp932Text);

}  // namespace qalen::text
