// The compression and PNG libraries the engine calls, bound through one table of operations.
//
// The engine reaches zlib, Snappy and the PNG decoder only through a SupportLibraries value owned by whoever
// owns the data subsystem. linkedSupportLibraries() binds the distribution's libraries; tests replace single
// operations to make them fail. An empty operation stands for an entry point that is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen::data {

// Results of the zlib operations: zlib's own values, which the callers test.
inline constexpr int kZlibOk = 0;
inline constexpr int kZlibDataError = -3;    // corrupt stream
inline constexpr int kZlibMemoryError = -4;  // lack of memory
inline constexpr int kZlibBufferError = -5;  // destination too small

// Results of the Snappy operations (the snappy C interface's status values).
inline constexpr int kSnappyOk = 0;
inline constexpr int kSnappyInvalidInput = 1;
inline constexpr int kSnappyBufferTooSmall = 2;

// Results of PngDecoder::preload.
inline constexpr int kPngOk = 0;
inline constexpr int kPngUnreadable = 101;  // not a PNG, or a header the decoder cannot read (error 100200)
inline constexpr int kPngTooLarge = 102;    // wider or taller than a layer may be (error 100091)
inline constexpr int kPngFailed = 103;      // any other failure; the caller fails quietly

inline constexpr int kMaxImageSide = 8192;

// One PNG image between preload and end. Not re-entrant: one decoder per image.
class PngDecoder {
  public:
    virtual ~PngDecoder() = default;
    // Reads the header and keeps the image. `opaque` is non-zero when the image has no transparency.
    virtual int preload(std::string_view fileName, ByteSpan file, int& width, int& height,
                        std::uint8_t& opaque) = 0;
    // Writes the image as 32-bit pixels, bytes B, G, R, A, rows top-down, `stride` bytes apart. Returns false
    // when the image data turned out damaged (the rows already written stay, the rest is transparent black).
    virtual bool load(std::uint8_t* pixels, int height, std::size_t stride) = 0;
    // Releases the image; called after every preload that returned kPngOk.
    virtual void end() = 0;
};

struct SupportLibraries {
    // zlib stream operations. `destLength` holds the room on entry and the bytes written on return.
    std::function<int(std::uint8_t* dest, std::size_t& destLength, const std::uint8_t* source,
                      std::size_t sourceLength)>
        zlibDecompress;
    std::function<int(std::uint8_t* dest, std::size_t& destLength, const std::uint8_t* source,
                      std::size_t sourceLength, int level)>
        zlibCompress;
    std::function<std::size_t(std::size_t sourceLength)> zlibCompressBound;

    // Raw Snappy blocks.
    std::function<std::size_t(std::size_t sourceLength)> snappyCompressedLength;
    std::function<int(const std::uint8_t* source, std::size_t sourceLength, std::uint8_t* dest,
                      std::size_t& destLength)>
        snappyCompress;
    std::function<int(const std::uint8_t* compressed, std::size_t length, std::size_t& uncompressedLength)>
        snappyUncompressedLength;
    std::function<int(const std::uint8_t* compressed, std::size_t length, std::uint8_t* dest,
                      std::size_t& destLength)>
        snappyUncompress;

    // A fresh PNG decoder for one image.
    std::function<std::unique_ptr<PngDecoder>()> pngDecoder;
    // Encodes 32-bit pixels (bytes B, G, R, A, rows top-down, `stride` bytes apart) as a PNG file: RGBA when
    // `hasAlpha`, otherwise RGB; `level` is the zlib level 0 to 9. False when the image cannot be encoded.
    std::function<bool(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool hasAlpha,
                       int level, Bytes& out)>
        pngEncode;
};

// The table bound to the linked zlib, snappy and libpng.
SupportLibraries linkedSupportLibraries();

// The start-up messages (engine text) for entry points missing from the table, in the order they are looked
// up.
std::vector<std::string> missingEntryPointMessages(const SupportLibraries& libraries);
// Whether the Snappy operations the engine needs are all there; start-up stops after the pack set when not.
bool snappyAvailable(const SupportLibraries& libraries);

// Convenience wrappers for whole buffers. zlibInflate returns the library's result; `out` keeps its size and
// `produced` receives the bytes written.
int zlibInflate(const SupportLibraries& libraries, ByteSpan source, std::uint8_t* out, std::size_t room,
                std::size_t& produced);
// Compresses into a new buffer; returns kZlibOk or the library's error.
int zlibDeflate(const SupportLibraries& libraries, ByteSpan source, int level, Bytes& out);

}  // namespace qalen::data
