// GIF pictures (GIF87a and GIF89a): every image of the file is decoded into the layer's frame table, frame 0
// is drawn into a cleared picture of the logical screen's size.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/gif_lzw.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {
namespace {

constexpr std::uint8_t kImageBlock = ',';
constexpr std::uint8_t kExtensionBlock = '!';
constexpr std::uint8_t kTrailer = ';';
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kApplication = 0xFF;
constexpr std::uint8_t kComment = 0xFE;
constexpr std::uint8_t kPlainText = 0x01;

// The colour indices all kept frames may hold together: later frames are only kept, never shown, and a
// file must not make us hold gigabytes of them.
constexpr std::uint64_t kFrameIndexBudget = std::uint64_t{256} << 20;

// The values the graphic-control extension sets for the frames that follow it.
struct GraphicControl {
    std::uint8_t disposal = 0;
    bool transparent = false;
    std::uint16_t delay = 0;
    std::uint8_t transparentIndex = 0;
};

struct GifState {
    std::array<GifRgb, 256> colours{};
    GraphicControl control;
    bool sawControl = false;
    std::uint16_t loopCount = 1;
    std::uint64_t indexBytes = 0;
};

bool read_colour_table(ByteReader& in, std::array<GifRgb, 256>& table, int sizeBits) {
    const std::size_t count = std::size_t{2} << sizeBits;
    auto bytes = in.bytes(count * 3);
    if (!bytes) return false;
    for (std::size_t i = 0; i < count; ++i)
        table[i] = {(*bytes)[i * 3], (*bytes)[i * 3 + 1], (*bytes)[i * 3 + 2]};
    return true;
}

// Joins the data sub-blocks that follow into `out` (or skips them when `out` is null). False when the file
// ends before the terminating empty sub-block.
bool read_sub_blocks(ByteReader& in, Bytes* out) {
    for (;;) {
        std::uint8_t size;
        if (!in.u8(size)) return false;
        if (size == 0) return true;
        auto block = in.bytes(size);
        if (!block) return false;
        if (out) out->insert(out->end(), block->begin(), block->end());
    }
}

bool read_extension(ByteReader& in, GifState& state) {
    std::uint8_t label;
    if (!in.u8(label)) return false;
    Bytes data;
    if (label != kGraphicControl && label != kApplication && label != kComment && label != kPlainText)
        return false;
    if (label == kGraphicControl) {
        std::uint8_t size;
        if (!in.u8(size) || size < 4) return false;
        auto fields = in.bytes(size);
        if (!fields) return false;
        const std::uint8_t packed = (*fields)[0];
        state.control.disposal = (packed >> 2) & 7;
        state.control.transparent = (packed & 1) != 0;
        state.control.delay = static_cast<std::uint16_t>((*fields)[1] | (*fields)[2] << 8);
        state.control.transparentIndex = (*fields)[3];
        state.sawControl = true;
        return read_sub_blocks(in, nullptr);
    }
    if (label == kApplication) {
        std::uint8_t size;
        if (!in.u8(size)) return false;
        auto identity = in.bytes(size);
        if (!identity) return false;
        if (!read_sub_blocks(in, &data)) return false;
        // A looping extension: sub-block 1, then the 16-bit loop count.
        if (size == 11 && data.size() >= 3 && data[0] == 1)
            state.loopCount = static_cast<std::uint16_t>(data[1] | data[2] << 8);
        return true;
    }
    return read_sub_blocks(in, nullptr);
}

// Stores the rows of an interlaced image in the order of the four GIF passes.
void deinterlace(std::vector<std::uint8_t>& indices, std::size_t width, std::size_t height) {
    if (indices.empty()) return;  // a frame without pixels
    const std::vector<std::uint8_t> passes = indices;
    std::size_t source = 0;
    for (auto [start, step] : {std::pair<std::size_t, std::size_t>{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (std::size_t y = start; y < height; y += step, source += width)
            std::memcpy(indices.data() + y * width, passes.data() + source, width);
}

enum class ImageOutcome { Kept, Skipped, Failed };

ImageOutcome read_image(ByteReader& in, GifState& state, GifFrameTable& frames) {
    std::uint16_t left, top, width, height;
    std::uint8_t packed, minCodeSize;
    if (!in.u16(left) || !in.u16(top) || !in.u16(width) || !in.u16(height) || !in.u8(packed))
        return ImageOutcome::Failed;
    if (width > kMaxPictureWidth || height > kMaxPictureWidth) return ImageOutcome::Failed;
    if ((packed & 0x80) && !read_colour_table(in, state.colours, packed & 7)) return ImageOutcome::Failed;
    Bytes data;
    if (!in.u8(minCodeSize) || !read_sub_blocks(in, &data)) return ImageOutcome::Failed;

    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (frames.size() >= kMaxGifFrames || state.indexBytes + pixels > kFrameIndexBudget)
        return ImageOutcome::Skipped;
    GifFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.disposal = state.control.disposal;
    frame.transparent = state.control.transparent;
    frame.delay = state.control.delay;
    frame.transparentIndex = state.control.transparentIndex;
    frame.loopCount = state.loopCount;
    frame.colours = state.colours;
    frame.indices.resize(pixels);
    if (decode_gif_lzw(data, minCodeSize, frame.indices) == LzwOutcome::InvalidCode)
        return ImageOutcome::Failed;
    if (packed & 0x40) deinterlace(frame.indices, width, height);
    state.indexBytes += pixels;
    frames.push_back(std::move(frame));
    return ImageOutcome::Kept;
}

// Draws `frame` at its place in the picture, clipped to it.
void draw_frame(const GifFrame& frame, PixelBuffer& picture) {
    const int right = std::min(frame.left + frame.width, picture.width());
    const int bottom = std::min(frame.top + frame.height, picture.height());
    for (int y = frame.top; y < bottom; ++y) {
        const std::uint8_t* indices =
            frame.indices.data() + static_cast<std::size_t>(y - frame.top) * frame.width;
        std::uint32_t* row = picture.row(y);
        for (int x = frame.left; x < right; ++x) {
            const std::uint8_t index = indices[x - frame.left];
            const GifRgb c = frame.colours[index];
            const std::uint32_t alpha =
                frame.transparent && index == frame.transparentIndex ? 0 : 0xFF000000u;
            row[x] = alpha | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        }
    }
}

bool has_transparent_pixel(const PixelBuffer& picture) {
    const std::uint32_t* p = picture.data();
    return std::any_of(p, p + picture.pixelCount(), [](std::uint32_t v) { return (v >> 24) == 0; });
}

// Reads the blocks after the logical screen. False on a block the format does not have or on damaged data;
// a file that simply ends (no trailer) is fine.
bool read_blocks(ByteReader& in, GifState& state, GifFrameTable& frames) {
    for (;;) {
        std::uint8_t block;
        if (!in.u8(block) || block == kTrailer) return true;
        if (block == kImageBlock) {
            if (read_image(in, state, frames) == ImageOutcome::Failed) return !frames.empty() && !in.ok();
        } else if (block == kExtensionBlock) {
            if (!read_extension(in, state)) return !frames.empty() && !in.ok();
        } else {
            return false;
        }
    }
}

}  // namespace

bool decode_gif(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    ByteReader in(file);
    std::string signature;
    std::uint16_t width, height;
    std::uint8_t packed, background, aspect;
    if (!in.text(signature, 6) || signature.compare(0, 3, "GIF") != 0 || !in.u16(width) || !in.u16(height) ||
        !in.u8(packed) || !in.u8(background) || !in.u8(aspect))
        return false;
    if (width > kMaxPictureWidth || height > kMaxPictureWidth) {
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
        return false;
    }
    if (width == 0 || height == 0) return false;
    GifState state;
    if ((packed & 0x80) && !read_colour_table(in, state.colours, packed & 7)) return false;

    auto frames = std::make_unique<GifFrameTable>();
    try {
        if (!read_blocks(in, state, *frames)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!allocate_decoded(context, out, width, height)) return false;
    out.pixels.clear(0);
    if (!frames->empty()) draw_frame(frames->front(), out.pixels);
    // The file's last graphic control decides, as it always has; a picture with holes has alpha whatever it
    // says, or its holes would be drawn as grey.
    out.hasAlpha = (state.sawControl && state.control.transparent) || has_transparent_pixel(out.pixels);
    out.gifFrames = std::move(frames);
    return true;
}

}  // namespace qalen::graphics
