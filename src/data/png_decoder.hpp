// PNG decoding with libpng's classic interface: no gamma or colour-space conversion, so the pixels are the
// file's.
#pragma once

#include <memory>

#include "data/support_libraries.hpp"

namespace qalen::data {

std::unique_ptr<PngDecoder> makeLinkedPngDecoder();
bool encodePngWithLibpng(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool hasAlpha,
                         int level, Bytes& out);

}  // namespace qalen::data
