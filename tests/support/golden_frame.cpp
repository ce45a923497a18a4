/*
 * Compares a window frame with a golden PNG, or rewrites that PNG when golden updating is on.
 * Pictures go out through the screenshot encoder and come back through the linked PNG decoder. A
 * golden file that is missing or fails to decode reads as a zero-width image, which the comparison
 * reports as absent. On a size mismatch only the actual frame is saved. When pixels differ, the
 * actual frame and a black-and-white difference image are written to golden-failures under the
 * build folder.
 */
#include "support/golden_frame.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/png_decoder.hpp"
#include "display/screenshot.hpp"
#include "support/golden.hpp"

namespace qalen::test {

namespace {

// Keeps the three colour bytes of a BGRA pixel and drops alpha, so frames that differ only in
// alpha still match.
constexpr std::uint32_t kColour = 0x00FFFFFFu;

bool writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Returns true only if the stream is still good after the write. Failing to create the folder
    // throws instead of returning false.
    return static_cast<bool>(out);
}

bool writePng(const std::filesystem::path& path, const platform::BgraImage& image) {
    Bytes png;
    std::string error;
    return encodeScreenshotPng(image, png, error) && writeFile(path, png);
}

// The golden picture, or an empty one when the file is missing or unreadable.
platform::BgraImage readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::BgraImage image;
    if (file.empty()) return image;
    const auto decoder = data::makeLinkedPngDecoder();
    int width = 0, height = 0;
    std::uint8_t opaque = 0;
    // A nonzero result from preload means the header was refused, and the image stays empty.
    if (decoder->preload(path.string(), ByteSpan(file.data(), file.size()), width, height, opaque) != 0)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Decodes straight into the pixel vector: height rows of width*4 bytes each, so a 640x480
    // picture takes 1,228,800 bytes.
    const bool ok = decoder->load(reinterpret_cast<std::uint8_t*>(image.pixels.data()), height,
                                  static_cast<std::size_t>(width) * 4);
    // end is called whether or not load succeeded. A failed load throws away the partly filled
    // picture.
    decoder->end();
    if (!ok) image = {};
    return image;
}

}  // namespace

::testing::AssertionResult matchesGoldenFrame(const std::string& name, const platform::BgraImage& frame) {
    const std::filesystem::path golden = goldenPath(name + ".png");
    if (updatingGoldenFiles()) {
        if (!writePng(golden, frame)) return ::testing::AssertionFailure() << "could not write " << golden;
        return ::testing::AssertionSuccess() << "updated " << golden;
    }
    const platform::BgraImage expected = readPng(golden);
    // A width of zero stands for both a missing and an undecodable golden file.
    if (expected.width == 0)
        return ::testing::AssertionFailure()
               << "no golden frame " << golden << " (run with QALEN_UPDATE_GOLDEN=1 to create it)";
    const std::filesystem::path failures = std::filesystem::path(QALEN_BINARY_DIR) / "golden-failures";
    const std::filesystem::path actualPath = failures / (name + ".actual.png");
    if (expected.width != frame.width || expected.height != frame.height) {
        writePng(actualPath, frame);
        return ::testing::AssertionFailure() << name << ": the frame is " << frame.width << "x" << frame.height
                                             << ", the golden one " << expected.width << "x" << expected.height
                                             << "; the frame is in " << actualPath;
    }
    platform::BgraImage difference{frame.width, frame.height, std::vector<std::uint32_t>(frame.pixels.size())};
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const bool same = (frame.pixels[i] & kColour) == (expected.pixels[i] & kColour);
        difference.pixels[i] = same ? 0xFF000000u : 0xFFFFFFFFu;
        // The post-increment tests the count before adding to it, so first is set only for the
        // earliest differing pixel.
        if (!same && differing++ == 0) first = i;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::filesystem::path differencePath = failures / (name + ".difference.png");
    writePng(actualPath, frame);
    writePng(differencePath, difference);
    // first is split into x and y by the frame width: index 1285 in a 640-wide frame is (5, 2).
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ, the first at (" << first % frame.width << ", "
           << first / frame.width << "): " << std::hex << (frame.pixels[first] & kColour) << " instead of "
           << (expected.pixels[first] & kColour) << std::dec << "; see " << actualPath << " and " << differencePath;
}

}  // namespace qalen::test
