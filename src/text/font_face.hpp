// The font faces scripts choose from: the face list built once at start-up, in a fixed order, and the rule
// that picks every slot's face before a script names one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qalen::text {

struct FontFace {
    std::string name;           // CP932, matched byte for byte when a script names a face
    std::uint8_t japanese = 1;  // 0 for a face that covers Japanese, 1 otherwise (as the font query answers)
    std::uint8_t proportional = 1;  // 0 fixed pitch; any other value proportional
    std::string file;               // UTF-8 path of the font file (empty for the tests' faces)
    int index = 0;                  // face index inside a font collection
};

using FaceList = std::vector<FontFace>;

// The first face named exactly `name`, byte for byte.
std::optional<std::size_t> find_face(const FaceList& faces, std::string_view name);

// The face every slot starts with: "ＭＳ ゴシック" when it is present; otherwise the last present of
// "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝" (each one present replaces the one before);
// otherwise entry 0 (also for an empty list, which then has no usable face at all).
std::size_t default_face(const FaceList& faces);

}  // namespace qalen::text
