// The image operations' pixel work against the slow, obvious form of each formula written out here, on small
// pictures, compared pixel for pixel (or by CRC where a whole picture is compared).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/hash.hpp"
#include "graphics/image_blur_ops.hpp"
#include "graphics/image_colour_ops.hpp"
#include "graphics/image_distortion_ops.hpp"
#include "graphics/image_fill_ops.hpp"
#include "graphics/image_layer_ops.hpp"
#include "graphics/image_resize.hpp"
#include "graphics/image_rotation.hpp"
#include "graphics/worker_pool.hpp"

namespace qalen::graphics {
namespace {

// A picture that owns its pixels.
struct Image {
    // Sizes are signed 64-bit so that products such as y * width and the picture's area do not
    // overflow before the cast to an index; pixels holds width * height entries, row by row.
    std::int64_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    // Every pixel starts as fill, so Image(w, h) is transparent black and a constant picture needs
    // only one value.
    Image(std::int64_t w, std::int64_t h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    // Row-major lookup: pixel (x, y) sits at y * width + x. The caller must keep x in 0..width-1
    // and y in 0..height-1.
    std::uint32_t& at(std::int64_t x, std::int64_t y) {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    std::uint32_t at(std::int64_t x, std::int64_t y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    // Both views point into pixels, so they are usable only while this Image lives and its vector
    // is not resized.
    ConstPicture view() const { return {pixels.data(), width, height}; }
    Picture edit() { return {pixels.data(), width, height}; }
    // The CRC covers only the pixel bytes, four per pixel, and not the width or height. Two
    // pictures with equal bytes but swapped dimensions therefore compare equal.
    std::uint32_t crc() const { return crc32(pixels.data(), pixels.size() * 4); }
};

// Deterministic noise: every byte of every pixel differs.
Image noise(std::int64_t w, std::int64_t h, std::uint32_t seed = 1) {
    // Each pixel is the next state of a linear congruential generator that wraps modulo 2^32. With
    // seed 1 the first pixel is 1664525 + 1013904223 = 1015568748. The same seed always gives the
    // same picture, which the CRC comparisons rely on.
    Image image(w, h);
    std::uint32_t s = seed;
    for (auto& p : image.pixels) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return image;
}

// Channel c is byte c counted from the low end: 0 blue, 1 green, 2 red, 3 alpha. For example,
// ch(0x80C04020, 1) is 0x40.
int ch(std::uint32_t p, int c) {
    return static_cast<int>((p >> (8 * c)) & 0xFF);
}
// This is the inverse of ch, with blue in the low byte and alpha in the high byte. Each argument
// must be 0..255, or it spills into the next channel.
std::uint32_t px(int b, int g, int r, int a) {
    return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(a) << 24;
}

// PixelRect corners are inclusive, so the whole picture ends at width - 1 and height - 1. The
// loops below run to <= right and <= bottom for the same reason.
PixelRect whole(const Image& image) {
    return {0, 0, image.width - 1, image.height - 1};
}

// Output pixel (0, 0) corresponds to the area's top-left corner. The op lambdas take auto
// parameters so they can forward the view, rectangle and output picture without naming their
// types.
template <class Op>
Image run(const Image& source, const PixelRect& area, Op&& op) {
    Image out(area.width(), area.height());
    op(source.view(), area, out.edit());
    return out;
}

TEST(ImageColourOps, EachPixelFollowsItsFormula) {
    const Image source = noise(7, 5);
    // The area keeps a border of untouched pixels around it, so any read or write outside the
    // rectangle would show as a mismatch at an offset pixel.
    const PixelRect area{1, 1, 5, 3};
    // The ASSERT inside this lambda returns only from the lambda, so a failing operation stops at
    // its first bad pixel while the following checks still run.
    auto check = [&](const char* what, const Image& out, auto&& expected) {
        for (std::int64_t y = area.top; y <= area.bottom; ++y)
            for (std::int64_t x = area.left; x <= area.right; ++x)
                ASSERT_EQ(out.at(x - area.left, y - area.top), expected(source.at(x, y)))
                    << what << " " << x << "," << y;
    };
    // The offset is v - 128: 128 leaves colours alone, 0 darkens by 128 and 256 brightens by 128.
    // For example, c = 200 with v = 256 gives 328, clamped to 255. Alpha is passed through.
    for (const std::int64_t v : {0, 100, 128, 256}) {
        check("brightness", run(source, area, [v](auto s, auto a, auto o) { brighten(s, a, o, v); }),
              [v](std::uint32_t p) {
                  auto f = [v](int c) {
                      return static_cast<int>(std::clamp<std::int64_t>(c + v - 128, 0, 255));
                  };
                  return px(f(ch(p, 0)), f(ch(p, 1)), f(ch(p, 2)), ch(p, 3));
              });
    }
    check("negative", run(source, area, [](auto s, auto a, auto o) { negate(s, a, o); }),
          [](std::uint32_t p) { return px(255 - ch(p, 0), 255 - ch(p, 1), 255 - ch(p, 2), ch(p, 3)); });
    // The three weights sum to 1024, so z / 2^20 is a grey level from 0 to 255. Blue is lowered by
    // about 44, green by a fraction and red raised by about 18. From white, blue peaks at 210 and
    // green at 254, so only red needs the cap at 255. Blue and green need only the floor at 0,
    // because division truncates toward zero.
    check("sepia", run(source, area, [](auto s, auto a, auto o) { sepia(s, a, o); }), [](std::uint32_t p) {
        const long long z = 1024LL * (117 * ch(p, 0) + 601 * ch(p, 1) + 306 * ch(p, 2));
        const long long b = std::max(0LL, (z - 46347025) / 1048576);
        const long long g = std::max(0LL, (z - 287585) / 1048576);
        const long long r = std::min(255LL, (z + 18748416) / 1048576);
        return px(static_cast<int>(b), static_cast<int>(g), static_cast<int>(r), ch(p, 3));
    });
}

TEST(ImageColourOps, IdentitiesAndBoundaries) {
    const Image source = noise(6, 4);
    const PixelRect all = whole(source);
    // Brightness 128 adds zero, so the whole picture must come back byte for byte.
    EXPECT_EQ(run(source, all, [](auto s, auto a, auto o) { brighten(s, a, o, 128); }).crc(), source.crc());
    // Negating twice restores each colour exactly (255 - (255 - c) = c), and flipping twice
    // restores each row.
    const Image once = run(source, all, [](auto s, auto a, auto o) { negate(s, a, o); });
    EXPECT_EQ(run(once, all, [](auto s, auto a, auto o) { negate(s, a, o); }).crc(), source.crc());
    const Image flipped = run(source, all, [](auto s, auto a, auto o) { flip(s, a, o); });
    EXPECT_EQ(run(flipped, all, [](auto s, auto a, auto o) { flip(s, a, o); }).crc(), source.crc());
    // Sepia of white and black: the constants put blue, green and red where they have always been.
    Image ends(2, 1);
    ends.at(0, 0) = 0xFFFFFFFFu;
    // Black with alpha 0x80 checks that sepia carries alpha through unchanged.
    ends.at(1, 0) = 0x80000000u;
    const Image toned = run(ends, whole(ends), [](auto s, auto a, auto o) { sepia(s, a, o); });
    // For white, z = 255 * 2^20: blue (z - 46347025) / 2^20 gives 210, green gives 254, and red (z
    // + 18748416) / 2^20 gives 272, capped at 255.
    EXPECT_EQ(toned.at(0, 0), px(210, 254, 255, 255));
    // For black, z = 0: blue is negative and floored to 0, green truncates to 0, and red is
    // 18748416 / 2^20, which truncates to 17.
    EXPECT_EQ(toned.at(1, 0), px(0, 0, 17, 0x80));
    // Threshold 128: (100, 150, 140) sums to 390 >= 384 and becomes white; alpha stays.
    Image grey(2, 1);
    grey.at(0, 0) = px(140, 150, 100, 0x33);
    grey.at(1, 0) = px(100, 150, 130, 0x44);
    // Threshold works in place on the picture rather than writing to a separate output.
    threshold(grey.edit(), whole(grey), 128);
    EXPECT_EQ(grey.at(0, 0), 0x33FFFFFFu);
    // The second pixel sums to 100 + 150 + 130 = 380, below 384, so its colour becomes 0 while
    // alpha 0x44 stays.
    EXPECT_EQ(grey.at(1, 0), 0x44000000u);
}

TEST(ImageDistortionOps, FlipWithinTheRectangleMirrorAcrossTheLayer) {
    const Image source = noise(8, 6);
    // The area is columns 2..4 and rows 1..4, so the flip and the mirror each produce a 3 by 4
    // picture.
    const PixelRect area{2, 1, 4, 4};
    const Image flipped = run(source, area, [](auto s, auto a, auto o) { flip(s, a, o); });
    const Image mirrored = run(source, area, [](auto s, auto a, auto o) { mirror(s, a, o); });
    for (std::int64_t k = 0; k < area.height(); ++k)
        for (std::int64_t x = 0; x < area.width(); ++x) {
            // Flip reverses the rows inside the rectangle only; columns keep their places.
            EXPECT_EQ(flipped.at(x, k), source.at(area.left + x, area.bottom - k));
            // Mirror reflects across the whole layer width. With width 8 and left 2, output
            // columns 0..2 take source columns 5, 4 and 3, which is partly outside the area.
            EXPECT_EQ(mirrored.at(x, k), source.at(source.width - 1 - (area.left + x), area.top + k));
        }
}

// The blur of one channel of a line, as written: the window cut at the ends, weights counted from the first
// pixel of the cut window, the plain average when every weight is 0.
std::vector<int> reference_line_blur(const std::vector<int>& line, std::int64_t n, bool weighted) {
    // Radii below 1 act as 1, so radius 0 blurs like radius 1 in both the reference and the
    // engine.
    n = std::max<std::int64_t>(n, 1);
    std::vector<std::int64_t> w(static_cast<std::size_t>(2 * n + 1), 1);
    if (weighted)
        for (std::int64_t k = 0; k <= 2 * n; ++k) {
            // The plateau n - n / 4 .. n + n / 4 has weight 512, and each step beyond it halves
            // the weight. Step 9 still gives 1 and step 10 on gives 0. For example, n = 8 has
            // plateau 6..10, and k = 5 gets 256.
            const std::int64_t lo = n - n / 4, hi = n + n / 4;
            const std::int64_t step = k < lo ? lo - k : (k > hi ? k - hi : 0);
            w[static_cast<std::size_t>(k)] = step > 9 ? 0 : 512 >> step;
        }
    const auto length = static_cast<std::int64_t>(line.size());
    std::vector<int> out(line.size());
    for (std::int64_t p = 0; p < length; ++p) {
        // The window is cut at both ends of the line, but the weights are taken from w[0]. So for
        // n = 2 at p = 0, the window 0..2 uses w[0..2], not the centred w[2..4].
        const std::int64_t first = std::max<std::int64_t>(0, p - n), last = std::min(length - 1, p + n);
        std::int64_t num = 0, den = 0, plain = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            num += w[static_cast<std::size_t>(j - first)] * line[static_cast<std::size_t>(j)];
            den += w[static_cast<std::size_t>(j - first)];
            plain += line[static_cast<std::size_t>(j)];
        }
        // All values are non-negative, so the integer division floors. den is 0 only when every
        // weight in the cut window is 0. For example, with n = 40 on 10 pixels the window uses
        // w[0..9], 21 or more steps below the plateau 30..50, so all its weights are 0.
        out[static_cast<std::size_t>(p)] =
            static_cast<int>(den != 0 ? num / den : plain / (last - first + 1));
    }
    return out;
}

// The area is copied first, then each selected channel is blurred along rows. The columns are then
// blurred from those row results, so Both is two truncating passes in that order.
Image reference_blur(const Image& source, const PixelRect& area, std::int64_t n, bool rows, bool columns,
                     unsigned channels, bool weighted) {
    Image out(area.width(), area.height());
    for (std::int64_t y = 0; y < out.height; ++y)
        for (std::int64_t x = 0; x < out.width; ++x) out.at(x, y) = source.at(area.left + x, area.top + y);
    for (int c = 0; c < 4; ++c) {
        // Bit c of channels selects channel c. Unselected channels keep the copied source values.
        if ((channels & (1u << c)) == 0) continue;
        // This clears byte c and writes v there. v is an average of bytes, so it always fits in
        // 0..255.
        auto setChannel = [c](std::uint32_t& p, int v) {
            p = (p & ~(0xFFu << (8 * c))) | static_cast<std::uint32_t>(v) << (8 * c);
        };
        if (rows)
            for (std::int64_t y = 0; y < out.height; ++y) {
                std::vector<int> line;
                for (std::int64_t x = 0; x < out.width; ++x) line.push_back(ch(out.at(x, y), c));
                const auto blurred = reference_line_blur(line, n, weighted);
                for (std::int64_t x = 0; x < out.width; ++x)
                    setChannel(out.at(x, y), blurred[static_cast<std::size_t>(x)]);
            }
        if (columns)
            for (std::int64_t x = 0; x < out.width; ++x) {
                std::vector<int> line;
                for (std::int64_t y = 0; y < out.height; ++y) line.push_back(ch(out.at(x, y), c));
                const auto blurred = reference_line_blur(line, n, weighted);
                for (std::int64_t y = 0; y < out.height; ++y)
                    setChannel(out.at(x, y), blurred[static_cast<std::size_t>(y)]);
            }
    }
    return out;
}

TEST(ImageBlurOps, BoxBlursMatchTheAverageOverCutWindows) {
    const Image source = noise(16, 11, 7);
    // The third area is one column wide, so its row pass sees one-pixel lines and must leave them
    // unchanged. Radii 20 and 256 give windows longer than any line.
    const PixelRect areas[] = {whole(source), {3, 2, 12, 9}, {5, 5, 5, 9}};
    for (const PixelRect& area : areas)
        for (const std::int64_t n : {0, 1, 2, 5, 20, 256})
            for (const unsigned channels : {kBlurAll, kBlurColours, kBlurAlpha}) {
                // Each direction is paired with the reference passes it must match.
                const struct {
                    BlurDirection direction;
                    bool rows, columns;
                } ways[] = {{BlurDirection::Rows, true, false},
                            {BlurDirection::Columns, false, true},
                            {BlurDirection::Both, true, true}};
                for (const auto& way : ways) {
                    const Image out = run(source, area, [&](auto s, auto a, auto o) {
                        box_blur(s, a, o, n, way.direction, channels);
                    });
                    EXPECT_EQ(out.crc(),
                              reference_blur(source, area, n, way.rows, way.columns, channels, false).crc())
                        << "radius " << n << " channels " << channels << " area " << area.left << ","
                        << area.top;
                }
            }
}

TEST(ImageBlurOps, WeightedBlurMatchesTheProfileEvenWhereItsWeightsVanish) {
    const Image source = noise(16, 13, 3);
    // Radius 40 on 10 pixels: every weight of the cut window is 0 and the plain average is taken. Radii from
    // 128 have a profile of their own length.
    for (const PixelRect& area : {whole(source), PixelRect{2, 1, 11, 10}, PixelRect{0, 0, 15, 0}})
        for (const std::int64_t n : {1, 3, 8, 9, 40, 127, 128, 256}) {
            const Image out =
                run(source, area, [n](auto s, auto a, auto o) { weighted_blur(s, a, o, n, kBlurAll); });
            EXPECT_EQ(out.crc(), reference_blur(source, area, n, true, true, kBlurAll, true).crc())
                << "radius " << n;
        }
    // The shadow must equal the alpha channel of a weighted blur of alpha alone, radius 4, with
    // colour bytes zeroed. The mask drops the colours that the reference copied unchanged.
    const Image shadowed = run(source, whole(source), [](auto s, auto a, auto o) { shadow(s, a, o, 4); });
    const Image expected = reference_blur(source, whole(source), 4, true, true, kBlurAlpha, true);
    for (std::size_t i = 0; i < shadowed.pixels.size(); ++i)
        ASSERT_EQ(shadowed.pixels[i], expected.pixels[i] & 0xFF000000u);
    // By the reference formula, radius 8 has the plateau 6..10, so position 8 gets the full 512.
    EXPECT_EQ(weighted_profile_weight(8, 8), 512u);
    EXPECT_EQ(weighted_profile_weight(8, 5), 256u);  // one step outside the plateau 6..10
    EXPECT_EQ(weighted_profile_weight(40, 0), 0u);   // ten steps outside the plateau 30..50
}

TEST(ImageBlurOps, ConstantPicturesStayConstant) {
    const Image flat(13, 9, 0x80C04020u);
    // A weighted or plain average of equal bytes gives back the same byte exactly, because num is
    // v * den. This holds even when the radius, such as 30 or 200, exceeds both sides of the
    // picture.
    for (const std::int64_t n : {1, 4, 30, 200}) {
        EXPECT_EQ(run(flat, whole(flat), [n](auto s, auto a, auto o) { weighted_blur(s, a, o, n, kBlurAll); })
                      .crc(),
                  flat.crc());
        EXPECT_EQ(run(flat, whole(flat),
                      [n](auto s, auto a, auto o) { box_blur(s, a, o, n, BlurDirection::Both, kBlurAll); })
                      .crc(),
                  flat.crc());
    }
}

TEST(ImageDistortionOps, MosaicBlocksAreUniformAndMeetInTheMiddle) {
    const Image source = noise(11, 7, 5);
    const Image out = run(source, whole(source), [](auto s, auto a, auto o) { mosaic(s, a, o, 3); });
    // Boundaries at columns 5 - 3k and rows 3 - 3k.
    auto block = [](std::int64_t i, std::int64_t anchor) { return (i - anchor + 300) / 3; };
    for (std::int64_t y = 0; y < 7; ++y)
        for (std::int64_t x = 0; x < 11; ++x) {
            // Alpha is compared per pixel, so mosaic may average colours only and must leave each
            // pixel's alpha where it was.
            EXPECT_EQ(out.at(x, y) >> 24, source.at(x, y) >> 24);
            // Every pair of pixels in the same block is compared, so any colour difference inside
            // a block fails.
            for (std::int64_t y2 = 0; y2 < 7; ++y2)
                for (std::int64_t x2 = 0; x2 < 11; ++x2)
                    if (block(x, 5) == block(x2, 5) && block(y, 3) == block(y2, 3)) {
                        ASSERT_EQ(out.at(x, y) & 0xFFFFFFu, out.at(x2, y2) & 0xFFFFFFu);
                    }
        }
    // The block of columns 5..7, rows 3..5 holds the average of its nine pixels.
    int sum = 0;
    for (int y = 3; y <= 5; ++y)
        for (int x = 5; x <= 7; ++x) sum += ch(source.at(x, y), 2);
    // Only red is checked. The expected value is the truncated mean of the nine source reds.
    EXPECT_EQ(ch(out.at(6, 4), 2), sum / 9);
}

TEST(ImageDistortionOps, ShuffleFollowsTheOrdersAndNeverMovesAlpha) {
    // The 24 orders as the engine lists them: for the places top-left, top-right, bottom-left, bottom-right,
    // the place the pixel comes from.
    const char* orders[24] = {"4321", "3421", "4231", "2431", "3241", "2341", "4312", "3412",
                              "4132", "1432", "3142", "1342", "4213", "2413", "4123", "1423",
                              "2143", "1243", "3214", "2314", "3124", "1324", "2134", "1234"};
    for (std::uint32_t seed : {1u, 7u, 12345u}) {
        Image block(2, 2);
        // Pixel i, in row-major order, has blue i + 1 and alpha 0x10 * (i + 1). Blue names the
        // place a pixel came from, in the numbering the order strings use, and the distinct alphas
        // make any moved alpha visible.
        for (int i = 0; i < 4; ++i)
            block.pixels[static_cast<std::size_t>(i)] = px(i + 1, 0, 0, 0x10 * (i + 1));
        const Image before = block;
        // The two generators share a seed, so copy's first value modulo 24 selects the order that
        // the shuffle's first draw must choose for this single block.
        CRuntimeRandom random(seed), copy(seed);
        shuffle_pixels(block.edit(), 2, random);
        const std::string order = orders[copy.next() % 24];
        for (int i = 0; i < 4; ++i) {
            // Subtracting '0' turns the digit into the source place 1..4, which equals the blue
            // value of the pixel taken from there.
            EXPECT_EQ(ch(block.pixels[static_cast<std::size_t>(i)], 0),
                      order[static_cast<std::size_t>(i)] - '0');
            // Alpha is compared at the same index as before the shuffle: colours move, but the
            // alpha byte stays in place.
            EXPECT_EQ(block.pixels[static_cast<std::size_t>(i)] >> 24,
                      before.pixels[static_cast<std::size_t>(i)] >> 24);
        }
    }
    const Image source = noise(9, 8, 11);
    Image shuffled = source;
    CRuntimeRandom random(99);
    shuffle_pixels(shuffled.edit(), 7, random);
    for (std::size_t i = 0; i < source.pixels.size(); ++i)
        EXPECT_EQ(shuffled.pixels[i] >> 24, source.pixels[i] >> 24);
    // Three passes: 16 blocks, then 12 on the shifted grid, then 16 again.
    CRuntimeRandom counted(99);
    // This consumes 16 + 12 + 16 = 44 values, one per block over the three passes. The next values
    // then agree only if shuffle_pixels drew exactly that many.
    for (int i = 0; i < 16 + 12 + 16; ++i) counted.next();
    EXPECT_EQ(random.next(), counted.next());
}

TEST(ImageDistortionOps, WavesAndSwirlTakeTheirSourcePixels) {
    const Image source = noise(12, 10, 2);
    const PixelRect area{1, 2, 10, 8};
    // v is the amplitude and w a phase in degrees, turned into radians by π/180. The cast
    // truncates each offset toward zero, and clamping keeps every source pixel inside the area. So
    // v = 1000 reads only edge pixels, and v = 0 copies the area.
    for (const std::int64_t v : {0, 3, -7, 1000})
        for (const std::int64_t w : {0, 45, 200}) {
            const Image both =
                run(source, area, [&](auto s, auto a, auto o) { wave(s, a, o, v, w, WaveAxes::Both); });
            const Image rows =
                run(source, area, [&](auto s, auto a, auto o) { wave(s, a, o, v, w, WaveAxes::Horizontal); });
            for (std::int64_t y = area.top; y <= area.bottom; ++y)
                for (std::int64_t x = area.left; x <= area.right; ++x) {
                    const auto dx =
                        static_cast<std::int64_t>(static_cast<double>(v) * std::sin((y + w) * 0.017453292));
                    const auto dy =
                        static_cast<std::int64_t>(static_cast<double>(v) * std::cos((x + w) * 0.017453292));
                    const std::int64_t sx = std::clamp(x + dx, area.left, area.right);
                    const std::int64_t sy = std::clamp(y + dy, area.top, area.bottom);
                    ASSERT_EQ(both.at(x - area.left, y - area.top), source.at(sx, sy));
                    // Horizontal uses only the row-driven dx and keeps the source row.
                    ASSERT_EQ(rows.at(x - area.left, y - area.top), source.at(sx, y));
                }
        }
    for (const std::int64_t v : {0, 900, -3600}) {
        const Image out = run(source, area, [v](auto s, auto a, auto o) { swirl(s, a, o, v); });
        // The tables hold cos and sin scaled by 256, one entry per whole distance from the centre.
        // For the 10 by 7 area, N = (12.2 + 1) / 2 + 1, truncated to 7. The farthest pixel, (0,
        // 0), lies hypot(5, 3) = 5.8 from the centre (5, 3), so the index 5 stays below N.
        const std::int64_t W = area.width(), H = area.height(), cx = W / 2, cy = H / 2;
        const auto N = static_cast<std::int64_t>((std::hypot(W, H) + 1) / 2 + 1);
        std::vector<std::int64_t> C, S;
        double angle = v / 10.0;
        // The angle starts at v / 10 degrees at the centre and drops by v / (10 N) per unit of
        // distance. For example, v = 900 turns the centre by 90 degrees and each ring 90 / 7
        // degrees less. With v = 0, C = 256 and S = 0 everywhere, so sx = x and sy = y.
        for (std::int64_t i = 0; i < N; ++i, angle -= v / (10.0 * N)) {
            C.push_back(static_cast<std::int64_t>(256 * std::cos(angle * 0.017453292519444445)));
            S.push_back(static_cast<std::int64_t>(256 * std::sin(angle * 0.017453292519444445)));
        }
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t x = 0; x < W; ++x) {
                const auto i = static_cast<std::size_t>(std::hypot(std::abs(x - cx), std::abs(y - cy)));
                const std::int64_t sx =
                    std::clamp<std::int64_t>(cx + (((cy - y) * S[i] + (x - cx) * C[i]) >> 8), 0, W - 1);
                const std::int64_t sy =
                    std::clamp<std::int64_t>(cy + (((x - cx) * S[i] + (y - cy) * C[i]) >> 8), 0, H - 1);
                ASSERT_EQ(out.at(x, y), source.at(area.left + sx, area.top + sy))
                    << v << " " << x << "," << y;
            }
    }
}

TEST(ImageFillOps, FillsAndTheRamp) {
    Image picture = noise(6, 3, 4);
    const Image before = picture;
    // OpaqueColour forces alpha to FF, so 0x7A123456 lands as 0xFF123456 in columns 1..3 of row 1.
    fill(picture.edit(), {1, 1, 3, 1}, FillKind::OpaqueColour, 0x7A123456);
    // Alpha writes only the low byte of the value, 0x40 from 0x140, into the alpha of column 0 and
    // keeps the colours.
    fill(picture.edit(), {0, 0, 0, 2}, FillKind::Alpha, 0x140);
    fill(picture.edit(), {5, 2, 5, 2}, FillKind::Pixel, 0x11223344);
    EXPECT_EQ(picture.at(2, 1), 0xFF123456u);
    EXPECT_EQ(picture.at(0, 1), (before.at(0, 1) & 0xFFFFFFu) | 0x40000000u);
    EXPECT_EQ(picture.at(5, 2), 0x11223344u);
    // Pixel (4, 1) lies outside all three rectangles, so it must be untouched.
    EXPECT_EQ(picture.at(4, 1), before.at(4, 1));

    for (const auto& [c1, c2] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 4}, {4, 1}, {2, 2}, {-5, 99}}) {
        Image ramp(6, 3, 0xC0808080u);
        transparency_ramp(ramp.edit(), {0, 1, 5, 1}, c1, c2);
        // The corners are clamped to the rectangle's columns 0..5, so {-5, 99} ramps across the
        // whole row.
        const std::int64_t a = std::clamp<std::int64_t>(c1, 0, 5), b = std::clamp<std::int64_t>(c2, 0, 5);
        for (std::int64_t x = 0; x < 6; ++x) {
            std::int64_t alpha = 0xC0;
            // With a < b, the existing alpha 0xC0 is scaled from full at a down to 0 at b, and
            // cleared right of b. For (1, 4): at x = 2 the factor is 255 - 255 / 3 = 170, giving
            // 192 * 170 / 255 = 128. At x = 3 the factor is 85, giving 64.
            if (a < b) {
                if (x > b)
                    alpha = 0;
                else if (x >= a)
                    alpha = 0xC0 * static_cast<std::uint8_t>(255 - (x - a) * 255 / (b - a)) / 255;
            } else if (a > b) {
                if (x < b)
                    alpha = 0;
                else if (x <= a)
                    alpha = 0xC0 * static_cast<std::uint8_t>((x - b) * 255 / (a - b)) / 255;
            } else if (x > a) {
                alpha = 0;
            }
            EXPECT_EQ(ramp.at(x, 1) >> 24, static_cast<std::uint32_t>(alpha)) << c1 << " " << c2 << " " << x;
            EXPECT_EQ(ramp.at(x, 0), 0xC0808080u);  // rows outside the rectangle stay
        }
    }
}

TEST(ImageResize, NearestBlocksAndPropertiesOfTheFilters) {
    const Image source = noise(5, 4, 8);
    Image doubled(10, 8);
    // Nearest scaling from 5 by 4 to 10 by 8 turns each source pixel into a 2 by 2 block.
    scale_nearest(source.view(), whole(source), doubled.edit());
    for (std::int64_t y = 0; y < 8; ++y)
        for (std::int64_t x = 0; x < 10; ++x) ASSERT_EQ(doubled.at(x, y), source.at(x / 2, y / 2));
    Image same(5, 4);
    // At equal size, bicubic and bilinear must each reproduce the source byte for byte.
    scale_bicubic(source.view(), whole(source), same.edit());
    EXPECT_EQ(same.crc(), source.crc());
    scale_bilinear(source.view(), {0, 0, 400, 300}, same.edit());
    EXPECT_EQ(same.crc(), source.crc());

    // A constant picture must stay constant at a smaller, equal and larger size. Any rounding or
    // edge handling that leaks changes the CRC.
    const Image flat(9, 7, 0xFF336699u);
    WorkerPool workers;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{4, 3}, {9, 7}, {20, 15}}) {
        Image out(w, h);
        scale_bicubic(flat.view(), whole(flat), out.edit());
        EXPECT_EQ(out.crc(), Image(w, h, 0xFF336699u).crc()) << "bicubic " << w;
        scale_lanczos(flat.view(), whole(flat), out.edit());
        EXPECT_EQ(out.crc(), Image(w, h, 0xFF336699u).crc()) << "lanczos " << w;
        scale_supersampled(flat.view(), {0, 0, 800, 600}, out.edit(), workers);
        EXPECT_EQ(out.crc(), Image(w, h, 0xFF336699u).crc()) << "supersampled " << w;
        scale_bilinear(flat.view(), {0, 0, 800, 600}, out.edit());
        EXPECT_EQ(out.crc(), Image(w, h, 0xFF336699u).crc()) << "bilinear " << w;
    }
    // The same bytes with one worker and with four.
    const Image big = noise(37, 29, 6);
    Image one(23, 41), four(23, 41);
    workers.start_workers(1);
    scale_supersampled(big.view(), {150, 100, 3500, 2800}, one.edit(), workers);
    workers.start_workers(4);
    scale_supersampled(big.view(), {150, 100, 3500, 2800}, four.edit(), workers);
    EXPECT_EQ(one.crc(), four.crc());
}

TEST(ImageResize, BilinearFollowsThePresentationScaler) {
    // Two columns 0 and 200 scaled to five: positions 0, 64, 128, 192, 256 in 1/256 pixel, fractions
    // sharpened: 0 -> 0, 64 -> 48, 128 -> 128, 192 -> 208.
    Image source(2, 1);
    source.at(0, 0) = px(0, 0, 0, 255);
    source.at(1, 0) = px(200, 0, 0, 255);
    Image out(5, 1);
    scale_bilinear(source.view(), {0, 0, 100, 0}, out.edit());
    // Blue only: 200 * 48 >> 8 is 37 (from 37.5), 200 * 128 >> 8 is 100, and 200 * 208 >> 8 is 162
    // (from 162.5).
    const int expected[5] = {0, 200 * 48 >> 8, 200 * 128 >> 8, 200 * 208 >> 8, 200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ch(out.at(i, 0), 0), expected[i]) << i;
}

TEST(ImageRotation, QuarterTurnsHalfTurnsAndTheCorners) {
    const Image source = noise(4, 4, 9);
    Image out(4, 4);
    rotate_picture(source.view(), out.edit(), 90, false);
    for (std::int64_t y = 0; y < 4; ++y)
        for (std::int64_t x = 0; x < 4; ++x)
            EXPECT_EQ(out.at(x, y), y == 0 ? 0u : source.at(4 - y, x)) << x << "," << y;
    Image minus(4, 4), twoSeventy(4, 4);
    rotate_picture(source.view(), minus.edit(), -90, true);
    rotate_picture(source.view(), twoSeventy.edit(), 270, false);
    // A turn of -90 and one of 270 must give identical bytes, even with the final flag set
    // differently.
    EXPECT_EQ(minus.crc(), twoSeventy.crc());
    rotate_picture(source.view(), out.edit(), 180, true);
    for (std::int64_t y = 0; y < 4; ++y)
        for (std::int64_t x = 0; x < 4; ++x) EXPECT_EQ(out.at(x, y), source.at(3 - x, 3 - y));
    rotate_picture(source.view(), out.edit(), 720, true);
    EXPECT_EQ(out.crc(), source.crc());

    // An odd height at a quarter turn: only columns w/2 - h/2 .. w/2 + h/2 - 1 are worked.
    const Image wide = noise(8, 3, 4);
    Image turned(8, 3);
    rotate_picture(wide.view(), turned.edit(), 90, false);
    // With width 8 and height 3, the worked columns are 4 - 1 .. 4 + 1 - 1, that is 3..4. Columns
    // 2 and 5 lie just outside and stay 0.
    for (std::int64_t y = 0; y < 3; ++y) {
        EXPECT_EQ(turned.at(2, y), 0u);
        EXPECT_EQ(turned.at(5, y), 0u);
    }

    const Image flat(16, 16, 0xFF20A040u);
    Image tilted(16, 16);
    rotate_picture(flat.view(), tilted.edit(), 45, true);
    // At 45 degrees the corners fall outside the turned square and stay 0. Every other pixel is
    // either 0 or the exact flat colour, never a blend, and the centre must be covered.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {15, 0}, {0, 15}, {15, 15}})
        EXPECT_EQ(tilted.at(x, y), 0u);
    for (std::int64_t y = 0; y < 16; ++y)
        for (std::int64_t x = 0; x < 16; ++x)
            EXPECT_TRUE(tilted.at(x, y) == 0u || tilted.at(x, y) == 0xFF20A040u);
    EXPECT_EQ(tilted.at(8, 8), 0xFF20A040u);
}

TEST(ImageLayerOps, PlacedCombinationsTrimAndMargins) {
    Image destination(4, 3, 0x80102030u);
    Image source(2, 2, 0xFF405060u);
    source.at(1, 1) = 0x00000000u;
    // The source is placed at (3, 1), so only its left column falls inside the 4-wide destination.
    // Its transparent pixel (1, 1) would land at (4, 2), outside.
    compose_onto(source.view(), destination.edit(), 3, 1, 256, 256);
    EXPECT_EQ(destination.at(3, 1), 0xFF405060u);  // opaque over half: the source
    EXPECT_EQ(destination.at(2, 1), 0x80102030u);  // outside the placed source
    Image empty(1, 1, 0u);
    compose_onto(Image(1, 1, 0u).view(), empty.edit(), 0, 0, 256, 256);  // both alphas 0: nothing changes
    EXPECT_EQ(empty.at(0, 0), 0u);
    Image half(1, 1, 0xFF000000u);
    compose_onto(Image(1, 1, 0x80FF0000u).view(), half.edit(), 0, 0, 256, 256);
    EXPECT_EQ(half.at(0, 0), 0xFF7F0000u);  // weight 256 * 128 / 255 = 128: red moved half way, rounded down

    Image keep(2, 1, 0xFF000001u);
    keep.at(1, 0) = 0xFF000002u;
    Image drop = keep;
    // With true, pixels equal to the compared source keep their value and differing ones become 0.
    // With false, equal ones become 0 and differing ones take the source's pixel, as 0xFF000002
    // turning into 0xFF000001 shows.
    keep_by_comparison(Image(2, 1, 0xFF000001u).view(), keep.edit(), 0, 0, true);
    keep_by_comparison(Image(2, 1, 0xFF000001u).view(), drop.edit(), 0, 0, false);
    EXPECT_EQ(keep.at(0, 0), 0xFF000001u);
    EXPECT_EQ(keep.at(1, 0), 0u);
    EXPECT_EQ(drop.at(0, 0), 0u);
    EXPECT_EQ(drop.at(1, 0), 0xFF000001u);

    Image sparse(6, 5, 0x10000000u);
    sparse.at(2, 3) = 0xFF000000u;
    sparse.at(4, 1) = 0x90000000u;
    // With 0x20, the 0x10 background does not count, so the box is just the two stronger pixels:
    // columns 2..4 and rows 1..3.
    EXPECT_EQ(trim_box(sparse.view(), 15, 0x20), (PixelRect{2, 1, 4, 3}));
    EXPECT_EQ(trim_box(sparse.view(), 0, 0x20), (PixelRect{0, 0, 5, 4}));
    EXPECT_EQ(trim_box(sparse.view(), 8, 0x20), (PixelRect{0, 1, 5, 4}));
    EXPECT_EQ(trim_box(sparse.view(), 15, 0x10F), (PixelRect{0, 0, 5, 4}));  // the low byte, 15: all above
    EXPECT_EQ(trim_box(sparse.view(), 15, 0x80), (PixelRect{0, 0, 5, 4}));   // -128: every pixel counts
    // A picture whose alpha is 0 everywhere, tested against 0, has no counting pixel, so the box
    // is empty.
    EXPECT_TRUE(trim_box(Image(3, 3, 0u).view(), 1, 0).empty());

    const Image small = noise(3, 2, 5);
    // The output is one column short of 3 + 2. Columns 0 and 1 are margin, filled with 0x00808080,
    // and only source columns 0 and 1 land, at 2 and 3.
    Image grown(3 + 2 - 1, 2);
    add_margins(small.view(), grown.edit(), 2, 0);
    EXPECT_EQ(grown.at(0, 0), 0x00808080u);
    EXPECT_EQ(grown.at(2, 1), small.at(0, 1));
    EXPECT_EQ(grown.at(3, 0), small.at(1, 0));
}

}  // namespace
}  // namespace qalen::graphics
