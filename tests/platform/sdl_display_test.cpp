// The desktop display on SDL's offscreen driver: windows, their state, and presented pictures reaching both
// the kept copy and the window surface.
#include "platform/sdl/sdl_display.hpp"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sdl_fixture.hpp"

namespace qalen::platform {
namespace {

// Packs an opaque pixel with red in bits 16-23, green in bits 8-15 and blue in the low byte, so
// bgra(10, 20, 30) gives 0xFF0A141E.
std::uint32_t bgra(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// Opaque black: what a window's kept copy holds before anything is presented on it and after its
// size changes.
constexpr std::uint32_t kBlack = 0xFF000000u;

class SdlDisplayTest : public test::SdlFixture {
  protected:
    // The fixture's TearDown calls this before SDL_Quit, so the display and its windows are
    // destroyed while SDL is still running.
    void releaseSdlObjects() override { display.reset(); }

    // The colour the window shows at (x, y) (its texture, read back through the renderer), as a BGRA pixel.
    std::uint32_t surfacePixel(int index, int x, int y) {
        const BgraImage shown = display->shownPicture(index);
        // Coordinates outside the shown picture give 0, which no opaque expected pixel equals, so
        // a picture of the wrong size fails the comparison.
        if (x >= shown.width || y >= shown.height) return 0;
        // The alpha byte is forced to 0xFF so only the colour is compared with the opaque expected
        // values.
        return shown.pixels[static_cast<std::size_t>(y * shown.width + x)] | 0xFF000000u;
    }

    // A new display for each test; releaseSdlObjects resets it before SDL shuts down.
    std::unique_ptr<SdlDisplay> display = std::make_unique<SdlDisplay>();
};

TEST_F(SdlDisplayTest, WindowsAreMadeWithTheirTitleSizeAndStyleAndGoAway) {
    WindowStyle style;
    style.resizable = true;
    ASSERT_TRUE(display->createWindow(0, "メイン", 320, 240, style));
    WindowState s = display->state(0);
    EXPECT_TRUE(s.created);
    EXPECT_FALSE(s.visible);  // shown only when the engine asks
    EXPECT_EQ(s.title, "メイン");
    EXPECT_EQ(s.clientWidth, 320);
    EXPECT_EQ(s.clientHeight, 240);
    EXPECT_TRUE(s.style.resizable);
    // The SDL window ID maps back to slot 0, the lookup that lets input name the window an event
    // belongs to.
    EXPECT_EQ(display->indexOfWindowId(SDL_GetWindowID(display->window(0))), 0);

    display->show(0, true);
    display->setTitle(0, "改題");
    // Changing the client size also replaces the kept copy with a black picture of the new size,
    // as the checks below show.
    display->setClientSize(0, 200, 100);
    s = display->state(0);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.title, "改題");
    EXPECT_EQ(s.clientWidth, 200);
    EXPECT_EQ(s.clientHeight, 100);
    BgraImage frame = display->lastFrame(0);
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(frame.height, 100);
    EXPECT_EQ(frame.pixels, std::vector<std::uint32_t>(200 * 100, kBlack));

    // After destruction the slot reports not created, an empty copy and a null window.
    display->destroyWindow(0);
    EXPECT_FALSE(display->state(0).created);
    EXPECT_TRUE(display->lastFrame(0).pixels.empty());
    EXPECT_EQ(display->window(0), nullptr);
}

TEST_F(SdlDisplayTest, RefusesWindowsOutsideTheSlotsOrWithoutArea) {
    struct Case {
        int index, width, height;
    };
    // -1 and kMaxWindows are each one step outside the valid slots; a width of 0 or a negative
    // height gives no area, so each is refused.
    for (Case c : {Case{-1, 10, 10}, Case{kMaxWindows, 10, 10}, Case{1, 0, 10}, Case{1, 10, -5}}) {
        EXPECT_FALSE(display->createWindow(c.index, "", c.width, c.height, WindowStyle{}))
            << c.index << " " << c.width << "x" << c.height;
    }
    EXPECT_FALSE(display->state(1).created);
    // Calls on a window that does not exist do nothing.
    display->setTitle(2, "x");
    display->show(2, true);
    std::uint32_t pixel = bgra(1, 2, 3);
    // A 1x1 picture with a 4-byte stride, shown at (0, 0) on the empty slot 2; it must neither
    // crash nor create the window.
    display->present(2, reinterpret_cast<const std::uint8_t*>(&pixel), 1, 1, 4, 0, 0);
    EXPECT_FALSE(display->state(2).created);
}

TEST_F(SdlDisplayTest, PresentedPicturesReachTheKeptCopyAndTheWindowClipped) {
    ASSERT_TRUE(display->createWindow(1, "", 4, 3, WindowStyle{}));
    display->show(1, true);
    // A 2x2 picture inside a wider buffer (stride 3 pixels), shown at (1, 1), then again at (-1, 2) where
    // only its top-right pixel lands, at (0, 2); a third time wholly outside.
    std::vector<std::uint32_t> source = {bgra(10, 20, 30), bgra(40, 50, 60),    0xDEADBEEF,
                                         bgra(70, 80, 90), bgra(100, 110, 120), 0xDEADBEEF};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
    // The stride is in bytes: 12 bytes are three 4-byte pixels, so each row skips its 0xDEADBEEF
    // padding. At (1, 1) the picture fills x 1 and 2 of rows 1 and 2.
    display->present(1, bytes, 2, 2, 12, 1, 1);
    // At (-1, 2) the left column falls at x = -1 and the bottom row at y = 3, both outside the 4x3
    // window, so only bgra(40, 50, 60) lands, at (0, 2).
    display->present(1, bytes, 2, 2, 12, -1, 2);
    // x = 4 equals the window's width, so nothing lands and the frame stays as it was.
    display->present(1, bytes, 2, 2, 12, 4, 0);
    const std::uint32_t k = kBlack;
    // Row 0 is untouched, row 1 holds the first picture's top row, row 2 starts with the second
    // present's pixel followed by the first picture's bottom row.
    const std::vector<std::uint32_t> expected = {k,
                                                 k,
                                                 k,
                                                 k,  //
                                                 k,
                                                 bgra(10, 20, 30),
                                                 bgra(40, 50, 60),
                                                 k,  //
                                                 bgra(40, 50, 60),
                                                 bgra(70, 80, 90),
                                                 bgra(100, 110, 120),
                                                 k};
    EXPECT_EQ(display->lastFrame(1).pixels, expected);
    // The window's own texture must match the kept copy pixel for pixel.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(surfacePixel(1, x, y), expected[y * 4 + x]) << "at " << x << "," << y;
}

TEST_F(SdlDisplayTest, AWindowResizedFromOutsideStartsBlackAndRepaintsFromItsCopy) {
    ASSERT_TRUE(display->createWindow(0, "", 2, 2, WindowStyle{}));
    std::vector<std::uint32_t> red(4, bgra(255, 0, 0));
    display->present(0, reinterpret_cast<const std::uint8_t*>(red.data()), 2, 2, 8, 0, 0);
    display->clientResized(0, 2, 2);  // the same size keeps the picture
    EXPECT_EQ(display->lastFrame(0).pixels, red);
    // A new size throws the old picture away instead of cropping it: 3x1 gives three black pixels.
    display->clientResized(0, 3, 1);
    EXPECT_EQ(display->lastFrame(0).pixels, std::vector<std::uint32_t>(3, kBlack));
}

}  // namespace
}  // namespace qalen::platform
