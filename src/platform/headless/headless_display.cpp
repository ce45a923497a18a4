/*
 * Keeps a fixed array of window slots, indexed by the engine's window number. Each slot holds the
 * state the engine set, a BGRA client-area picture and a count of presents. Every operation on a
 * slot that was never created, or was destroyed, does nothing, or returns an empty or false value.
 * Full-screen switches and yes/no answers are driven by the HeadlessScreen settings given at
 * construction.
 */
#include "platform/headless/headless_display.hpp"

#include <algorithm>
#include <cstring>

namespace qalen::platform {
namespace {

// Negative sizes become 0, and every pixel of the picture is reset to 0xFF000000.
void resizeBlack(BgraImage& image, int width, int height) {
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0xFF000000u);
}

}  // namespace

HeadlessDisplay::Window* HeadlessDisplay::find(int index) {
    // Null for an out-of-range index and for a slot that was never created or has been destroyed.
    if (index < 0 || index >= kMaxWindows || !windows_[index].state.created) return nullptr;
    return &windows_[index];
}

const HeadlessDisplay::Window* HeadlessDisplay::find(int index) const {
    if (index < 0 || index >= kMaxWindows || !windows_[index].state.created) return nullptr;
    return &windows_[index];
}

bool HeadlessDisplay::createWindow(int index, const std::string& titleUtf8, int clientWidth, int clientHeight,
                                   const WindowStyle& style) {
    if (index < 0 || index >= kMaxWindows || clientWidth < 0 || clientHeight < 0) return false;
    Window& w = windows_[index];
    // Creating over a live slot wipes it completely, including its present count.
    w = Window{};
    w.state.created = true;
    w.state.active =
        index == 0;  // the main window starts with the focus, as a freshly started program has it
    w.state.title = titleUtf8;
    w.state.clientWidth = clientWidth;
    w.state.clientHeight = clientHeight;
    w.state.style = style;
    resizeBlack(w.frame, clientWidth, clientHeight);
    return true;
}

void HeadlessDisplay::destroyWindow(int index) {
    // Resetting the slot clears `created`, so find() and state() treat it as absent.
    if (Window* w = find(index)) *w = Window{};
}

void HeadlessDisplay::setTitle(int index, const std::string& titleUtf8) {
    if (Window* w = find(index)) w->state.title = titleUtf8;
}

void HeadlessDisplay::setClientSize(int index, int width, int height) {
    Window* w = find(index);
    if (!w || width < 0 || height < 0) return;
    w->state.clientWidth = width;
    w->state.clientHeight = height;
    // Even a resize to the same size discards the picture.
    resizeBlack(w->frame, width, height);
}

void HeadlessDisplay::setPosition(int index, int x, int y) {
    if (Window* w = find(index)) {
        w->state.x = x;
        w->state.y = y;
    }
}

void HeadlessDisplay::setStyle(int index, const WindowStyle& style) {
    if (Window* w = find(index)) w->state.style = style;
}

void HeadlessDisplay::show(int index, bool visible) {
    if (Window* w = find(index)) w->state.visible = visible;
}

void HeadlessDisplay::activate(int index) {
    Window* target = find(index);
    if (!target) return;
    // At most one window is active; activating also brings a minimized window back.
    for (Window& w : windows_) w.state.active = false;
    target->state.active = true;
    target->state.minimized = false;
}

void HeadlessDisplay::minimize(int index) {
    if (Window* w = find(index)) {
        w->state.minimized = true;
        w->state.active = false;
    }
}

bool HeadlessDisplay::setFullScreen(int index, bool fullScreen, const DisplayMode* mode) {
    Window* w = find(index);
    if (!w) return false;
    // Leaving full screen always succeeds and keeps the current size and position.
    if (!fullScreen) {
        w->state.fullScreen = false;
        return true;
    }
    if (screen_.fullScreenFails) return false;
    int width = screen_.monitor.width, height = screen_.monitor.height;
    if (mode) {
        // A mode must match a listed width, height and bit depth; any other field is not compared.
        bool listed = std::any_of(screen_.modes.begin(), screen_.modes.end(), [&](const DisplayMode& m) {
            return m.width == mode->width && m.height == mode->height && m.bitsPerPixel == mode->bitsPerPixel;
        });
        if (!listed) return false;
        width = mode->width;
        height = mode->height;
    }
    w->state.fullScreen = true;
    w->state.x = screen_.monitor.x;
    w->state.y = screen_.monitor.y;
    // Resizing happens only when the size differs, so a full-screen switch at the current size
    // keeps the picture.
    if (width != w->state.clientWidth || height != w->state.clientHeight) setClientSize(index, width, height);
    return true;
}

WindowState HeadlessDisplay::state(int index) const {
    const Window* w = find(index);
    return w ? w->state : WindowState{};
}

void HeadlessDisplay::present(int index, const std::uint8_t* bgra, int width, int height, int stride, int x,
                              int y) {
    Window* w = find(index);
    if (!w || !bgra || width <= 0 || height <= 0) return;
    // Counted before clipping, so a present entirely outside the client area still counts.
    ++w->presents;
    // Clip the rectangle to the client area.
    int left = std::max(x, 0), top = std::max(y, 0);
    // The sum is taken in long long so that x + width cannot overflow int.
    int right = std::min<long long>(static_cast<long long>(x) + width, w->frame.width);
    int bottom = std::min<long long>(static_cast<long long>(y) + height, w->frame.height);
    if (left >= right || top >= bottom) return;
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* src =
            bgra + static_cast<std::ptrdiff_t>(row - y) * stride + static_cast<std::ptrdiff_t>(left - x) * 4;
        std::uint32_t* dst = w->frame.pixels.data() + static_cast<std::size_t>(row) * w->frame.width + left;
        std::memcpy(dst, src, static_cast<std::size_t>(right - left) * 4);
    }
}

BgraImage HeadlessDisplay::lastFrame(int index) const {
    const Window* w = find(index);
    return w ? w->frame : BgraImage{};
}

bool HeadlessDisplay::askYesNo(int, const std::string& captionUtf8, const std::string& textUtf8) {
    // The question is recorded even when no answers are queued.
    questions_.push_back({captionUtf8, textUtf8});
    if (screen_.answers.empty()) return true;
    const bool yes = screen_.answers.front();
    screen_.answers.pop_front();
    return yes;
}

void HeadlessDisplay::setCursorPosition(int index, int x, int y) {
    // Recorded even for an index with no window.
    cursorMove_ = {index, x, y};
}

int HeadlessDisplay::presentCount(int index) const {
    const Window* w = find(index);
    return w ? w->presents : 0;
}

}  // namespace qalen::platform
