// Full screen and the main window's view: entering and leaving full screen, the view a screen size gives, the
// scale buffer of the view size, and the main window's maximised and resized states.
#include <algorithm>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "display/display_service.hpp"
#include "display/view_geometry.hpp"

namespace qalen::display {

namespace {

constexpr std::string_view kNoFullScreenMode =
    "PC環境が %d x %d 解像度でのフルスクリーンに対応していません。";

}  // namespace

void DisplayService::repaintWhole(int index) {
    if (index < 0 || index >= kWindowCount) return;
    WindowRecord& record = state_.windows[static_cast<std::size_t>(index)];
    record.presentWholePending = true;
    record.clearPending = true;
}

bool DisplayService::reallocateScaleBuffer(int width, int height) {
    graphics::PixelBuffer& buffer = state_.scaleBuffer;
    if (!buffer.empty() && buffer.width() == width && buffer.height() == height) return true;
    // A failure is reported by the allocator (a view over 8192 wide: 100010; no memory: 104030); the scaled
    // picture is then not shown until a view change allocates one.
    if (!layers_.allocator().allocate(buffer, width, height)) {
        buffer.release();
        return false;
    }
    buffer.clear();
    return true;
}

void DisplayService::updateViewOffset() {
    ViewGeometry& v = state_.view;
    const bool centred = v.fullScreen || v.maximized;
    v.viewOffsetX = centred ? (v.screenWidth - v.viewWidth) / 2 : 0;
    v.viewOffsetY = centred ? (v.screenHeight - v.viewHeight) / 2 : 0;
    repaintWhole(0);
}

void DisplayService::computeView(int lw, int lh, int sw, int sh) {
    ViewGeometry& v = state_.view;
    const ViewSize view =
        computeViewSize(lw, lh, sw, sh, static_cast<ViewScaling>(state_.fullScreenScaling & 3),
                        v.maximized && !v.fullScreen, globals_.desktopWidth, globals_.desktopHeight);
    const bool changed = view.width != v.viewWidth || view.height != v.viewHeight;
    v.viewWidth = view.width;
    v.viewHeight = view.height;
    v.viewMode = static_cast<int>(view.mode);
    if (changed) reallocateScaleBuffer(view.width, view.height);
    updateViewOffset();
}

int DisplayService::setFullScreen(bool on, bool keepMode) {
    if (state_.view.fullScreen == on) return 0;
    if (on) {
        state_.view.fullScreen = true;
        enterFullScreen(keepMode);
    } else {
        leaveFullScreen(keepMode);
        state_.view.fullScreen = false;
        state_.view.maximized = false;
        updateViewOffset();
    }
    return 1;
}

void DisplayService::enterFullScreen(bool keepMode) {
    ViewGeometry& v = state_.view;
    const WindowRecord& main = state_.windows[0];
    v.savedViewWidth = v.viewWidth;
    v.savedViewHeight = v.viewHeight;
    v.savedScreenWidth = v.screenWidth;
    v.savedScreenHeight = v.screenHeight;

    const int desktopWidth = globals_.desktopWidth, desktopHeight = globals_.desktopHeight;
    const int depth = globals_.desktopBits > 0 ? globals_.desktopBits : 32;
    std::optional<platform::DisplayMode> mode;
    if (state_.changeDisplayMode)
        mode = chooseFullScreenMode(screen_.displayModes(), desktopWidth, desktopHeight, main.width,
                                    main.height, depth);
    v.screenWidth = mode ? mode->width : desktopWidth;
    v.screenHeight = mode ? mode->height : desktopHeight;
    computeView(main.width, main.height, v.screenWidth, v.screenHeight);

    // With the mode switch on, the screen size must be a mode of the display in the full-screen depth (the
    // desktop's own size is, when no smaller mode fits); with it off the desktop stays as it is.
    platform::DisplayMode wanted{v.screenWidth, v.screenHeight, depth, std::max(globals_.desktopRefresh, 0)};
    bool listed = !state_.changeDisplayMode;
    if (state_.changeDisplayMode)
        for (const platform::DisplayMode& m : screen_.displayModes())
            listed =
                listed || (m.width == wanted.width && m.height == wanted.height && m.bitsPerPixel == depth);
    if (!listed) {
        const int width = v.screenWidth, height = v.screenHeight;
        failFullScreen(keepMode);
        showMessage(messages_, "", builtInText(kNoFullScreenMode), {width, height});
        return;
    }
    if (!screen_.setFullScreen(0, true, state_.changeDisplayMode ? &wanted : nullptr)) {
        failFullScreen(keepMode);
        errors_.report(error_code::kDisplayModeChange, {}, false);
        return;
    }
    // The desktop's full screen may give another size than asked for: the view follows what is shown.
    const platform::WindowState shown = screen_.state(0);
    if (shown.clientWidth > 0 && shown.clientHeight > 0 &&
        (shown.clientWidth != v.screenWidth || shown.clientHeight != v.screenHeight)) {
        v.screenWidth = shown.clientWidth;
        v.screenHeight = shown.clientHeight;
        computeView(main.width, main.height, v.screenWidth, v.screenHeight);
    }
    screen_.setCursorPosition(0, v.screenWidth / 2, v.screenHeight / 2);
}

// A full screen that could not be made leaves it whole, the windowed view included (the original skipped
// restoring the sizes here, so the window kept the full-screen view).
void DisplayService::failFullScreen(bool keepMode) {
    leaveFullScreen(keepMode);
    state_.view.fullScreen = false;
    state_.view.maximized = false;
    updateViewOffset();
}

void DisplayService::leaveFullScreen(bool) {
    // The mode is always given back: the desktop restores it when a full-screen window leaves.
    ViewGeometry& v = state_.view;
    v.viewWidth = v.savedViewWidth;
    v.viewHeight = v.savedViewHeight;
    v.screenWidth = v.savedScreenWidth;
    v.screenHeight = v.savedScreenHeight;
    v.savedViewWidth = v.savedViewHeight = v.savedScreenWidth = v.savedScreenHeight = 0;
    if (screen_.state(0).fullScreen) screen_.setFullScreen(0, false, nullptr);
    if (state_.windows[0].exists) screen_.setClientSize(0, v.viewWidth, v.viewHeight);
    reallocateScaleBuffer(v.viewWidth, v.viewHeight);
    repaintWhole(0);
}

void DisplayService::toggleFullScreen() {
    (void)setFullScreen(!state_.view.fullScreen, false);
}

// The main window's client changed size: in full screen and maximised the screen is the new client and the
// view follows it; otherwise (the player resized the window) the client keeps the logical aspect and becomes
// the view.
void DisplayService::mainWindowResized(int width, int height) {
    ViewGeometry& v = state_.view;
    const WindowRecord& main = state_.windows[0];
    if (width <= 0 || height <= 0) return;
    // A desktop sizes a full-screen window when it gets to it: the screen is what arrives.
    if (v.fullScreen) {
        if (width == v.screenWidth && height == v.screenHeight) return;
        v.screenWidth = width;
        v.screenHeight = height;
        computeView(main.width, main.height, width, height);
        return;
    }
    if (v.maximized) {
        v.screenWidth = width;
        v.screenHeight = height;
        computeView(main.width, main.height, width, height);
        return;
    }
    const ClientSize fitted = keepAspect(v.viewWidth, v.viewHeight, width, height, main.width, main.height,
                                         globals_.desktopWidth, globals_.desktopHeight);
    if (fitted.width != width || fitted.height != height)
        screen_.setClientSize(0, fitted.width, fitted.height);
    if (fitted.width == v.viewWidth && fitted.height == v.viewHeight) return;
    v.viewWidth = v.screenWidth = fitted.width;
    v.viewHeight = v.screenHeight = fitted.height;
    reallocateScaleBuffer(fitted.width, fitted.height);
    updateViewOffset();
}

void DisplayService::mainWindowMaximized() {
    ViewGeometry& v = state_.view;
    if (v.fullScreen || v.maximized) return;
    v.maximized = true;
    v.savedViewWidth = v.viewWidth;
    v.savedViewHeight = v.viewHeight;
    v.savedScreenWidth = v.screenWidth;
    v.savedScreenHeight = v.screenHeight;
    const platform::WindowState shown = screen_.state(0);
    if (shown.clientWidth > 0 && shown.clientHeight > 0)
        mainWindowResized(shown.clientWidth, shown.clientHeight);
}

void DisplayService::mainWindowRestored() {
    ViewGeometry& v = state_.view;
    if (v.fullScreen || !v.maximized) return;
    v.maximized = false;
    v.viewWidth = v.savedViewWidth;
    v.viewHeight = v.savedViewHeight;
    v.screenWidth = v.savedScreenWidth;
    v.screenHeight = v.savedScreenHeight;
    reallocateScaleBuffer(v.viewWidth, v.viewHeight);
    updateViewOffset();
}

}  // namespace qalen::display
