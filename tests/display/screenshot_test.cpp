/*
 * Checks that encodeScreenshotPng turns a BGRA image into a PNG that holds only the red, green and
 * blue channels, whatever each pixel's alpha. It also checks that the encoder fails for an empty
 * image, with a message, and for one whose pixel count does not match width times height. libpng's
 * simplified read API decodes the result so the bytes can be compared.
 */
#include "display/screenshot.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace qalen {
namespace {

TEST(Screenshot, EncodesTheVisibleColoursAsRgb) {
    platform::BgraImage image{
        3, 2, {0xFF102030u, 0x00405060u, 0x80FFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u}};
    Bytes png;
    std::string error;
    ASSERT_TRUE(encodeScreenshotPng(image, png, error)) << error;

    png_image decoded;
    // The simplified png_image API needs a zeroed struct with its version set before begin_read.
    std::memset(&decoded, 0, sizeof decoded);
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()));
    EXPECT_EQ(decoded.width, 3u);
    EXPECT_EQ(decoded.height, 2u);
    EXPECT_EQ(decoded.format & PNG_FORMAT_FLAG_ALPHA,
              0u);  // the alpha byte is not part of what the screen shows
    // Asking for RGB gives three bytes per pixel, so rgb holds 3 x 2 x 3 = 18 bytes; the pixel
    // 0x00405060 has alpha 0 and must still come out as 40 50 60.
    decoded.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
    ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0xFF, 0xFF,  //
                                              0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}));
}

TEST(Screenshot, RefusesAnEmptyOrInconsistentPicture) {
    Bytes png;
    std::string error;
    EXPECT_FALSE(encodeScreenshotPng(platform::BgraImage{}, png, error));
    EXPECT_EQ(error, "there is no picture to save");
    // A 2 x 2 picture needs four pixels, so three is inconsistent; only the refusal is checked,
    // not the message.
    EXPECT_FALSE(encodeScreenshotPng(platform::BgraImage{2, 2, {1, 2, 3}}, png, error));
}

}  // namespace
}  // namespace qalen
