// The main window's geometry as plain arithmetic: the view a canvas is shown in for a screen, the display
// mode full screen picks, and the client size a user's resize becomes when the aspect ratio is kept.
#pragma once

#include <optional>
#include <vector>

#include "platform/display.hpp"

namespace qalen::display {

// How the view follows the screen: the full-screen scaling setting after its mapping.
enum class ViewScaling { None = 0, Fit = 1, Fill = 2, Stretch = 3 };
// The view mode it gives: unscaled, fitted by width, fitted by height, stretched.
enum class ViewMode { Unscaled = 0, FitWidth = 1, FitHeight = 2, Stretched = 3 };

struct ViewSize {
    int width = 0, height = 0;
    ViewMode mode = ViewMode::Unscaled;
};

// The view of a logical lw x lh canvas on a sw x sh screen. A maximised window (not full screen) always fits.
// A view larger than the desktop becomes half the desktop (except when filling, which may overflow the
// screen on purpose). A logical size of 0 counts as 1.
ViewSize computeViewSize(int lw, int lh, int sw, int sh, ViewScaling scaling, bool maximizedWindow,
                         int desktopWidth, int desktopHeight);

// The smallest display mode of the desktop's aspect ratio (compared as width * 1000 / height) that holds the
// logical size in `bitsPerPixel`; nullopt when none does. At most the first 10000 modes are looked at.
std::optional<platform::DisplayMode> chooseFullScreenMode(const std::vector<platform::DisplayMode>& modes,
                                                          int desktopWidth, int desktopHeight, int lw, int lh,
                                                          int bitsPerPixel);

// A user resize of a window whose client was oldWidth x oldHeight to newWidth x newHeight, with the aspect
// lw : lh kept: the dimension that changed more was dragged and the other follows (rounded to nearest), and
// the result is limited to maxWidth x maxHeight with the aspect kept.
struct ClientSize {
    int width = 0, height = 0;
};
ClientSize keepAspect(int oldWidth, int oldHeight, int newWidth, int newHeight, int lw, int lh, int maxWidth,
                      int maxHeight);

// The smallest client a user may shrink the main window to: a quarter of the smaller logical side, at the
// logical aspect.
ClientSize minimumClient(int lw, int lh);

}  // namespace qalen::display
