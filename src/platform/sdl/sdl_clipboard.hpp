// The desktop clipboard through SDL2 (text only).
#pragma once

#include <SDL.h>

#include "platform/services.hpp"

namespace qalen::platform {

// text() copies SDL's clipboard string and frees it with SDL_free. It gives nullopt when there is
// no text. setText() reports whether SDL accepted the new text.
class SdlClipboard final : public Clipboard {
  public:
    std::optional<std::string> text() override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string copy = text;
        SDL_free(text);
        return copy;
    }
    bool setText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
};

}  // namespace qalen::platform
