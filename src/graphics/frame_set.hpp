// Frame set files: a numbered series of JPEG pictures, each optionally followed by a grey JPEG that gives
// its alpha, shown one frame at a time in one image layer.
//
//   0  two words not read      8  frame count N      12 alpha flag (1: every frame has an alpha picture)
//   16 header values 1 to 3    28 not read
//   32 N frame offsets         32 + 4N  N colour picture lengths        32 + 8N  N alpha picture lengths
//
// All words are u32, little-endian. Each picture is stored scrambled: byte k of a picture is XORed with
// kFrameSetMask[k % 16]. The file stays as it is (scrambled) while attached; a frame is unscrambled into a
// scratch copy when it is shown, so frames that share bytes cannot spoil each other.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/data_files.hpp"
#include "graphics/decoded_image.hpp"

namespace qalen::graphics {

struct LayerRecord;

inline constexpr std::array<std::uint8_t, 16> kFrameSetMask = {
    0xA7, 0x1C, 0x5E, 0x93, 0x2B, 0xD4, 0x68, 0xF1, 0x0E, 0xB9, 0x46, 0x7D, 0xC2, 0x35, 0x8A, 0xE0};
inline constexpr std::size_t kFrameSetHeaderSize = 32;

struct FrameSetFrame {
    std::size_t offset = 0;
    std::size_t colourLength = 0;
    std::size_t alphaLength = 0;
};

struct FrameSet {
    std::int32_t frameCount = 0;
    std::int32_t alphaFlag = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    Bytes image;  // the whole file, still scrambled
    std::vector<FrameSetFrame> frames;
};

enum class FrameSetValue { FrameCount, Value1, Value2, Value3 };

// Scrambles or unscrambles (the same operation) one picture.
void scramble_frame_picture(std::span<std::uint8_t> picture);

// Takes a frame set file; null when its tables do not fit the file or a frame's pictures lie past its end.
std::unique_ptr<FrameSet> open_frame_set(Bytes file);

enum class [[nodiscard]] FrameSetAttachResult{Attached, Failed};

// Reads the frame set file `name` ("/" read as a backslash) through the data-file lookup and attaches it to
// the layer in place of any set it had. A missing or unreadable file, or one whose tables lie, is reported
// (stop flag) and leaves the layer's set as it was.
FrameSetAttachResult attach_frame_set(const DecodeContext& context, data::DataFiles& files,
                                      LayerRecord& record, std::string_view name);

enum class [[nodiscard]] FrameShowResult{
    Shown,     // the layer holds the frame (its size may have changed)
    NoFrames,  // the layer has no frame set, or the set has no frames: nothing changed
    Failed,    // the colour picture did not decode (reported); nothing changed
};

// Decodes frame `index` (limited to 0..N-1) of the layer's frame set into the layer: its pixels and size,
// has-alpha from the set's alpha flag, and with the flag the alpha picture's samples as the alpha bytes
// (only a one-component picture of the same size is used).
FrameShowResult show_frame(const DecodeContext& context, LayerRecord& record, std::int64_t index,
                           std::string_view fileName);

std::int64_t frame_set_value(const FrameSet& set, FrameSetValue value);

// Writes a frame set file from unscrambled JPEG pictures (each frame: colour, and alpha or empty).
Bytes write_frame_set(const std::vector<std::pair<Bytes, Bytes>>& frames, bool alphaFlag,
                      std::array<std::int32_t, 3> values);

}  // namespace qalen::graphics
