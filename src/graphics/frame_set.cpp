/*
 * Reads, shows and writes frame set files. open_frame_set checks that the three frame tables and
 * every frame's pictures lie inside the file, then keeps the file scrambled. show_frame clamps the
 * index and unscrambles the colour picture into a copy to decode it. With the alpha flag it also
 * decodes the grey picture into the top byte of each pixel, then replaces the layer's pixels and
 * size. write_frame_set builds the same layout, so its output opens with open_frame_set.
 */
#include "graphics/frame_set.hpp"

#include <algorithm>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"
#include "graphics/layer_record.hpp"

namespace qalen::graphics {
namespace {

void put_u32(Bytes& out, std::size_t offset, std::uint32_t value) {
    // Writes the low byte first, so the words come out little-endian; callers size `out` before
    // writing.
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes unscrambled(const FrameSet& set, std::size_t offset, std::size_t length) {
    // A copy keeps set.image scrambled; the range is inside the file because open_frame_set
    // checked every frame against its size.
    Bytes picture(set.image.begin() + static_cast<std::ptrdiff_t>(offset),
                  set.image.begin() + static_cast<std::ptrdiff_t>(offset + length));
    scramble_frame_picture(picture);
    return picture;
}

}  // namespace

void scramble_frame_picture(std::span<std::uint8_t> picture) {
    // XOR with the same mask is its own inverse, so one function both scrambles and unscrambles.
    for (std::size_t k = 0; k < picture.size(); ++k) picture[k] ^= kFrameSetMask[k % kFrameSetMask.size()];
}

std::unique_ptr<FrameSet> open_frame_set(Bytes file) {
    ByteReader in(file);
    auto set = std::make_unique<FrameSet>();
    std::uint32_t count = 0;
    // Seeking to the header size fails on a file shorter than 32 bytes, before any count is used.
    if (!in.seek(8) || !in.u32(count) || !in.i32(set->alphaFlag) || !in.i32(set->value1) ||
        !in.i32(set->value2) || !in.i32(set->value3) || !in.seek(kFrameSetHeaderSize))
        return nullptr;
    // The three tables must be in the file before anything is sized by the count.
    if (std::uint64_t{count} * 12 > in.remaining()) return nullptr;
    set->frameCount = static_cast<std::int32_t>(count);
    set->frames.resize(count);
    // Each table read is covered by the check above: for a count of 3 it needs 36 bytes after the
    // header.
    for (FrameSetFrame& f : set->frames) f.offset = *in.u32();
    for (FrameSetFrame& f : set->frames) f.colourLength = *in.u32();
    for (FrameSetFrame& f : set->frames) f.alphaLength = *in.u32();
    for (const FrameSetFrame& f : set->frames)
        if (std::uint64_t{f.offset} + f.colourLength + f.alphaLength > file.size()) return nullptr;
    set->image = std::move(file);
    return set;
}

FrameShowResult show_frame(const DecodeContext& context, LayerRecord& record, std::int64_t index,
                           std::string_view fileName) {
    const FrameSet* set = record.frameSet.get();
    if (set == nullptr || set->frames.empty()) return FrameShowResult::NoFrames;
    const std::int64_t last = static_cast<std::int64_t>(set->frames.size()) - 1;
    // Out-of-range indices are clamped, not rejected: -5 shows frame 0 and 99 shows frame 9 of
    // ten.
    const FrameSetFrame& frame =
        set->frames[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];

    DecodedImage colour;
    // On failure the record is left untouched, so the layer keeps its previous picture and size.
    if (!decode_jpeg(context, unscrambled(*set, frame.offset, frame.colourLength), fileName, colour)) {
        context.errors.report(error_code::kJpegUndecodable, {}, false);
        return FrameShowResult::Failed;
    }
    const bool withAlpha = set->alphaFlag == 1;
    if (withAlpha) {
        DecodedImage alpha;
        int components = 0;
        const Bytes picture = unscrambled(*set, frame.offset + frame.colourLength, frame.alphaLength);
        // If the alpha picture fails any check, the colour picture is kept with its own alpha, yet
        // hasAlpha is still set from the flag.
        if (decode_jpeg_counting_components(context, picture, fileName, alpha, components) &&
            components == 1 && alpha.pixels.width() == colour.pixels.width() &&
            alpha.pixels.height() == colour.pixels.height()) {
            std::uint32_t* to = colour.pixels.data();
            const std::uint32_t* from = alpha.pixels.data();
            for (std::size_t i = 0, n = colour.pixels.pixelCount(); i < n; ++i)
                to[i] = (to[i] & 0x00FFFFFFu) | (from[i] & 0xFFu) << 24;
        }
    }
    // Size and loaded size both follow the decoded frame, so frames of different sizes resize the
    // layer.
    record.width = record.loadedWidth = colour.pixels.width();
    record.height = record.loadedHeight = colour.pixels.height();
    record.hasAlpha = withAlpha;
    record.replacePixels(std::move(colour.pixels));
    return FrameShowResult::Shown;
}

std::int64_t frame_set_value(const FrameSet& set, FrameSetValue value) {
    switch (value) {
        case FrameSetValue::FrameCount:
            return set.frameCount;
        case FrameSetValue::Value1:
            return set.value1;
        case FrameSetValue::Value2:
            return set.value2;
        case FrameSetValue::Value3:
            return set.value3;
    }
    // Reached only for a value outside the enumeration, which answers 0.
    return 0;
}

Bytes write_frame_set(const std::vector<std::pair<Bytes, Bytes>>& frames, bool alphaFlag,
                      std::array<std::int32_t, 3> values) {
    const std::size_t n = frames.size();
    // Header and tables start zeroed; bytes 0 to 7 and 28 to 31 stay zero.
    Bytes out(kFrameSetHeaderSize + 12 * n, 0);
    put_u32(out, 8, static_cast<std::uint32_t>(n));
    put_u32(out, 12, alphaFlag ? 1 : 0);
    for (int i = 0; i < 3; ++i) put_u32(out, 16 + 4 * i, static_cast<std::uint32_t>(values[i]));
    for (std::size_t i = 0; i < n; ++i) {
        // Each offset is the output size before the frame is appended. With two frames the tables
        // end at 56, so a frame with 1000 colour bytes and no alpha puts the next frame at 1056.
        put_u32(out, kFrameSetHeaderSize + 4 * i, static_cast<std::uint32_t>(out.size()));
        put_u32(out, kFrameSetHeaderSize + 4 * (n + i), static_cast<std::uint32_t>(frames[i].first.size()));
        put_u32(out, kFrameSetHeaderSize + 4 * (2 * n + i),
                static_cast<std::uint32_t>(frames[i].second.size()));
        // The alpha picture follows its colour picture, where show_frame looks for it; an empty
        // one adds no bytes.
        for (const Bytes* picture : {&frames[i].first, &frames[i].second}) {
            Bytes scrambled = *picture;
            scramble_frame_picture(scrambled);
            out.insert(out.end(), scrambled.begin(), scrambled.end());
        }
    }
    return out;
}

}  // namespace qalen::graphics
