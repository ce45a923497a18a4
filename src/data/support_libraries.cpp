/*
 * Fills the SupportLibraries slots with the zlib, snappy and libpng code linked into the program,
 * and provides helpers over those slots. Each compression slot takes size_t lengths by reference:
 * the length goes in as the room available and comes back as the bytes produced.
 * missingEntryPointMessages turns empty slots into start-up messages, and zlibInflate and
 * zlibDeflate call the zlib slots with their buffer handling.
 */
#include "data/support_libraries.hpp"

#include <snappy-c.h>
#include <zlib.h>

#include <climits>

#include "base/cp932.hpp"
#include "data/png_decoder.hpp"

namespace qalen::data {

SupportLibraries linkedSupportLibraries() {
    SupportLibraries libs;
    libs.zlibDecompress = [](std::uint8_t* dest, std::size_t& destLength, const std::uint8_t* source,
                             std::size_t sourceLength) {
        // room goes in as the buffer size; uncompress updates it to the decompressed length.
        uLongf room = destLength;
        // uncompress takes a uLong source length; longer inputs cannot be valid entries anyway.
        if (sourceLength > ULONG_MAX) return kZlibDataError;
        int result = uncompress(dest, &room, source, static_cast<uLong>(sourceLength));
        destLength = room;
        return result;
    };
    libs.zlibCompress = [](std::uint8_t* dest, std::size_t& destLength, const std::uint8_t* source,
                           std::size_t sourceLength, int level) {
        uLongf room = destLength;
        int result = compress2(dest, &room, source, static_cast<uLong>(sourceLength), level);
        destLength = room;
        return result;
    };
    libs.zlibCompressBound = [](std::size_t sourceLength) {
        return static_cast<std::size_t>(compressBound(static_cast<uLong>(sourceLength)));
    };
    libs.snappyCompressedLength = [](std::size_t sourceLength) {
        return snappy_max_compressed_length(sourceLength);
    };
    libs.snappyCompress = [](const std::uint8_t* source, std::size_t sourceLength, std::uint8_t* dest,
                             std::size_t& destLength) {
        // The snappy status is returned as an int. destLength holds the available room on entry
        // and the written length on return.
        return static_cast<int>(snappy_compress(reinterpret_cast<const char*>(source), sourceLength,
                                                reinterpret_cast<char*>(dest), &destLength));
    };
    libs.snappyUncompressedLength = [](const std::uint8_t* compressed, std::size_t length,
                                       std::size_t& result) {
        // Reads the length encoded at the front of the compressed data, so a caller can size the
        // output before uncompressing.
        return static_cast<int>(
            snappy_uncompressed_length(reinterpret_cast<const char*>(compressed), length, &result));
    };
    libs.snappyUncompress = [](const std::uint8_t* compressed, std::size_t length, std::uint8_t* dest,
                               std::size_t& destLength) {
        return static_cast<int>(snappy_uncompress(reinterpret_cast<const char*>(compressed), length,
                                                  reinterpret_cast<char*>(dest), &destLength));
    };
    // Each call makes a new decoder with its own libpng state.
    libs.pngDecoder = [] { return makeLinkedPngDecoder(); };
    libs.pngEncode = encodePngWithLibpng;
    return libs;
}

std::vector<std::string> missingEntryPointMessages(const SupportLibraries& libs) {
    std::vector<const char*> utf8;
    // The messages are UTF-8 in the source and are converted to CP932 below. Both zlib slots share
    // one message, and an empty PNG slot gives three.
    if (!libs.zlibDecompress || !libs.zlibCompress) utf8.push_back("QVZLB_PRELOAD が見つかりません。");
    if (!libs.pngDecoder) {
        utf8.push_back("QVPNG_PRELOAD が見つかりません。");
        utf8.push_back("QVPNG_LOAD が見つかりません。");
        utf8.push_back("QVPNG_END が見つかりません。");
    }
    if (!libs.snappyCompress) utf8.push_back("QVSnp_Compress が見つかりません。");
    if (!libs.snappyUncompressedLength) utf8.push_back("QVSnp_UncompressedLength が見つかりません。");
    if (!libs.snappyUncompress) utf8.push_back("QVSnp_Uncompress が見つかりません。");
    std::vector<std::string> messages;
    // A message that cannot be converted is kept in UTF-8.
    for (const char* text : utf8) messages.push_back(cp932::fromUtf8(text).value_or(text));
    return messages;
}

// True only when all four snappy slots are filled.
bool snappyAvailable(const SupportLibraries& libs) {
    return libs.snappyCompressedLength && libs.snappyCompress && libs.snappyUncompressedLength &&
           libs.snappyUncompress;
}

int zlibInflate(const SupportLibraries& libs, ByteSpan source, std::uint8_t* out, std::size_t room,
                std::size_t& produced) {
    produced = 0;
    // produced stays 0 unless decompression succeeds. An empty slot gives Z_STREAM_ERROR without
    // calling anything.
    if (!libs.zlibDecompress) return Z_STREAM_ERROR;
    std::size_t length = room;
    // room must be at least the decompressed size; when it is too small, zlib returns Z_BUF_ERROR
    // and nothing counts as produced.
    int result = libs.zlibDecompress(out, length, source.data(), source.size());
    if (result == kZlibOk) produced = length;
    return result;
}

int zlibDeflate(const SupportLibraries& libs, ByteSpan source, int level, Bytes& out) {
    out.clear();
    if (!libs.zlibCompress || !libs.zlibCompressBound) return Z_STREAM_ERROR;
    // out is first sized to zlib's worst-case bound for the input, then cut to the bytes actually
    // written, or to empty on failure.
    std::size_t room = libs.zlibCompressBound(source.size());
    out.resize(room);
    int result = libs.zlibCompress(out.data(), room, source.data(), source.size(), level);
    out.resize(result == kZlibOk ? room : 0);
    return result;
}

}  // namespace qalen::data
