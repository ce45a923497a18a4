// BMP pictures: Windows bitmaps with a 40-byte (or larger) information header, bottom-up rows, 1, 4 and
// 8 bits through a palette, 24 bits B, G, R and 32 bits B, G, R, A copied as they are.
#include <array>
#include <cstring>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kMinInfoHeaderSize = 40;
constexpr std::uint32_t kMinPixelOffset = 11;

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t usedColours = 0;
};

bool read_header(ByteReader& in, BmpHeader& h) {
    return in.skip(10) && in.u32(h.pixelOffset) && in.u32(h.infoSize) && in.i32(h.width) &&
           in.i32(h.height) && in.skip(2) && in.u16(h.bitCount) && in.u32(h.compression) && in.skip(12) &&
           in.u32(h.usedColours);
}

// The palette of an indexed picture: at most 2^bits entries, the rest (indices the file does not define)
// stay transparent black. Entries are B, G, R, x quads with alpha forced to 255.
bool read_palette(ByteSpan file, const BmpHeader& h, std::array<std::uint32_t, 256>& palette) {
    palette.fill(0);
    const std::uint32_t most = 1u << h.bitCount;
    const std::uint32_t count = h.usedColours == 0 || h.usedColours > most ? most : h.usedColours;
    const std::uint64_t start = kFileHeaderSize + static_cast<std::uint64_t>(h.infoSize);
    if (start + count * 4ull > file.size()) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t quad;
        std::memcpy(&quad, file.data() + start + i * 4ull, 4);
        palette[i] = quad | 0xFF000000u;
    }
    return true;
}

void decode_indexed_row(const std::uint8_t* in, std::uint32_t* out, int width, int bits,
                        const std::array<std::uint32_t, 256>& palette) {
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);  // most significant pixel first
        out[x] = palette[(in[x / perByte] >> shift) & mask];
    }
}

void decode_row(const std::uint8_t* in, std::uint32_t* out, int width, int bits,
                const std::array<std::uint32_t, 256>& palette) {
    switch (bits) {
        case 24:
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
            break;
        case 32:
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
            break;
        default:
            decode_indexed_row(in, out, width, bits, palette);
            break;
    }
}

}  // namespace

bool decode_bmp(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    auto lies = [&] {
        context.errors.report(error_code::kFileUnreadable, {std::string(fileName)}, false);
        return false;
    };
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
        context.errors.report(error_code::kBmpSignature, {}, false);
        return false;
    }
    ByteReader in(file);
    BmpHeader h;
    if (!read_header(in, h)) return lies();
    if (h.pixelOffset < kMinPixelOffset) {
        context.errors.report(error_code::kBmpPixelOffset, {}, false);
        return false;
    }
    if (h.width > kMaxPictureWidth || h.height > kMaxPictureWidth) {
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
        return false;
    }
    if (h.height < 0) {
        context.errors.report(error_code::kBmpTopDown, {}, false);
        return false;
    }
    if (h.width <= 0 || h.height == 0 || h.infoSize < kMinInfoHeaderSize) return lies();

    const int bits = h.bitCount;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if ((bits == 4 || bits == 8) && h.compression != 0) {
        context.errors.report(error_code::kBmpCompressed, {}, false);
        return false;
    }
    std::array<std::uint32_t, 256> palette{};
    if (indexed && !read_palette(file, h, palette)) return lies();

    if (!allocate_decoded(context, out, h.width, h.height)) return false;
    if (!indexed && bits != 24 && bits != 32) {
        // Other depths (16 bits among them) are not decoded: the picture stays transparent.
        out.pixels.clear(0);
        out.hasAlpha = true;
        return true;
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * bits + 31) / 32 * 4;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(h.width) * bits + 7) / 8;
    // The last row's padding may be missing; its pixels may not.
    if (h.pixelOffset + stride * static_cast<std::uint64_t>(h.height - 1) + rowBytes > file.size()) {
        out.pixels.release();
        return lies();
    }
    for (int j = 0; j < h.height; ++j) {
        const std::uint8_t* row = file.data() + h.pixelOffset + stride * static_cast<std::uint64_t>(j);
        decode_row(row, out.pixels.row(h.height - 1 - j), h.width, bits, palette);
    }
    out.hasAlpha = bits == 32;
    return true;
}

}  // namespace qalen::graphics
