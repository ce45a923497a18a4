// The two presentation scalers: the nearest-pixel scaler in 16.16 fixed point and the sharpened bilinear
// scaler in 1/256 pixel, checked against known vectors and against a straightforward per-pixel reference, in
// every form and with any number of workers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/scale_bilinear.hpp"
#include "display/scale_nearest.hpp"
#include "graphics/worker_pool.hpp"

namespace qalen::display {
namespace {

// A one-row grey ramp: every channel of pixel i holds values[i].
std::vector<std::uint32_t> greyRow(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint32_t> row;
    for (std::uint32_t v : values) row.push_back(v * 0x01010101u);
    return row;
}

std::vector<std::uint32_t> randomPicture(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (auto& p : pixels) p = random();
    return pixels;
}

// The scaler as first written down, one destination pixel at a time: the source position in 1/256 pixel from
// the corners in hundredths, sharpened, the four neighbours read from the flat picture (transparent black
// past its end), each channel blended across and then down.
std::uint32_t referenceBilinear(const std::vector<std::uint32_t>& src, std::int64_t w, std::int64_t h,
                                std::int64_t l100, std::int64_t t100, std::int64_t r100, std::int64_t b100,
                                std::int64_t dw, std::int64_t dh, std::int64_t i, std::int64_t j) {
    auto position = [](std::int64_t first, std::int64_t last, std::int64_t size, std::int64_t k) {
        const std::int64_t span = last - first;
        const std::int64_t divisor = size * 100 == 100 ? 100 : size * 100 - 100;
        // A corner left of or above the canvas counts from the pixel boundary below it.
        const std::int64_t origin = first >= 0 ? first / 100 : -((99 - first) / 100);
        const std::int64_t start = ((first - origin * 100) * 256 + 50) / 100;
        const std::int64_t pos =
            size * 100 >= span ? start + k * 256 * span / divisor : (start + k * 256) * span / divisor;
        return std::pair<std::int64_t, int>{origin + pos / 256,
                                            sharpened_fraction(static_cast<std::uint8_t>(pos % 256))};
    };
    const auto [x, fx] = position(l100, r100, dw, i);
    const auto [y, fy] = position(t100, b100, dh, j);
    if (x < 0 || x >= w || y < 0 || y >= h) return 0;
    auto at = [&](std::int64_t index) { return index < w * h ? src[static_cast<std::size_t>(index)] : 0u; };
    const std::uint32_t p[4] = {at(y * w + x), at(y * w + x + 1), at((y + 1) * w + x),
                                at((y + 1) * w + x + 1)};
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        auto channel = [&](int n) { return static_cast<int>((p[n] >> (8 * c)) & 0xFF); };
        const int top = (channel(0) * (256 - fx) + channel(1) * fx) >> 8;
        const int bottom = (channel(2) * (256 - fx) + channel(3) * fx) >> 8;
        out |= static_cast<std::uint32_t>((top * (256 - fy) + bottom * fy) >> 8) << (8 * c);
    }
    return out;
}

std::vector<std::uint32_t> runBilinear(const std::vector<std::uint32_t>& src, std::int64_t w, std::int64_t h,
                                       std::int64_t l100, std::int64_t t100, std::int64_t r100,
                                       std::int64_t b100, std::int64_t dw, std::int64_t dh,
                                       bool plain = false) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw * dh), 0xDEADBEEFu);
    const BilinearScale s = plan_bilinear(out.data(), src.data(), w, h, l100, t100, r100, b100, dw, dh);
    if (plain)
        scale_bilinear_rows_scalar(s, 0, dh);
    else
        scale_bilinear_rows(s, 0, dh);
    return out;
}

TEST(Scalers, SharpeningPullsFractionsAwayFromTheMiddle) {
    const std::pair<int, int> cases[] = {{0, 0},     {128, 128}, {255, 255}, {64, 48},
                                         {192, 208}, {127, 126}, {25, 0}};
    for (auto [in, out] : cases)
        EXPECT_EQ(sharpened_fraction(static_cast<std::uint8_t>(in)), out) << "fraction " << in;
}

TEST(Scalers, BilinearKnownVectors) {
    const std::vector<std::uint32_t> ramp = greyRow({0, 255});
    struct Case {
        std::int64_t destWidth;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {3, greyRow({0, 127, 255})},
        {5, greyRow({0, 47, 127, 207, 255})},  // fractions 0, 64 -> 48, 128, 192 -> 208, 0
        {1, greyRow({0})},                     // one column: divisor 100, the first source column
    };
    for (const Case& c : cases)
        EXPECT_EQ(runBilinear(ramp, 2, 1, 0, 0, 100, 0, c.destWidth, 1), c.expected)
            << c.destWidth << " wide";
}

TEST(Scalers, NearestKnownVectors) {
    struct Case {
        std::int64_t sourceWidth, destWidth;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {{2, 4, {0, 0, 1, 1}}, {3, 2, {0, 1}}, {4, 3, {0, 1, 2}}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> src(static_cast<std::size_t>(c.sourceWidth));
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint32_t>(i);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.destWidth), 0xDEADBEEFu);
        NearestScale s{out.data(),  src.data(), {0, 0, c.sourceWidth - 1, 0}, c.sourceWidth, 1,
                       c.destWidth, 1};
        scale_nearest_rows(s, 0, 1);
        EXPECT_EQ(out, c.expected) << c.sourceWidth << " -> " << c.destWidth;
    }
}

TEST(Scalers, NearestClearsWhatLiesOutsideTheCanvas) {
    const std::vector<std::uint32_t> src(4, 0xFF00FF00u);  // 2 x 2
    std::vector<std::uint32_t> out(16, 0xDEADBEEFu);
    // The source rectangle starts one pixel left of and above the canvas.
    NearestScale s{out.data(), src.data(), {-1, -1, 2, 2}, 2, 2, 4, 4};
    scale_nearest_rows(s, 0, 4);
    const std::vector<std::uint32_t> expected = {0,           0,           0,           0,  //
                                                 0,           0xFF00FF00u, 0xFF00FF00u, 0, 0, 0xFF00FF00u,
                                                 0xFF00FF00u, 0,           0,           0, 0, 0};
    EXPECT_EQ(out, expected);
}

// Odd sizes, shrinking and enlarging, source rectangles that start and end between pixels or reach outside.
TEST(Scalers, BilinearMatchesTheReferenceInEveryForm) {
    struct Case {
        std::int64_t w, h, l100, t100, r100, b100, dw, dh;
    };
    const Case cases[] = {
        {7, 5, 0, 0, 600, 400, 13, 11},      // whole canvas, enlarged
        {13, 11, 0, 0, 1200, 1000, 5, 3},    // whole canvas, shrunk
        {9, 9, 150, 275, 733, 610, 17, 7},   // a sub-pixel rectangle
        {5, 4, 0, 0, 460, 350, 9, 9},        // reaching past the last column and row
        {6, 3, -250, -120, 300, 200, 8, 6},  // starting outside the canvas
        {1, 1, 0, 0, 0, 0, 3, 2},            // one pixel
        {31, 2, 0, 0, 3000, 100, 1, 1},      // one destination pixel
    };
    for (const Case& c : cases) {
        const auto src = randomPicture(c.w, c.h, static_cast<std::uint32_t>(c.w * 31 + c.dw));
        const auto fast = runBilinear(src, c.w, c.h, c.l100, c.t100, c.r100, c.b100, c.dw, c.dh);
        const auto plain = runBilinear(src, c.w, c.h, c.l100, c.t100, c.r100, c.b100, c.dw, c.dh, true);
        EXPECT_EQ(fast, plain);
        for (std::int64_t j = 0; j < c.dh; ++j)
            for (std::int64_t i = 0; i < c.dw; ++i)
                ASSERT_EQ(plain[static_cast<std::size_t>(j * c.dw + i)],
                          referenceBilinear(src, c.w, c.h, c.l100, c.t100, c.r100, c.b100, c.dw, c.dh, i, j))
                    << c.w << "x" << c.h << " -> " << c.dw << "x" << c.dh << " at " << i << "," << j;
    }
}

TEST(Scalers, AnyNumberOfWorkersGivesTheSameBytes) {
    const std::int64_t w = 37, h = 23, dw = 61, dh = 45;
    const auto src = randomPicture(w, h, 7);
    const auto single = runBilinear(src, w, h, 0, 0, (w - 1) * 100, (h - 1) * 100, dw, dh);
    std::vector<std::uint32_t> nearestSingle(static_cast<std::size_t>(dw * dh));
    NearestScale nearest{nearestSingle.data(), src.data(), {0, 0, w - 1, h - 1}, w, h, dw, dh};
    scale_nearest_rows(nearest, 0, dh);
    for (int workers = 1; workers <= graphics::kMaxWorkers; ++workers) {
        graphics::WorkerPool pool;
        pool.start_workers(workers);
        std::vector<std::uint32_t> out(single.size(), 0);
        const BilinearScale s =
            plan_bilinear(out.data(), src.data(), w, h, 0, 0, (w - 1) * 100, (h - 1) * 100, dw, dh);
        pool.register_kind<BilinearScale>(21, [](const BilinearScale& p, const graphics::RowBand& b) {
            scale_bilinear_rows(p, b.first, b.end);
        });
        pool.run_job(21, s, dh);
        EXPECT_EQ(out, single) << workers << " workers";
        std::vector<std::uint32_t> nearestOut(nearestSingle.size(), 0);
        nearest.destination = nearestOut.data();
        pool.register_kind<NearestScale>(11, [](const NearestScale& p, const graphics::RowBand& b) {
            scale_nearest_rows(p, b.first, b.end);
        });
        pool.run_job(11, nearest, dh);
        EXPECT_EQ(nearestOut, nearestSingle) << workers << " workers";
        nearest.destination = nearestSingle.data();
    }
}

}  // namespace
}  // namespace qalen::display
