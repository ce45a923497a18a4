// Which operation the image operation command runs: the first selector argument present, in a fixed order of
// priority (not the order of the argument numbers), with what each one requires of its other arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qalen::graphics {

// The selector arguments by number.
namespace image_selector {
inline constexpr int kResizeNearest = 24, kResizeBilinear = 25, kResizeBicubic = 26, kResizeSupersampled = 27,
                     kResizeLanczos = 28, kRotate = 29, kRotateBilinear = 30, kSaturation = 31, kBalance = 32,
                     kSepia = 33, kCompose = 34, kComposeBoth = 35, kCrossFade = 36, kNothing = 37,
                     kKeepDifferent = 38, kKeepEqual = 39, kTrim = 40, kMargins = 41, kBrightness = 42,
                     kThreshold = 43, kFlip = 44, kMirror = 45, kMosaic = 46, kWeightedBlur = 47,
                     kRowBlur = 48, kColumnBlur = 49, kBoxBlur = 50, kShadow = 51, kAlphaBlur = 52,
                     kShuffle = 53, kRowWave = 54, kColumnWave = 55, kWave = 56, kNegative = 57,
                     kFillOpaque = 58, kFillAlpha = 59, kFillPixel = 60, kRamp = 61, kSwirl = 62,
                     kFontSlot = 63, kDrawText = 64, kCopyWithProperties = 65, kCopy = 66, kExchange = 67,
                     kExchangeWithProperties = 68, kGpuUpload = 69, kGpuRender = 70;
}  // namespace image_selector

struct ImageSelection {
    int selector = 0;
    std::optional<std::int64_t> maximum;  // the main parameter's largest value, when it is checked
    int rectangleError = 0;               // reported when a rectangle argument is given; 0: they are allowed
    int destinationError = 0;             // reported without a first destination; 0: none is needed
};

// Every selector in the order of priority (the font slot selector 63 among them).
std::span<const ImageSelection> image_selections();

// The first selector present (`present(n)` says whether argument n was given) other than the font slot
// selector, which never ends the search; null when none is.
const ImageSelection* select_image_operation(const std::function<bool(int)>& present);

}  // namespace qalen::graphics
