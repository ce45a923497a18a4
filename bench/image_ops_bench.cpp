// The image operation command's pixel work, side by side with the straightforward form of the same
// operation (the slow, obvious loop), on the same pixels; each pair is checked to give the same bytes (the
// CRC-32 of both is in the counters). Results in Mpix/s of output.
//   box and weighted blur at radius 1, 8, 64, 127 on 1920x1080 (the window loops 2n + 1 pixels per pixel)
//   swirl and waves on 1280x720 (trigonometry per pixel)
//   each resize filter 1920x1080 -> 1280x720 and x2; the supersampled one with 1 and 4 workers
//   bilinear rotation at 1080p (sample positions computed per pixel)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/hash.hpp"
#include "graphics/image_blur_ops.hpp"
#include "graphics/image_distortion_ops.hpp"
#include "graphics/image_resize.hpp"
#include "graphics/image_rotation.hpp"
#include "graphics/worker_pool.hpp"

namespace {

using namespace qalen::graphics;

// rect() uses inclusive last coordinates (width - 1, height - 1). crc() hashes the pixel bytes, so
// a fast form and its reference can be compared.
struct Image {
    std::int64_t width, height;
    std::vector<std::uint32_t> pixels;
    Image(std::int64_t w, std::int64_t h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}
    ConstPicture view() const { return {pixels.data(), width, height}; }
    Picture edit() { return {pixels.data(), width, height}; }
    PixelRect rect() const { return {0, 0, width - 1, height - 1}; }
    std::uint32_t crc() const { return qalen::crc32(pixels.data(), pixels.size() * 4); }
};

// Smooth shapes with noise on top, so blurs and filters see both edges and gradients.
Image photo(std::int64_t w, std::int64_t h) {
    // Seeding from the size gives both members of a pair identical source pixels. The base grey
    // level is 0..200 from (v + 1) × 100, and masking with 0x3F3F3F3F adds 0..63 of noise per
    // byte.
    Image image(w, h);
    std::mt19937 random(static_cast<std::uint32_t>(w * 31 + h));
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const double v =
                std::sin(static_cast<double>(x) / 37.0) * std::cos(static_cast<double>(y) / 23.0);
            const auto base = static_cast<std::uint32_t>(std::clamp((v + 1) * 100.0, 0.0, 255.0));
            image.pixels[static_cast<std::size_t>(y * w + x)] =
                (random() & 0x3F3F3F3Fu) + base * 0x01010101u / 2;
        }
    return image;
}

int ch(std::uint32_t p, int c) {
    // Channel c as 0..255, where c = 0 is the lowest byte.
    return static_cast<int>((p >> (8 * c)) & 0xFF);
}

// The straightforward blur: for each pixel, the window summed pixel by pixel; rows then columns.
void reference_blur(const Image& source, Image& out, std::int64_t n, bool weighted) {
    // Radius 0 is treated as 1.
    n = std::max<std::int64_t>(n, 1);
    std::vector<std::int64_t> w(static_cast<std::size_t>(2 * n + 1), 1);
    if (weighted)
        for (std::int64_t k = 0; k <= 2 * n; ++k) {
            // Weights within n/4 of the centre are 512 and halve per step beyond, reaching 0 after
            // 9 steps. For example, n = 8 gives lo = 6 and hi = 10; k = 0 is 6 steps out and
            // weighs 8, while k = 8 weighs 512.
            const std::int64_t lo = n - n / 4, hi = n + n / 4;
            const std::int64_t step = k < lo ? lo - k : (k > hi ? k - hi : 0);
            w[static_cast<std::size_t>(k)] = step > 9 ? 0 : 512 >> step;
        }
    Image between(source.width, source.height);
    // Windows are clipped at the picture's edges, so a pixel near an edge averages fewer samples.
    auto pass = [&](const Image& in, Image& to, bool rows) {
        const std::int64_t length = rows ? in.width : in.height;
        for (std::int64_t y = 0; y < in.height; ++y)
            for (std::int64_t x = 0; x < in.width; ++x) {
                const std::int64_t p = rows ? x : y;
                const std::int64_t first = std::max<std::int64_t>(0, p - n),
                                   last = std::min(length - 1, p + n);
                std::int64_t num[4] = {0, 0, 0, 0}, den = 0, plain[4] = {0, 0, 0, 0};
                for (std::int64_t j = first; j <= last; ++j) {
                    const std::uint32_t px = rows ? in.pixels[static_cast<std::size_t>(y * in.width + j)]
                                                  : in.pixels[static_cast<std::size_t>(j * in.width + x)];
                    const std::int64_t wj = w[static_cast<std::size_t>(j - first)];
                    den += wj;
                    for (int c = 0; c < 4; ++c) {
                        num[c] += wj * ch(px, c);
                        plain[c] += ch(px, c);
                    }
                }
                std::uint32_t result = 0;
                // When every weight in the window is zero, the plain mean of the clipped window is
                // used.
                for (int c = 0; c < 4; ++c)
                    result |= static_cast<std::uint32_t>(den ? num[c] / den : plain[c] / (last - first + 1))
                              << (8 * c);
                to.pixels[static_cast<std::size_t>(y * in.width + x)] = result;
            }
    };
    // Rows go into the intermediate picture first, then columns into the output.
    pass(source, between, true);
    pass(between, out, false);
}

void reference_swirl(const Image& source, Image& out, std::int64_t v) {
    const std::int64_t W = source.width, H = source.height, cx = W / 2, cy = H / 2;
    // N is about half the diagonal. For 1280x720 the diagonal is 1468.6, giving N = 735.
    const auto N = static_cast<std::int64_t>((std::hypot(W, H) + 1) / 2 + 1);
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x) {
            const auto i = static_cast<std::int64_t>(std::hypot(std::abs(x - cx), std::abs(y - cy)));
            double angle = v / 10.0;
            for (std::int64_t k = 0; k < i; ++k)
                angle -= v / (10.0 * N);  // the table's steps, taken each time
            // 0.017453292519444445 converts degrees to radians. C and S are 8-bit fixed point, so
            // the rotated offset is shifted right by 8.
            const auto C = static_cast<std::int64_t>(256 * std::cos(angle * 0.017453292519444445));
            const auto S = static_cast<std::int64_t>(256 * std::sin(angle * 0.017453292519444445));
            // Source positions are clamped to the edges, so pixels rotated off the picture repeat
            // the border.
            const std::int64_t sx =
                std::clamp<std::int64_t>(cx + (((cy - y) * S + (x - cx) * C) >> 8), 0, W - 1);
            const std::int64_t sy =
                std::clamp<std::int64_t>(cy + (((x - cx) * S + (y - cy) * C) >> 8), 0, H - 1);
            out.pixels[static_cast<std::size_t>(y * W + x)] =
                source.pixels[static_cast<std::size_t>(sy * W + sx)];
        }
}

void reference_wave(const Image& source, Image& out, std::int64_t v, std::int64_t w) {
    for (std::int64_t y = 0; y < source.height; ++y)
        for (std::int64_t x = 0; x < source.width; ++x) {
            const auto dx =
                static_cast<std::int64_t>(static_cast<double>(v) * std::sin((y + w) * 0.017453292));
            const auto dy =
                static_cast<std::int64_t>(static_cast<double>(v) * std::cos((x + w) * 0.017453292));
            const std::int64_t sx = std::clamp<std::int64_t>(x + dx, 0, source.width - 1);
            const std::int64_t sy = std::clamp<std::int64_t>(y + dy, 0, source.height - 1);
            out.pixels[static_cast<std::size_t>(y * source.width + x)] =
                source.pixels[static_cast<std::size_t>(sy * source.width + sx)];
        }
}

void reference_rotation(const Image& source, Image& out, std::int64_t degrees) {
    const std::int64_t W = source.width, H = source.height, cx = W / 2, cy = H / 2;
    const double radians = static_cast<double>(degrees) * 3.1415926535 / 180;
    // C and S are 16.16 fixed point, so X and Y are source positions with 16 fractional bits.
    const auto C = static_cast<std::int64_t>(std::cos(radians) * 65536);
    const auto S = static_cast<std::int64_t>(std::sin(radians) * 65536);
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x) {
            const std::int64_t X = cx * 65536 + C * (x - cx) - S * (y - cy);
            const std::int64_t Y = cy * 65536 + S * (x - cx) + C * (y - cy);
            // The second neighbour is taken |C| and |S| further along, not simply the next pixel.
            const std::int64_t x0 = X >> 16, y0 = Y >> 16, x1 = (X + std::abs(C)) >> 16,
                               y1 = (Y + std::abs(S)) >> 16;
            std::uint32_t result = 0;
            // Output pixels whose four neighbours are not all inside the source are left as 0.
            if (x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && x0 < W && x1 < W && y0 < H && y1 < H) {
                // Bits 8..15 give 8-bit fractions for interpolating first across, then down.
                const std::int64_t fx = (X >> 8) & 255, fy = (Y >> 8) & 255;
                auto at = [&](std::int64_t px, std::int64_t py) {
                    return source.pixels[static_cast<std::size_t>(py * W + px)];
                };
                for (int c = 0; c < 4; ++c) {
                    const std::int64_t a = ch(at(x0, y0), c), b = ch(at(x1, y0), c), d = ch(at(x0, y1), c),
                                       e = ch(at(x1, y1), c);
                    const std::int64_t top = a + (((b - a) * fx) >> 8), bottom = d + (((e - d) * fx) >> 8);
                    result |= static_cast<std::uint32_t>((top + (((bottom - top) * fy) >> 8)) & 0xFF)
                              << (8 * c);
                }
            }
            out.pixels[static_cast<std::size_t>(y * W + x)] = result;
        }
}

// Runs `op` into an output picture; counts output pixels; keeps the CRC for the pair's check.
template <class Op>
void measure(benchmark::State& state, std::int64_t outWidth, std::int64_t outHeight, Op&& op) {
    // The output is allocated once, outside the loop. Only the last iteration's CRC is kept, which
    // is enough because every iteration writes the same bytes.
    Image out(outWidth, outHeight);
    for (auto _ : state) {
        op(out);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(outWidth * outHeight) / 1e6,
        benchmark::Counter::kIsRate);
    state.counters["crc"] = static_cast<double>(out.crc());
}

void BM_BoxBlur(benchmark::State& state) {
    // The source is built before measure, so making the picture is not timed.
    const Image s = photo(1920, 1080);
    const std::int64_t n = state.range(0);
    measure(state, s.width, s.height,
            [&](Image& o) { box_blur(s.view(), s.rect(), o.edit(), n, BlurDirection::Both, kBlurAll); });
}
void BM_BoxBlurReference(benchmark::State& state) {
    const Image s = photo(1920, 1080);
    measure(state, s.width, s.height, [&](Image& o) { reference_blur(s, o, state.range(0), false); });
}
void BM_WeightedBlur(benchmark::State& state) {
    const Image s = photo(1920, 1080);
    const std::int64_t n = state.range(0);
    measure(state, s.width, s.height,
            [&](Image& o) { weighted_blur(s.view(), s.rect(), o.edit(), n, kBlurAll); });
}
void BM_WeightedBlurReference(benchmark::State& state) {
    const Image s = photo(1920, 1080);
    measure(state, s.width, s.height, [&](Image& o) { reference_blur(s, o, state.range(0), true); });
}
void BM_Swirl(benchmark::State& state) {
    const Image s = photo(1280, 720);
    measure(state, s.width, s.height, [&](Image& o) { swirl(s.view(), s.rect(), o.edit(), 1800); });
}
void BM_SwirlReference(benchmark::State& state) {
    const Image s = photo(1280, 720);
    measure(state, s.width, s.height, [&](Image& o) { reference_swirl(s, o, 1800); });
}
void BM_Wave(benchmark::State& state) {
    const Image s = photo(1280, 720);
    measure(state, s.width, s.height,
            [&](Image& o) { wave(s.view(), s.rect(), o.edit(), 12, 30, WaveAxes::Both); });
}
void BM_WaveReference(benchmark::State& state) {
    const Image s = photo(1280, 720);
    measure(state, s.width, s.height, [&](Image& o) { reference_wave(s, o, 12, 30); });
}
void BM_RotateBilinear(benchmark::State& state) {
    const Image s = photo(1920, 1080);
    measure(state, s.width, s.height, [&](Image& o) { rotate_picture(s.view(), o.edit(), 30, true); });
}
void BM_RotateBilinearReference(benchmark::State& state) {
    const Image s = photo(1920, 1080);
    measure(state, s.width, s.height, [&](Image& o) { reference_rotation(s, o, 30); });
}

// range(0): 0 nearest, 1 bilinear, 2 bicubic, 3 supersampled, 4 Lanczos 2; range(1): 0 down to 720p, 1 x2;
// range(2): workers.
void BM_Resize(benchmark::State& state) {
    // The x2 case produces 3840x2160. rect100 gives the source rectangle in hundredths of a pixel
    // for bilinear and supersampled scaling.
    const Image s = photo(1920, 1080);
    const bool up = state.range(1) == 1;
    const std::int64_t w = up ? 3840 : 1280, h = up ? 2160 : 720;
    WorkerPool workers;
    // range(2) sets the worker count, but only the supersampled filter receives the pool.
    workers.start_workers(static_cast<int>(state.range(2)));
    const PixelRect rect100{0, 0, (s.width - 1) * 100, (s.height - 1) * 100};
    measure(state, w, h, [&](Image& o) {
        switch (state.range(0)) {
            case 0:
                scale_nearest(s.view(), s.rect(), o.edit());
                break;
            case 1:
                scale_bilinear(s.view(), rect100, o.edit());
                break;
            case 2:
                scale_bicubic(s.view(), s.rect(), o.edit());
                break;
            case 3:
                scale_supersampled(s.view(), rect100, o.edit(), workers);
                break;
            default:
                scale_lanczos(s.view(), s.rect(), o.edit());
                break;
        }
    });
}

}  // namespace

BENCHMARK(BM_BoxBlur)->Arg(1)->Arg(8)->Arg(64)->Arg(127)->Unit(benchmark::kMillisecond);
// The straightforward loops are slow, so one iteration is enough to get a time and a CRC.
BENCHMARK(BM_BoxBlurReference)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(127)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightedBlur)->Arg(1)->Arg(8)->Arg(64)->Arg(127)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightedBlurReference)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(127)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swirl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwirlReference)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateBilinearReference)->Unit(benchmark::kMillisecond);
// The product gives 5 filters × 2 sizes with 1 worker. The two Args rows add supersampled scaling
// with 4 workers in both directions.
BENCHMARK(BM_Resize)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {1}})
    ->Args({3, 0, 4})
    ->Args({3, 1, 4})
    ->UseRealTime()  // the workers' time is not the calling thread's
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
