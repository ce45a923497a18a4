/*
 * Keeps up to kMaxWindows SDL windows in fixed slots, each with a renderer, a streaming texture
 * and a kept picture sized to the drawable in pixels. present copies a clipped rectangle into the
 * picture, and blit uploads that rectangle and shows the whole texture 1:1. ensureTexture rebuilds
 * the texture whenever the picture's size changes. The picture is recreated black whenever the
 * client size changes, through setClientSize or clientResized. Point-to-pixel ratios come from
 * comparing SDL's window size with the renderer output size each time, and every public call
 * resolves its index through find, so a missing window makes the call do nothing.
 */
#include "platform/sdl/sdl_display.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qalen::platform {
namespace {

// Negative sizes clamp to zero, and every pixel starts as opaque black.
void resizeBlack(BgraImage& image, int width, int height) {
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0xFF000000u);
}

std::uint32_t windowFlags(const WindowStyle& style) {
    // Windows start hidden, so show must be called before anything appears. A window without a
    // caption is made borderless as well.
    std::uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (style.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (style.borderless || !style.caption) flags |= SDL_WINDOW_BORDERLESS;
    if (style.topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

}  // namespace

SdlDisplay::~SdlDisplay() {
    // destroyWindow skips empty slots, so every slot can be released without checks.
    for (int i = 0; i < kMaxWindows; ++i) destroyWindow(i);
}

SdlDisplay::Window* SdlDisplay::find(int index) {
    // Null for an out-of-range index or a slot with no SDL window. This is what makes every method
    // a no-op for a bad index.
    if (index < 0 || index >= kMaxWindows || !windows_[index].sdl) return nullptr;
    return &windows_[index];
}

const SdlDisplay::Window* SdlDisplay::find(int index) const {
    if (index < 0 || index >= kMaxWindows || !windows_[index].sdl) return nullptr;
    return &windows_[index];
}

bool SdlDisplay::createWindow(int index, const std::string& titleUtf8, int clientWidth, int clientHeight,
                              const WindowStyle& style) {
    if (index < 0 || index >= kMaxWindows || clientWidth <= 0 || clientHeight <= 0) return false;
    // Creating into a used index first frees the window already there.
    destroyWindow(index);
    SDL_Window* sdl = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       clientWidth, clientHeight, windowFlags(style));
    if (!sdl) {
        std::fprintf(stderr, "qalen: could not create window %d: %s\n", index, SDL_GetError());
        return false;
    }
    Window& w = windows_[index];
    w.sdl = sdl;
    w.style = style;
    // Vsync by default; a renderer without it (a software one) still shows every frame.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    w.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_PRESENTVSYNC);
    // When no renderer with vsync is available, a software renderer is tried.
    if (!w.renderer) w.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        std::fprintf(stderr, "qalen: could not draw into window %d: %s\n", index, SDL_GetError());
        // Frees the window and resets the slot, so find reports it empty again.
        releaseWindow(w);
        return false;
    }
    // On a high-DPI screen a window of 640x480 points may have a 1280x960 drawable, and the
    // picture takes that pixel size. If the query fails, the requested client size stays.
    int drawableWidth = clientWidth, drawableHeight = clientHeight;
    SDL_GetRendererOutputSize(w.renderer, &drawableWidth, &drawableHeight);
    resizeBlack(w.frame, drawableWidth, drawableHeight);
    return true;
}

void SdlDisplay::releaseWindow(Window& w) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.sdl) SDL_DestroyWindow(w.sdl);
    // Resetting the slot also drops its style and picture.
    w = Window{};
}

void SdlDisplay::destroyWindow(int index) {
    if (Window* w = find(index)) releaseWindow(*w);
}

void SdlDisplay::setTitle(int index, const std::string& titleUtf8) {
    if (Window* w = find(index)) SDL_SetWindowTitle(w->sdl, titleUtf8.c_str());
}

void SdlDisplay::setClientSize(int index, int width, int height) {
    Window* w = find(index);
    if (!w || width <= 0 || height <= 0) return;
    // Sizes are drawable pixels; SDL sizes windows in points, which differ on a high-DPI screen.
    int pointsWidth = width, pointsHeight = height, pixelsWidth = 0, pixelsHeight = 0;
    SDL_GetWindowSize(w->sdl, &pointsWidth, &pointsHeight);
    if (SDL_GetRendererOutputSize(w->renderer, &pixelsWidth, &pixelsHeight) == 0 && pixelsWidth > 0 &&
        pixelsHeight > 0) {
        SDL_SetWindowSize(w->sdl, width * pointsWidth / pixelsWidth, height * pointsHeight / pixelsHeight);
    } else {
        SDL_SetWindowSize(w->sdl, width, height);
    }
    // The picture follows the size the renderer actually reports, which may differ from the
    // request, and it starts black again.
    SDL_GetRendererOutputSize(w->renderer, &width, &height);
    resizeBlack(w->frame, width, height);
}

void SdlDisplay::setPosition(int index, int x, int y) {
    if (Window* w = find(index)) SDL_SetWindowPosition(w->sdl, x, y);
}

void SdlDisplay::setStyle(int index, const WindowStyle& style) {
    Window* w = find(index);
    if (!w) return;
    w->style = style;
    SDL_SetWindowResizable(w->sdl, style.resizable ? SDL_TRUE : SDL_FALSE);
    // Same rule as windowFlags: no caption also means no border.
    SDL_SetWindowBordered(w->sdl, style.borderless || !style.caption ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(w->sdl, style.topMost ? SDL_TRUE : SDL_FALSE);
}

void SdlDisplay::show(int index, bool visible) {
    Window* w = find(index);
    if (!w) return;
    if (visible) {
        SDL_ShowWindow(w->sdl);
        // A newly shown window is drawn at once from its kept picture.
        repaint(index);
    } else {
        SDL_HideWindow(w->sdl);
    }
}

void SdlDisplay::activate(int index) {
    if (Window* w = find(index)) {
        // The window is restored first, so a minimized one comes back before it is raised.
        SDL_RestoreWindow(w->sdl);
        SDL_RaiseWindow(w->sdl);
    }
}

void SdlDisplay::minimize(int index) {
    if (Window* w = find(index)) SDL_MinimizeWindow(w->sdl);
}

bool SdlDisplay::setFullScreen(int index, bool fullScreen, const DisplayMode* mode) {
    Window* w = find(index);
    if (!w) return false;
    if (!fullScreen) return SDL_SetWindowFullscreen(w->sdl, 0) == 0;
    // Without a mode the window covers the desktop at its current resolution, with no mode change.
    if (!mode) return SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_DisplayMode wanted{};
    wanted.w = mode->width;
    wanted.h = mode->height;
    wanted.refresh_rate = mode->refreshHz;
    SDL_DisplayMode closest{};
    int display = SDL_GetWindowDisplayIndex(w->sdl);
    // The closest mode must match width and height exactly; only the refresh rate may differ. A
    // window whose display cannot be found uses display 0.
    if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) ||
        closest.w != mode->width || closest.h != mode->height)
        return false;
    if (SDL_SetWindowDisplayMode(w->sdl, &closest) != 0) return false;
    return SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

WindowState SdlDisplay::state(int index) const {
    const Window* w = find(index);
    if (!w) return {};
    WindowState s;
    s.created = true;
    std::uint32_t flags = SDL_GetWindowFlags(w->sdl);
    s.visible = (flags & SDL_WINDOW_SHOWN) != 0;
    s.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    // A minimized window never counts as active, even with input focus.
    s.active = (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && !s.minimized;
    s.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_GetWindowPosition(w->sdl, &s.x, &s.y);
    // If the renderer cannot report its size, the window size in points is used instead.
    if (SDL_GetRendererOutputSize(w->renderer, &s.clientWidth, &s.clientHeight) != 0)
        SDL_GetWindowSize(w->sdl, &s.clientWidth, &s.clientHeight);
    s.title = SDL_GetWindowTitle(w->sdl);
    s.style = w->style;
    return s;
}

void SdlDisplay::present(int index, const std::uint8_t* bgra, int width, int height, int stride, int x,
                         int y) {
    Window* w = find(index);
    if (!w || !bgra || width <= 0 || height <= 0) return;
    int left = std::max(x, 0), top = std::max(y, 0);
    // The sums are taken in long long so x + width cannot overflow an int. For example, x = -10,
    // width 100 and frame width 64 clip to columns 0 to 64.
    int right = std::min<long long>(static_cast<long long>(x) + width, w->frame.width);
    int bottom = std::min<long long>(static_cast<long long>(y) + height, w->frame.height);
    if (left >= right || top >= bottom) return;
    // Frame offsets count pixels, and source offsets count bytes. In the example above, each row
    // is read from 40 bytes in, which is (left - x) * 4.
    for (int row = top; row < bottom; ++row)
        std::memcpy(
            w->frame.pixels.data() + static_cast<std::size_t>(row) * w->frame.width + left,
            bgra + static_cast<std::ptrdiff_t>(row - y) * stride + static_cast<std::ptrdiff_t>(left - x) * 4,
            static_cast<std::size_t>(right - left) * 4);
    // Only the clipped rectangle is uploaded to the texture.
    blit(*w, left, top, right, bottom);
}

bool SdlDisplay::ensureTexture(Window& w) {
    // An empty picture has no texture, so nothing is drawn or read back.
    if (w.frame.width <= 0 || w.frame.height <= 0) return false;
    if (w.texture) {
        int width = 0, height = 0;
        SDL_QueryTexture(w.texture, nullptr, nullptr, &width, &height);
        // A texture of the right size is kept, and any other is replaced.
        if (width == w.frame.width && height == w.frame.height) return true;
        SDL_DestroyTexture(w.texture);
    }
    // The picture's bytes B, G, R, A are SDL's ARGB8888 on a little-endian machine.
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  w.frame.width, w.frame.height);
    if (!w.texture) return false;
    // With blending off, the picture's alpha bytes do not change what is shown.
    SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
    // A new texture holds nothing yet: it takes the whole kept picture.
    SDL_UpdateTexture(w.texture, nullptr, w.frame.pixels.data(), w.frame.width * 4);
    return true;
}

void SdlDisplay::blit(Window& w, int left, int top, int right, int bottom) {
    if (!ensureTexture(w)) return;
    // A rectangle that clips to nothing uploads nothing, but the whole texture is still presented
    // again.
    right = std::min(right, w.frame.width);
    bottom = std::min(bottom, w.frame.height);
    if (left < right && top < bottom) {
        const SDL_Rect rect{left, top, right - left, bottom - top};
        SDL_UpdateTexture(w.texture, &rect,
                          w.frame.pixels.data() + static_cast<std::size_t>(top) * w.frame.width + left,
                          w.frame.width * 4);
    }
    const SDL_Rect whole{0, 0, w.frame.width, w.frame.height};
    // The target is cleared to black, then the texture is copied with the same source and
    // destination rectangle, so nothing is scaled.
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, &whole, &whole);
    SDL_RenderPresent(w.renderer);
}

BgraImage SdlDisplay::shownPicture(int index) {
    BgraImage image;
    Window* w = find(index);
    if (!w || !ensureTexture(*w)) return image;
    image.width = w->frame.width;
    image.height = w->frame.height;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
    const SDL_Rect whole{0, 0, image.width, image.height};
    // The texture is drawn into the back buffer without presenting it. If reading back fails, an
    // empty image is returned.
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, &whole, &whole);
    if (SDL_RenderReadPixels(w->renderer, &whole, SDL_PIXELFORMAT_ARGB8888, image.pixels.data(),
                             image.width * 4) != 0)
        image = BgraImage{};
    return image;
}

void SdlDisplay::repaint(int index) {
    if (Window* w = find(index)) blit(*w, 0, 0, w->frame.width, w->frame.height);
}

void SdlDisplay::clientResized(int index, int width, int height) {
    Window* w = find(index);
    if (!w) return;
    // The event gives points; the picture is kept in drawable pixels.
    int pointsWidth = 0, pointsHeight = 0, pixelsWidth = 0, pixelsHeight = 0;
    SDL_GetWindowSize(w->sdl, &pointsWidth, &pointsHeight);
    if (SDL_GetRendererOutputSize(w->renderer, &pixelsWidth, &pixelsHeight) == 0 && pointsWidth > 0 &&
        pointsHeight > 0) {
        // With an event size of 800 points, a window of 800 points and an output of 1600 pixels,
        // the picture becomes 1600 wide. If the renderer cannot report its size, the event's
        // values are used as they are.
        width = width * pixelsWidth / pointsWidth;
        height = height * pixelsHeight / pointsHeight;
    }
    // An unchanged size keeps the picture; any other size clears it to black.
    if (width == w->frame.width && height == w->frame.height) return;
    resizeBlack(w->frame, width, height);
}

void SdlDisplay::pointsToPixels(int index, int& x, int& y) const {
    const Window* w = find(index);
    if (!w) return;
    int pointsWidth = 0, pointsHeight = 0, pixelsWidth = 0, pixelsHeight = 0;
    SDL_GetWindowSize(w->sdl, &pointsWidth, &pointsHeight);
    // If the output size is unknown, or the ratio is 1, the coordinates are left as they are. With
    // 800 points and 1600 pixels, x = 100 becomes 200.
    if (SDL_GetRendererOutputSize(w->renderer, &pixelsWidth, &pixelsHeight) != 0) return;
    if (pointsWidth > 0 && pixelsWidth != pointsWidth) x = x * pixelsWidth / pointsWidth;
    if (pointsHeight > 0 && pixelsHeight != pointsHeight) y = y * pixelsHeight / pointsHeight;
}

BgraImage SdlDisplay::lastFrame(int index) const {
    const Window* w = find(index);
    // An empty image when the slot has no window.
    return w ? w->frame : BgraImage{};
}

std::vector<MonitorInfo> SdlDisplay::monitors() const {
    std::vector<MonitorInfo> out;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{}, usable{};
        // A display whose bounds cannot be read is left out, so positions in the result need not
        // match SDL's display numbers. Display 0 is marked primary.
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        // When the work area cannot be read, the full bounds stand in.
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
        MonitorInfo m;
        m.x = bounds.x;
        m.y = bounds.y;
        m.width = bounds.w;
        m.height = bounds.h;
        m.workX = usable.x;
        m.workY = usable.y;
        m.workWidth = usable.w;
        m.workHeight = usable.h;
        SDL_DisplayMode mode{};
        // If the desktop mode cannot be read, bitsPerPixel and refreshHz keep MonitorInfo's
        // defaults.
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0) {
            // X11 reports the desktop's 32-bit depth as 24.
            int bits = SDL_BITSPERPIXEL(mode.format);
            m.bitsPerPixel = bits == 24 ? 32 : bits;
            m.refreshHz = mode.refresh_rate;
        }
        m.primary = i == 0;
        out.push_back(m);
    }
    return out;
}

std::vector<DisplayMode> SdlDisplay::displayModes() const {
    std::vector<DisplayMode> out;
    // Only display 0's modes are listed.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        int bits = SDL_BITSPERPIXEL(mode.format);
        DisplayMode m{mode.w, mode.h, bits == 24 ? 32 : bits, mode.refresh_rate};
        // Duplicates are dropped after 24 bits are counted as 32, so a 24-bit and a 32-bit mode of
        // the same size and rate give one entry.
        bool seen = std::any_of(out.begin(), out.end(), [&](const DisplayMode& o) {
            return o.width == m.width && o.height == m.height && o.bitsPerPixel == m.bitsPerPixel &&
                   o.refreshHz == m.refreshHz;
        });
        if (!seen) out.push_back(m);
    }
    return out;
}

bool SdlDisplay::askYesNo(int index, const std::string& captionUtf8, const std::string& textUtf8) {
    // Escape chooses No (id 0) and Return chooses Yes (id 1).
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const Window* w = find(index);
    // The box is tied to the window when it exists, and has no parent otherwise.
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                                 w ? w->sdl : nullptr,
                                 captionUtf8.c_str(),
                                 textUtf8.c_str(),
                                 2,
                                 buttons,
                                 nullptr};
    int chosen = 0;
    // A box that cannot be shown asks nothing: the answer is yes, as a player who sees no question would
    // expect the close to go ahead.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return true;
    // Only the Yes button gives true.
    return chosen == 1;
}

void SdlDisplay::setCursorVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDisplay::setCursorPosition(int index, int x, int y) {
    if (Window* w = find(index)) SDL_WarpMouseInWindow(w->sdl, x, y);
}

int SdlDisplay::indexOfWindowId(std::uint32_t windowId) const {
    // A linear search over the slots; -1 when no window of ours has this id.
    for (int i = 0; i < kMaxWindows; ++i)
        if (windows_[i].sdl && SDL_GetWindowID(windows_[i].sdl) == windowId) return i;
    return -1;
}

SDL_Window* SdlDisplay::window(int index) const {
    const Window* w = find(index);
    return w ? w->sdl : nullptr;
}

}  // namespace qalen::platform
