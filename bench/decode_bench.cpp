// Image decoding of a 1280x720 picture from memory, our decoder side by side with the bare library call on
// the same bytes:
//   png:  decode_image + take_decoded_image    against libpng's classic read with the same transforms
//   jpeg: decode_image + take_decoded_image    against libjpeg's read to BGRA (jpeg_mem_src)
//   webp: decode_image + take_decoded_image    against WebPDecodeBGRAInto
//   qcg:  each compression with 1 and 2 workers, against the bare one-shot unpack of the whole picture
// "ours" includes what loading a layer costs beyond the library: the picture's allocation, the transparent
// pixels' greying and handing the picture to the layer record. Compare the real times of each pair.
#include <benchmark/benchmark.h>
#include <snappy-c.h>
#include <spng.h>
#include <webp/decode.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "graphics/image_fixtures.hpp"
#include "graphics/image_loader.hpp"
#include "graphics/qcg_writer.hpp"

namespace {

using qalen::Bytes;
using qalen::data::FileType;
using namespace qalen::graphics;

// Size of the decoded picture. Each benchmark reports kWidth × kHeight × 4 = 3,686,400 output
// bytes per iteration.
constexpr int kWidth = 1280, kHeight = 720;

// A picture that compresses like artwork: smooth gradients, soft shapes, a little grain, soft alpha edges.
std::vector<std::uint32_t> artwork(bool alpha) {
    // The alpha is a disc centred at (640, 360): opaque within radius 300, transparent beyond 340,
    // and falling from 255 by (d2 - 90,000) / 141 in between. For example, d2 = 320² = 102,400
    // gives 255 - 87 = 168. grain is 0..7 taken from the fixture pixel, and each channel is masked
    // to one byte.
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x - 640, dy = y - 360;
            const int d2 = dx * dx + dy * dy;
            const std::uint32_t grain = (testing::test_pixel(x, y) >> 8) & 7;
            const std::uint32_t r = static_cast<std::uint32_t>((x * 255) / kWidth) ^ grain;
            const std::uint32_t g = static_cast<std::uint32_t>((y * 255) / kHeight) + grain;
            const std::uint32_t b = static_cast<std::uint32_t>(((x + y) / 8) & 0xFF);
            std::uint32_t a = 0xFF;
            if (alpha)
                a = d2 < 300 * 300   ? 0xFF
                    : d2 > 340 * 340 ? 0
                                     : static_cast<std::uint32_t>(255 - (d2 - 90000) / 141);
            out[static_cast<std::size_t>(y) * kWidth + x] = a << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | b;
        }
    return out;
}

// All test files are encoded once, before timing. The PNG and WebP files come from the artwork
// pixels. The JPEG comes from the fixture with only the size given. The four QCG files differ only
// in their compression value; main labels 0 to 3 as none, zlib, snappy and webp.
struct Files {
    std::vector<std::uint32_t> pixels = artwork(true);
    Bytes png, jpeg, webp;
    Bytes qcg[4];
    Files() {
        const auto libs = qalen::data::linkedSupportLibraries();
        libs.pngEncode(reinterpret_cast<const std::uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4,
                       true, 6, png);
        jpeg = testing::make_jpeg(kWidth, kHeight, false, 90);
        webp = testing::make_webp(pixels, kWidth, kHeight, false, 90);
        // split is the byte size of half the rows: 1280 × 4 × 360 = 1,843,200.
        const std::size_t split = std::size_t{kWidth} * 4 * (kHeight / 2);
        for (int c = 0; c < 4; ++c)
            encode_qcg(libs, pixels.data(), kWidth, kHeight, static_cast<QcgCompression>(c), split, qcg[c]);
    }
};
// Built on the first call. main calls this before registering anything, so no benchmark's timing
// includes encoding.
const Files& files() {
    static const Files f;  // built once, read-only
    return f;
}

// A fresh DecodedImage each iteration keeps the picture's allocation inside the timing.
// take_decoded_image moves it into the same record each time, replacing the previous picture. A
// failed decode marks the benchmark skipped with an error rather than stopping the run.
void load_ours(benchmark::State& state, FileType type, const Bytes& file, int workers) {
    testing::DecodeRig rig(workers);
    LayerRecord record;
    for (auto _ : state) {
        DecodedImage image;
        if (!decode_image(rig.context, type, file, "bench", "LAYER", image))
            state.SkipWithError("decode failed");
        take_decoded_image(record, std::move(image));
        benchmark::DoNotOptimize(record.ownBuffer.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

// --- bare library calls ---

void png_error_exit(png_structp png, png_const_charp) {
    // libpng requires its error handler not to return. This jumps back to the setjmp in bare_png.
    png_longjmp(png, 1);
}

// The row pointers into out are set up once. Each iteration creates a new read struct, and the
// read callback copies n bytes from the file at the current offset. The transforms must be set
// after png_read_info and before png_read_update_info: palette and low-bit expansion, 16-to-8
// stripping, grey to RGB, and BGR order to match the engine's BGRA pixels.
void bare_png(benchmark::State& state) {
    const Bytes& file = files().png;
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.data() + std::size_t{kWidth} * y);
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_exit, nullptr);
        png_infop info = png_create_info_struct(png);
        struct Source {
            const Bytes* bytes;
            std::size_t at;
        } source{&file, 0};
        png_set_read_fn(png, &source, [](png_structp p, png_bytep outBytes, png_size_t n) {
            auto* s = static_cast<Source*>(png_get_io_ptr(p));
            std::memcpy(outBytes, s->bytes->data() + s->at, n);
            s->at += n;
        });
        // setjmp returns 0 on the direct call. After a libpng error it returns nonzero, which
        // skips the rest of the read, while the read struct is still destroyed below.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_read_info(png, info);
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_bgr(png);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            png_read_image(png, rows.data());
        }
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

// libspng's read of the same bytes to RGBA, then the red and blue swap our pixels need.
void bare_spng(benchmark::State& state) {
    const Bytes& file = files().png;
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        if (spng_decode_image(ctx, out.data(), out.size() * 4, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
            state.SkipWithError("spng decode failed");
        spng_ctx_free(ctx);
        // This keeps alpha and green and swaps bytes 0 and 2. For example, 0x11223344 becomes
        // 0x11443322.
        for (std::uint32_t& p : out) p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

void bare_jpeg(benchmark::State& state) {
    const Bytes& file = files().jpeg;
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // The output colour space can only be changed between reading the header and starting
        // decompression. JCS_EXT_BGRA writes 4 bytes per pixel straight into out.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        // One scanline is read per call, into the row of out at output_scanline.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(out.data() + std::size_t{kWidth} * info.output_scanline);
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

void bare_webp(benchmark::State& state) {
    const Bytes& file = files().webp;
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    for (auto _ : state) {
        // Decodes directly into out with a stride of kWidth * 4, so no copy follows.
        WebPDecodeBGRAInto(file.data(), file.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                           out.size() * 4, kWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

// The whole picture unpacked in one call on one thread (what a one-part file would cost).
void bare_zlib(benchmark::State& state) {
    const auto& pixels = files().pixels;
    // Compression at level 6 happens once, outside the loop, so only uncompress is timed.
    // packedSize becomes the real compressed length.
    Bytes packed(compressBound(pixels.size() * 4));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()), pixels.size() * 4,
              6);
    std::vector<std::uint32_t> out(pixels.size());
    for (auto _ : state) {
        uLongf size = out.size() * 4;
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

void bare_snappy(benchmark::State& state) {
    const auto& pixels = files().pixels;
    // snappy_compress replaces packedSize with the real compressed length, which is what the timed
    // uncompress reads.
    std::size_t packedSize = snappy_max_compressed_length(pixels.size() * 4);
    std::vector<char> packed(packedSize);
    snappy_compress(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4, packed.data(),
                    &packedSize);
    std::vector<std::uint32_t> out(pixels.size());
    for (auto _ : state) {
        std::size_t size = out.size() * 4;
        snappy_uncompress(packed.data(), packedSize, reinterpret_cast<char*>(out.data()), &size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

// Copying the raw pixels gives the floor for the uncompressed QCG pair.
void bare_memcpy(benchmark::State& state) {
    const auto& pixels = files().pixels;
    std::vector<std::uint32_t> out(pixels.size());
    for (auto _ : state) {
        std::memcpy(out.data(), pixels.data(), pixels.size() * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

}  // namespace

int main(int argc, char** argv) {
    files();
    // Each lambda captures a file by reference into the static Files. Real time is used because
    // decode work may run on worker threads.
    auto ours = [](const char* name, FileType type, const Bytes& file, int workers) {
        benchmark::RegisterBenchmark(
            name, [type, &file, workers](benchmark::State& s) { load_ours(s, type, file, workers); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    auto bare = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    const Files& f = files();
    ours("png/ours", FileType::Png, f.png, 1);
    bare("png/libpng", bare_png);
    bare("png/libspng", bare_spng);
    ours("jpeg/ours", FileType::Jpeg, f.jpeg, 1);
    bare("jpeg/libjpeg", bare_jpeg);
    ours("webp/ours", FileType::Webp, f.webp, 1);
    bare("webp/WebPDecodeBGRAInto", bare_webp);
    ours("qcg_none/ours_1_worker", FileType::Qcg, f.qcg[0], 1);
    ours("qcg_none/ours_2_workers", FileType::Qcg, f.qcg[0], 2);
    bare("qcg_none/memcpy", bare_memcpy);
    ours("qcg_zlib/ours_1_worker", FileType::Qcg, f.qcg[1], 1);
    ours("qcg_zlib/ours_2_workers", FileType::Qcg, f.qcg[1], 2);
    bare("qcg_zlib/uncompress_whole", bare_zlib);
    ours("qcg_snappy/ours_1_worker", FileType::Qcg, f.qcg[2], 1);
    ours("qcg_snappy/ours_2_workers", FileType::Qcg, f.qcg[2], 2);
    bare("qcg_snappy/snappy_uncompress_whole", bare_snappy);
    ours("qcg_webp/ours_1_worker", FileType::Qcg, f.qcg[3], 1);
    ours("qcg_webp/ours_2_workers", FileType::Qcg, f.qcg[3], 2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
