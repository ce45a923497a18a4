// PNG decoding with libpng's classic interface: no gamma or colour-space conversion, so the pixels are the
// file's.
#pragma once

#include <memory>

#include "data/support_libraries.hpp"

namespace qalen::data {

std::unique_ptr<PngDecoder> makeLinkedPngDecoder();

}  // namespace qalen::data
