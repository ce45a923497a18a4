// Writing a rasterised character into pixels: coverage sampling, gradients, orientations, writing modes and
// the cells that are not written.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "text/fake_rasterizer.hpp"
#include "text/glyph_cell.hpp"

namespace qalen::test {
namespace {

using text::CellStyle;
using text::InkBitmap;
using text::write_cell;

InkBitmap inkOfSide(int size) {
    InkBitmap ink;
    ink.resize(InkBitmap::side_for(size));
    return ink;
}

void inkRect(InkBitmap& ink, int x0, int y0, int x1, int y1) {  // inclusive
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.set_ink(x, y);
}

TEST(GlyphCell, AntialiasedCoverageSamplesFourByFourBlocks) {
    // Size 4, cell height 8: q = 200, so output row r reads bitmap rows 2r..2r+3.
    InkBitmap ink = inkOfSide(4);
    inkRect(ink, 0, 0, 3, 1);  // 8 ink pixels in the first block
    inkRect(ink, 4, 4, 7, 7);  // a full block, two rows further down
    graphics::PixelBuffer p = pictureOf(4, 8, 0x12345678);
    CellStyle style;
    style.size = 4;
    style.cellHeight = 8;
    style.colour1 = style.colour2 = 0x102030;
    ASSERT_TRUE(write_cell(p, 0, 0, ink, style));
    const std::array<std::array<int, 4>, 4> alpha = {{
        {144, 0, 0, 0},  // rows 0..3: eight ink pixels in columns 0..3
        {0, 144, 0, 0},  // rows 2..5: half of the second block
        {0, 255, 0, 0},  // rows 4..7: the whole block, 16 x 18 limited to 255
        {0, 144, 0, 0},  // rows 6..9
    }};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p.row(r)[c], static_cast<std::uint32_t>(alpha[r][c]) << 24 | 0x102030u)
                << c << "," << r;
    // Replace mode without ink leaves transparent pixels of the colour.
    EXPECT_EQ(p.row(7)[3], 0x00102030u);
}

TEST(GlyphCell, OneBitCoverageIsInkOrOpaqueBlack) {
    InkBitmap ink = inkOfSide(8);
    ink.set_ink(0, 0);
    ink.set_ink(7, 7);
    graphics::PixelBuffer p = pictureOf(8, 8, 0x12345678);
    CellStyle style;
    style.size = style.cellHeight = 8;
    style.colour1 = style.colour2 = 0xABCDEF;
    style.antialias = false;
    ASSERT_TRUE(write_cell(p, 0, 0, ink, style));
    EXPECT_EQ(p.row(0)[0], 0xFFABCDEFu);
    EXPECT_EQ(p.row(7)[7], 0xFFABCDEFu);
    EXPECT_EQ(p.row(3)[4], 0xFF000000u);
}

TEST(GlyphCell, CompositeBlendsByCoverageAndLeavesUninkedPixels) {
    InkBitmap ink = inkOfSide(4);
    inkRect(ink, 0, 0, 3, 1);  // column 0: coverage 144
    inkRect(ink, 4, 0, 7, 3);  // column 1: coverage 255
    graphics::PixelBuffer p = pictureOf(4, 4, 0x80404040);
    p.row(0)[1] = 0x00000000;
    CellStyle style;
    style.size = style.cellHeight = 4;
    style.colour1 = style.colour2 = 0xFF0000;
    style.composite = true;
    ASSERT_TRUE(write_cell(p, 0, 0, ink, style));
    // w = 145, A' = 128 + 145 - 72 - 1 = 200; red 64 + 191 * 145 / 201, the others 64 - 64 * 145 / 201.
    EXPECT_EQ(p.row(0)[0], 0xC8C91212u);
    // Full coverage over a transparent pixel gives the colour, opaque.
    EXPECT_EQ(p.row(0)[1], 0xFFFF0000u);
    // No ink: the pixel stays as it was, colour included.
    EXPECT_EQ(p.row(0)[2], 0x80404040u);
    EXPECT_EQ(p.row(3)[3], 0x80404040u);
}

// The four corners of the picture a full-ink cell covers, as letters: A, B or M (the midpoint).
std::string screenCorners(std::uint8_t pattern, std::uint8_t orientation) {
    const std::int64_t size = 4, height = 6;
    const bool turned = orientation == 1 || orientation == 3;
    const int w = static_cast<int>(turned ? height : size), h = static_cast<int>(turned ? size : height);
    InkBitmap ink = inkOfSide(4);
    inkRect(ink, 0, 0, ink.side() - 1, ink.side() - 1);
    graphics::PixelBuffer p = pictureOf(w, h, 0);
    CellStyle style;
    style.size = size;
    style.cellHeight = height;
    style.colour1 = 0xFF0000;
    style.colour2 = 0x0000FF;
    style.gradient = pattern;
    style.orientation = orientation;
    EXPECT_TRUE(write_cell(p, 0, 0, ink, style));
    std::string letters;
    for (std::uint32_t pixel : {p.row(0)[0], p.row(0)[w - 1], p.row(h - 1)[0], p.row(h - 1)[w - 1]}) {
        switch (pixel) {
            case 0xFFFF0000u:
                letters += 'A';
                break;
            case 0xFF0000FFu:
                letters += 'B';
                break;
            case 0xFF80007Fu:
                letters += 'M';
                break;  // red 255 + (0 - 255) / 2, blue 255 / 2
            default:
                letters += '?';
        }
    }
    return letters;
}

TEST(GlyphCell, GradientsKeepTheirPlaceOnScreenInEveryOrientation) {
    // Top-left, top-right, bottom-left, bottom-right of patterns 0..8 as the picture shows them.
    const char* const kPatterns[] = {"AAAA", "AABB", "BBAA", "ABAB", "BABA", "AMMB", "MABM", "BMMA", "MBAM"};
    for (std::uint8_t orientation = 0; orientation < 4; ++orientation)
        for (std::uint8_t pattern = 0; pattern <= 8; ++pattern)
            EXPECT_EQ(screenCorners(pattern, orientation), kPatterns[pattern])
                << "pattern " << int(pattern) << " orientation " << int(orientation);
}

TEST(GlyphCell, ColourTwoMinusOneIsColourOne) {
    InkBitmap ink = inkOfSide(2);
    inkRect(ink, 0, 0, ink.side() - 1, ink.side() - 1);
    graphics::PixelBuffer p = pictureOf(2, 2, 0);
    CellStyle style;
    style.size = style.cellHeight = 2;
    style.colour1 = 0x336699;
    style.colour2 = -1;
    ASSERT_TRUE(write_cell(p, 0, 0, ink, style));
    EXPECT_EQ(p.row(1)[1], 0xFF336699u);
}

TEST(GlyphCell, TurnedCellsPlaceAnAsymmetricGlyph) {
    struct Case {
        std::int64_t size, height;
        std::uint8_t orientation;
        std::vector<std::pair<int, int>> inked;  // in the picture, the cell at (2, 3)
    };
    // One ink pixel at the bitmap's top-left: with size 8 and cell height 16 it covers the upright cell's
    // (0, 0) and (0, 1) (rows sample bitmap row r / 2); with size 16 and height 8 only (0, 0).
    const Case cases[] = {
        {8, 16, 0, {{2, 3}, {2, 4}}},   {8, 16, 1, {{16, 3}, {17, 3}}}, {8, 16, 2, {{9, 17}, {9, 18}}},
        {8, 16, 3, {{2, 10}, {3, 10}}}, {16, 8, 0, {{2, 3}}},           {16, 8, 1, {{9, 3}}},
        {16, 8, 2, {{17, 10}}},         {16, 8, 3, {{2, 18}}},
    };
    for (const Case& c : cases) {
        InkBitmap ink = inkOfSide(static_cast<int>(c.size));
        ink.set_ink(0, 0);
        graphics::PixelBuffer p = pictureOf(32, 32, 0x01020304);
        CellStyle style;
        style.size = c.size;
        style.cellHeight = c.height;
        style.orientation = c.orientation;
        style.antialias = false;
        style.composite = true;
        ASSERT_TRUE(write_cell(p, 2, 3, ink, style));
        EXPECT_EQ(changedPixels(p, 0x01020304), c.inked)
            << c.size << "x" << c.height << " orientation " << int(c.orientation);
    }
}

TEST(GlyphCell, CellsOutsideThePictureOrWithoutRowsAreNotWritten) {
    struct Case {
        const char* what;
        std::int64_t x, y, size, height;
        std::uint8_t orientation;
        bool written;
    };
    const Case cases[] = {
        {"fits exactly", 16, 16, 4, 4, 0, true},
        {"one pixel beyond the right edge", 17, 0, 4, 4, 0, false},
        {"one pixel beyond the bottom edge", 0, 17, 4, 4, 0, false},
        {"left of the picture", -1, 0, 4, 4, 0, false},
        {"above the picture", 0, -1, 4, 4, 0, false},
        // A turned cell is cell height wide and size high: the upright footprint would fit, the turned not.
        {"turned footprint below the edge", 0, 15, 8, 2, 1, false},
        {"turned footprint right of the edge", 15, 0, 2, 8, 3, false},
        {"turned footprint inside", 0, 12, 8, 2, 1, true},
        {"size 0", 0, 0, 0, 4, 0, false},
        {"cell height 0", 0, 0, 4, 0, 0, false},
        {"cell height below a hundredth of the size", 0, 0, 101, 1, 0, false},
        {"a single pixel", 0, 0, 1, 1, 0, true},
        {"far away", std::int64_t{1} << 40, 0, 4, 4, 0, false},
    };
    for (const Case& c : cases) {
        InkBitmap ink = inkOfSide(static_cast<int>(c.size));
        inkRect(ink, 0, 0, ink.side() - 1, ink.side() - 1);
        graphics::PixelBuffer p = pictureOf(20, 20, 0x01020304);
        CellStyle style;
        style.size = c.size;
        style.cellHeight = c.height;
        style.orientation = c.orientation;
        style.colour1 = 0x0A0B0C;
        style.colour2 = 0xFFFFFF;
        EXPECT_EQ(write_cell(p, c.x, c.y, ink, style), c.written) << c.what;
        EXPECT_EQ(changedPixels(p, 0x01020304).empty(), !c.written) << c.what;
        if (c.size == 1 && c.height == 1) {
            EXPECT_EQ(p.row(0)[0], 0xFF0A0B0Cu) << "a single pixel takes colour 1";
        }
    }
}

}  // namespace
}  // namespace qalen::test
