// Windows through SDL2. Each window keeps a copy of its client-area picture: presents update the copy, upload
// the rectangle into the window's streaming texture and show the texture 1:1 in the drawable (no scaling, no
// filtering), with vsync; an exposed window is shown again from the texture. The client size is the drawable
// size in pixels, so a high-DPI window shows the engine's pixels unscaled.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/display.hpp"

namespace qalen::platform {

class SdlDisplay final : public Display {
  public:
    SdlDisplay() = default;
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool createWindow(int index, const std::string& titleUtf8, int clientWidth, int clientHeight,
                      const WindowStyle& style) override;
    void destroyWindow(int index) override;
    void setTitle(int index, const std::string& titleUtf8) override;
    void setClientSize(int index, int width, int height) override;
    void setPosition(int index, int x, int y) override;
    void setStyle(int index, const WindowStyle& style) override;
    void show(int index, bool visible) override;
    void activate(int index) override;
    void minimize(int index) override;
    bool setFullScreen(int index, bool fullScreen, const DisplayMode* mode) override;
    WindowState state(int index) const override;
    void present(int index, const std::uint8_t* bgra, int width, int height, int stride, int x,
                 int y) override;
    BgraImage lastFrame(int index) const override;
    std::vector<MonitorInfo> monitors() const override;
    std::vector<DisplayMode> displayModes() const override;
    bool askYesNo(int index, const std::string& captionUtf8, const std::string& textUtf8) override;
    void setCursorVisible(bool visible) override;
    void setCursorPosition(int index, int x, int y) override;

    // For the input side: the engine index of an SDL window id (-1 when not ours), the SDL window, and the
    // window-system events that concern the picture.
    int indexOfWindowId(std::uint32_t windowId) const;
    SDL_Window* window(int index) const;
    // Window coordinates (SDL's points) to client pixels, for a high-DPI window.
    void pointsToPixels(int index, int& x, int& y) const;
    void repaint(int index);
    // What the window's texture shows, drawn again and read back from the renderer (tests).
    BgraImage shownPicture(int index);
    void clientResized(int index, int width, int height);

  private:
    struct Window {
        SDL_Window* sdl = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;  // the frame's size
        WindowStyle style;
        BgraImage frame;
    };
    Window* find(int index);
    const Window* find(int index) const;
    // Copies a rectangle of the kept picture onto the window surface and shows it.
    void blit(Window& w, int left, int top, int right, int bottom);
    // Makes the texture match the kept picture's size; false when SDL cannot.
    bool ensureTexture(Window& w);
    void releaseWindow(Window& w);

    std::array<Window, kMaxWindows> windows_{};
};

}  // namespace qalen::platform
