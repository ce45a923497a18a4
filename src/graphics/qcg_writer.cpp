/*
 * Encodes a B, G, R, A picture into `.qcg` bytes. The pixel bytes are cut at `splitBytes` into two
 * parts, and `pack_part` packs each one with the chosen compression. A zeroed header of
 * `kQcgHeaderSize` bytes is then filled with little-endian fields, and both packed parts follow it
 * in order. The header stores each part's unpacked and packed size, which is how a reader finds
 * where the second part starts.
 */
#include "graphics/qcg_writer.hpp"

#include <webp/encode.h>

#include <array>
#include <cstring>

namespace qalen::graphics {
namespace {

// Writes `value` little-endian, lowest byte first: 0x01020304 at offset 4 gives bytes 04 03 02 01
// at offsets 4..7. `out` must already hold offset + 4 bytes.
void put_u32(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Lossless and exact: the colour under fully transparent pixels is kept too, so the part unpacks to the
// very bytes it was made from.
bool pack_webp(const std::uint8_t* rows, std::int32_t width, std::size_t bytes, Bytes& packed) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return false;
    config.lossless = 1;
    config.exact = 1;
    picture.use_argb = 1;
    picture.width = width;
    // This whole-row count relies on `encode_qcg` having checked that `bytes` is a multiple of the
    // stride. For example, width 100 gives stride 400, and 1200 bytes give height 3.
    picture.height = static_cast<int>(bytes / stride);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded =
        WebPPictureImportBGRA(&picture, rows, static_cast<int>(stride)) && WebPEncode(&config, &picture);
    // The bytes are copied out before `WebPMemoryWriterClear` frees the writer's buffer below.
    if (encoded) packed.assign(writer.mem, writer.mem + writer.size);
    // The picture and writer are freed on both the success path and the failure path.
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return encoded;
}

bool pack_part(const data::SupportLibraries& libraries, QcgCompression compression, const std::uint8_t* part,
               std::size_t bytes, std::int32_t width, Bytes& packed) {
    if (bytes == 0) {
        packed.clear();  // an empty part is stored empty whatever the compression
        return true;
    }
    switch (compression) {
        case QcgCompression::None:
            packed.assign(part, part + bytes);
            return true;
        case QcgCompression::Zlib:
            // Deflate runs at compression level 6; any result other than `kZlibOk` fails the whole
            // encode.
            return data::zlibDeflate(libraries, ByteSpan(part, bytes), 6, packed) == data::kZlibOk;
        case QcgCompression::Snappy: {
            if (!libraries.snappyCompressedLength || !libraries.snappyCompress) return false;
            // `packed` is first sized to the bound that `snappyCompressedLength` gives for this
            // input so the compressor has room to write. After success it is resized to `length`.
            std::size_t length = libraries.snappyCompressedLength(bytes);
            packed.resize(length);
            if (libraries.snappyCompress(part, bytes, packed.data(), length) != data::kSnappyOk) return false;
            packed.resize(length);
            return true;
        }
        case QcgCompression::Webp:
            return pack_webp(part, width, bytes, packed);
    }
    // Reached only for a compression value outside the four handled cases.
    return false;
}

}  // namespace

bool encode_qcg(const data::SupportLibraries& libraries, const std::uint32_t* pixels, std::int32_t width,
                std::int32_t height, QcgCompression compression, std::size_t splitBytes, Bytes& out) {
    if (width <= 0 || height <= 0) return false;
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The cut may not pass the end of the picture, and for WebP it must fall on a row boundary.
    // With width 10 the stride is 40, so a split of 80 is accepted and 90 is rejected.
    if (splitBytes > total || (compression == QcgCompression::Webp && splitBytes % stride != 0)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    std::array<Bytes, 2> packed;
    // For a 10 x 3 picture the total is 120 bytes, so a split of 80 gives parts of 80 and 40
    // bytes. A split of 0 or of the total leaves one part empty.
    const std::array<std::size_t, 2> sizes{splitBytes, total - splitBytes};
    if (!pack_part(libraries, compression, bytes, sizes[0], width, packed[0]) ||
        !pack_part(libraries, compression, bytes + splitBytes, sizes[1], width, packed[1]))
        return false;
    out.assign(kQcgHeaderSize, 0);
    // The four-byte magic includes the trailing null byte. Header bytes that are never written
    // stay zero from the assign above.
    std::memcpy(out.data(), "QCG\0", 4);
    put_u32(out, 4, static_cast<std::uint32_t>(width));
    put_u32(out, 8, static_cast<std::uint32_t>(height));
    put_u32(out, 16, static_cast<std::uint32_t>(compression));
    put_u32(out, 32, static_cast<std::uint32_t>(sizes[0]));
    put_u32(out, 36, static_cast<std::uint32_t>(packed[0].size()));
    put_u32(out, 48, static_cast<std::uint32_t>(sizes[1]));
    put_u32(out, 52, static_cast<std::uint32_t>(packed[1].size()));
    // Part 0 is appended directly after the header and part 1 directly after part 0.
    for (const Bytes& part : packed) out.insert(out.end(), part.begin(), part.end());
    return true;
}

}  // namespace qalen::graphics
