// Pixel buffers: 32-bit BGRA pixels (0xAARRGGBB read as a little-endian uint32_t), rows top-down, stride
// width * 4 bytes. Every buffer holds one spare row and one spare pixel past the picture, which the scalers
// may read; the storage is not cleared, so whoever makes a picture writes every pixel or clears it.
//
// Sizes are checked in 64 bits: a width above 8192, a size of 0 or below, or a picture too large to hold is
// refused with the "too large" message and error 100010, and a failed allocation reports error 104030, both
// with the stop flag. Nothing is allocated then and the caller's buffer stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/error_report.hpp"
#include "base/message_sink.hpp"

namespace qalen::graphics {

inline constexpr std::int64_t kMaxPictureWidth = 8192;
// The message of a refused size, with the width and height asked for (UTF-8 here, CP932 when shown).
inline constexpr std::string_view kPictureTooLargeText = "ＣＧサイズが大きすぎます。X=%d, Y=%d";

enum class PixelAllocationFailure {
    None,
    TooLarge,  // wider than 8192, empty, or too large to address
    NoMemory,  // the system refused the memory
};

class PixelBuffer {
  public:
    PixelBuffer() = default;
    PixelBuffer(PixelBuffer&&) noexcept = default;
    PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return data_ == nullptr; }
    std::uint32_t* data() { return data_.get(); }
    const std::uint32_t* data() const { return data_.get(); }
    std::uint32_t* row(std::int64_t y) { return data_.get() + y * width_; }
    const std::uint32_t* row(std::int64_t y) const { return data_.get() + y * width_; }
    // The pixels of the picture (without the spare row).
    std::size_t pixelCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    void clear(std::uint32_t pixel = 0);
    void release() {
        data_.reset();
        width_ = height_ = 0;
    }

  private:
    friend PixelAllocationFailure try_allocate_pixels(PixelBuffer&, std::int64_t, std::int64_t);
    std::unique_ptr<std::uint32_t[]> data_;
    int width_ = 0;
    int height_ = 0;
};

// What went wrong, without reporting: for callers that report in their own words.
PixelAllocationFailure try_allocate_pixels(PixelBuffer& buffer, std::int64_t width, std::int64_t height);

// Allocates buffers and reports refusals the engine's way.
class PixelAllocator {
  public:
    PixelAllocator(ErrorReporter& errors, MessageSink& messages) : errors_(errors), messages_(messages) {}

    // Makes `buffer` a new picture of width x height (not cleared). False after reporting when it cannot;
    // `buffer` is then unchanged. `noMemoryCode` is the error of a refused allocation (the image loaders
    // report 100010 where everyone else reports 104030).
    bool allocate(PixelBuffer& buffer, std::int64_t width, std::int64_t height,
                  int noMemoryCode = kDefaultNoMemoryCode);

    void reportFailure(PixelAllocationFailure failure, std::int64_t width, std::int64_t height,
                       int noMemoryCode = kDefaultNoMemoryCode);

    static constexpr int kDefaultNoMemoryCode = 104030;

  private:
    ErrorReporter& errors_;
    MessageSink& messages_;
};

}  // namespace qalen::graphics
