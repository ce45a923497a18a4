#include "graphics/pixel_buffer.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "base/error_codes.hpp"
#include "base/show_message.hpp"

namespace qalen::graphics {

namespace {

// The largest picture we agree to hold: its bytes, spare row included, must be addressable and fit the
// 32-bit sizes the rest of the engine stores (a 32-bit process could not have held more either).
constexpr std::uint64_t kMaxPictureBytes = std::numeric_limits<std::uint32_t>::max();

// The pixels a w x h picture occupies with its spare row and spare pixel; 0 when it cannot be held.
std::uint64_t storagePixels(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureWidth) return 0;
    const std::uint64_t rows = static_cast<std::uint64_t>(height) + 1;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    if (rows > kMaxPictureBytes / (w * 4)) return 0;
    const std::uint64_t pixels = w * rows + 1;
    if (pixels * 4 > kMaxPictureBytes) return 0;
    return pixels;
}

}  // namespace

void PixelBuffer::clear(std::uint32_t pixel) {
    if (data_) std::fill_n(data_.get(), pixelCount(), pixel);
}

PixelAllocationFailure try_allocate_pixels(PixelBuffer& buffer, std::int64_t width, std::int64_t height) {
    const std::uint64_t pixels = storagePixels(width, height);
    if (pixels == 0) return PixelAllocationFailure::TooLarge;
    std::unique_ptr<std::uint32_t[]> data(new (std::nothrow) std::uint32_t[pixels]);
    if (!data) return PixelAllocationFailure::NoMemory;
    buffer.data_ = std::move(data);
    buffer.width_ = static_cast<int>(width);
    buffer.height_ = static_cast<int>(height);
    return PixelAllocationFailure::None;
}

bool PixelAllocator::allocate(PixelBuffer& buffer, std::int64_t width, std::int64_t height,
                              int noMemoryCode) {
    const PixelAllocationFailure failure = try_allocate_pixels(buffer, width, height);
    if (failure == PixelAllocationFailure::None) return true;
    reportFailure(failure, width, height, noMemoryCode);
    return false;
}

void PixelAllocator::reportFailure(PixelAllocationFailure failure, std::int64_t width, std::int64_t height,
                                   int noMemoryCode) {
    if (failure == PixelAllocationFailure::TooLarge) {
        showMessage(messages_, "", builtInText(kPictureTooLargeText), {width, height});
        errors_.report(error_code::kOutOfMemory, {}, true);
    } else if (failure == PixelAllocationFailure::NoMemory) {
        errors_.report(noMemoryCode, {std::string()}, true);
    }
}

}  // namespace qalen::graphics
