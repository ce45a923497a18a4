// The uncompressed payload of a saved layer: u32 1680 (the size of the layer record it was taken from),
// u32 the pixel byte count, a 1680-byte snapshot of the record, then the pixels (B, G, R, A bytes, rows
// top-down, width x 4 bytes a row). Of the snapshot only the int32 width at byte 136 and the int32 height at
// byte 140 are ever read back; this engine writes zeros with those two fields, whatever its own layer record
// looks like.
#pragma once

#include <cstdint>

#include "base/byte_reader.hpp"

namespace qalen::save {

inline constexpr std::uint32_t kLayerSnapshotSize = 1680;
inline constexpr std::size_t kSnapshotWidthOffset = 136;
inline constexpr std::size_t kSnapshotHeightOffset = 140;
// The widest and tallest picture a loaded layer takes.
inline constexpr std::int32_t kMaxLoadedLayerSide = 8192;

// A layer's picture as the save data keeps it.
struct LayerPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes pixels;  // width x 4 x height bytes
};

Bytes encodeLayerPayload(const LayerPicture& picture);

enum class LayerPayloadFault {
    None,
    WrongRecordSize,  // the first word is not 1680
    Damaged,          // sizes that do not agree with each other or with the bytes present
    TooLarge,         // wider or taller than a layer may be
};

LayerPayloadFault decodeLayerPayload(ByteSpan payload, LayerPicture& out);

}  // namespace qalen::save
