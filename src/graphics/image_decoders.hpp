// One decoder per image file type. Each reads `file` (the whole file, from memory), reports its own errors
// with `fileName`, and on success fills `out` with a complete picture; false after reporting (or quietly
// where the engine has always failed quietly). No decoder trusts a size, offset, count or index read from the
// file before checking it against the bytes that are really there.
#pragma once

#include <string_view>

#include "base/byte_reader.hpp"
#include "graphics/decoded_image.hpp"

namespace qalen::graphics {

bool decode_bmp(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);
bool decode_png(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);
bool decode_jpeg(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);
// The same, telling how many colour components the file has (1 for grey).
bool decode_jpeg_counting_components(const DecodeContext& context, ByteSpan file, std::string_view fileName,
                                     DecodedImage& out, int& components);
bool decode_gif(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);
bool decode_qcg(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);
bool decode_webp(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out);

// Allocates `out`'s picture through the engine's allocator (reporting a refusal with the loaders' code).
bool allocate_decoded(const DecodeContext& context, DecodedImage& out, std::int64_t width,
                      std::int64_t height);

}  // namespace qalen::graphics
