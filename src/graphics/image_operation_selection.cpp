/*
 * Holds the priority table of the image selectors and the search over it. Each entry gives a
 * selector, the largest value its main parameter may take (or none), the error reported for a
 * rectangle argument and the error reported for a missing first destination. The small builders
 * cover the common shapes of entry. select_image_operation walks the table in order and returns
 * the first entry whose argument is present, passing over the font slot selector.
 */
#include "graphics/image_operation_selection.hpp"

#include <array>

#include "base/error_codes.hpp"

namespace qalen::graphics {

namespace {

using namespace image_selector;
using namespace error_code;

constexpr ImageSelection anyValue(int selector) {
    return {selector, std::nullopt, 0, 0};
}
constexpr ImageSelection upTo(int selector, std::int64_t maximum) {
    return {selector, maximum, 0, 0};
}
constexpr ImageSelection placed(int selector) {
    return {selector, std::nullopt, 0, kNeedsDestination};
}

// The order here is the priority, not the argument numbers. For example, a request giving both
// kBrightness (42) and kCompose (34) runs brightness, because brightness comes earlier in this
// table.
constexpr std::array kSelections{
    anyValue(kResizeNearest),
    anyValue(kResizeBilinear),
    anyValue(kResizeBicubic),
    anyValue(kResizeSupersampled),
    anyValue(kResizeLanczos),
    ImageSelection{kRotate, std::nullopt, kRotationRectangle, 0},
    ImageSelection{kRotateBilinear, std::nullopt, kRotationRectangle, 0},
    upTo(kSaturation, 256),
    upTo(kBalance, 0xFFFFFF),
    upTo(kSepia, 0xFFFFFF),
    upTo(kBrightness, 256),
    upTo(kThreshold, 256),
    upTo(kFlip, 1),
    upTo(kMirror, 1),
    ImageSelection{kMosaic, 256, kMosaicRectangle, 0},
    upTo(kWeightedBlur, 256),
    upTo(kRowBlur, 256),
    upTo(kColumnBlur, 256),
    upTo(kBoxBlur, 256),
    upTo(kShadow, 256),
    upTo(kAlphaBlur, 256),
    ImageSelection{kShuffle, 256, kNoiseRectangle, 0},
    anyValue(kRowWave),
    anyValue(kColumnWave),
    anyValue(kWave),
    anyValue(kSwirl),
    upTo(kNegative, 1),
    anyValue(kFillOpaque),
    anyValue(kFillAlpha),
    anyValue(kFillPixel),
    anyValue(kRamp),
    anyValue(kFontSlot),
    anyValue(kDrawText),
    placed(kCompose),
    placed(kComposeBoth),
    placed(kCrossFade),
    placed(kNothing),
    placed(kKeepDifferent),
    placed(kKeepEqual),
    upTo(kTrim, 15),
    anyValue(kMargins),
    ImageSelection{kCopyWithProperties, std::nullopt, 0, kCopyNeedsDestination},
    ImageSelection{kCopy, std::nullopt, 0, kCopyNeedsDestination},
    ImageSelection{kExchange, std::nullopt, kExchangeRectangle, kExchangeNeedsDestination},
    ImageSelection{kExchangeWithProperties, std::nullopt, kExchangeRectangle, kExchangeNeedsDestination},
    anyValue(kGpuUpload),
    anyValue(kGpuRender),
};

}  // namespace

std::span<const ImageSelection> image_selections() {
    return kSelections;
}

const ImageSelection* select_image_operation(const std::function<bool(int)>& present) {
    // The font slot entry is skipped, so a request giving it together with kDrawText still selects
    // kDrawText.
    for (const ImageSelection& s : kSelections)
        if (s.selector != kFontSlot && present(s.selector)) return &s;
    return nullptr;
}

}  // namespace qalen::graphics
