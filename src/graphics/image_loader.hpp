// Turning an image name into a layer's pixels: the name is resolved through the data-file lookup (which
// completes a missing extension in the configured order and tells the file's type), the file is read whole
// and handed to the decoder of its type, and the layer takes the picture.
//
// Every transparent pixel (alpha 0) of a loaded picture becomes 0x00808080, so that filtering never pulls a
// dark fringe into an edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_reader.hpp"
#include "data/data_files.hpp"
#include "data/file_type.hpp"
#include "graphics/decoded_image.hpp"
#include "graphics/layer_record.hpp"

namespace qalen::graphics {

enum class [[nodiscard]] ImageLoadResult{
    Loaded,  // the layer holds the picture (or the 1x1 placeholder for an empty or unknown name)
    Failed,  // reported already; the layer keeps the picture it had
};

// Loads the image `name` into `record`. An empty name, or one that names no file, leaves the 1x1 transparent
// placeholder without a report. `commandName` names the running command in the report of a file of a type
// no decoder reads.
ImageLoadResult load_image(const DecodeContext& context, data::DataFiles& files, LayerRecord& record,
                           std::string_view name, std::string_view commandName);

// Decodes a whole file of a known type from memory (what load_image does once the file is read).
bool decode_image(const DecodeContext& context, data::FileType type, ByteSpan file, std::string_view fileName,
                  std::string_view commandName, DecodedImage& out);

// Makes the layer the 1x1 transparent placeholder (size, loaded size and pixel; has-alpha cleared).
void clear_image(LayerRecord& record);

// Gives `record` the decoded picture: pixels, size, loaded size, has-alpha and GIF frames at once.
void take_decoded_image(LayerRecord& record, DecodedImage&& image);

// Every pixel whose alpha byte is 0 becomes 0x00808080.
void normalise_transparent_pixels(std::uint32_t* pixels, std::size_t count);

inline constexpr std::uint32_t kTransparentGrey = 0x00808080;

}  // namespace qalen::graphics
