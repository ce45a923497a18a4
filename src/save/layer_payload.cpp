/*
 * Writes and reads the saved-layer payload whose layout the header gives. Encoding leaves the
 * snapshot zeroed apart from the width and the height. Decoding checks each size against the
 * others and against the bytes that remain, and fills `out` only when all of them agree.
 */
#include "save/layer_payload.hpp"

#include <cstring>

namespace qalen::save {

Bytes encodeLayerPayload(const LayerPicture& picture) {
    ByteWriter w;
    // The exact final size: two u32 words (8 bytes), the snapshot, then the pixels.
    w.buffer().reserve(8 + kLayerSnapshotSize + picture.pixels.size());
    w.u32(kLayerSnapshotSize).u32(static_cast<std::uint32_t>(picture.pixels.size()));
    const std::size_t snapshot = w.size();
    w.zeros(kLayerSnapshotSize);
    w.patchU32(snapshot + kSnapshotWidthOffset, static_cast<std::uint32_t>(picture.width));
    w.patchU32(snapshot + kSnapshotHeightOffset, static_cast<std::uint32_t>(picture.height));
    w.bytes(picture.pixels);
    return w.take();
}

LayerPayloadFault decodeLayerPayload(ByteSpan payload, LayerPicture& out) {
    ByteReader in(payload);
    std::uint32_t recordSize = 0, pixelBytes = 0;
    if (!in.u32(recordSize)) return LayerPayloadFault::Damaged;
    if (recordSize != kLayerSnapshotSize) return LayerPayloadFault::WrongRecordSize;
    if (!in.u32(pixelBytes)) return LayerPayloadFault::Damaged;
    std::optional<ByteSpan> snapshot = in.bytes(kLayerSnapshotSize);
    if (!snapshot) return LayerPayloadFault::Damaged;
    ByteReader fields(*snapshot);
    std::int32_t width = 0, height = 0;
    fields.seek(kSnapshotWidthOffset);
    // Offsets 136 and 140 lie within the 1680 snapshot bytes just read, so both reads fit.
    fields.i32(width);
    fields.i32(height);
    if (width < 1 || height < 1) return LayerPayloadFault::Damaged;
    if (width > kMaxLoadedLayerSide || height > kMaxLoadedLayerSide) return LayerPayloadFault::TooLarge;
    // This is done in 64 bits; a 2 x 3 picture expects 24 bytes, and the largest allowed, 8192 x
    // 8192, expects 268435456 bytes. Both the stated count and the bytes actually left must equal
    // it.
    const std::uint64_t expected =
        std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixelBytes != expected || in.remaining() != expected) return LayerPayloadFault::Damaged;
    out.width = width;
    out.height = height;
    // Everything after the snapshot is taken; the check above makes that exactly `expected` bytes.
    out.pixels.assign(payload.begin() + static_cast<std::ptrdiff_t>(in.position()), payload.end());
    return LayerPayloadFault::None;
}

}  // namespace qalen::save
