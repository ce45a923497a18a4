/*
 * Looks up faces by exact CP932 name and picks the starting face from a fixed list of Japanese
 * face names.
 */
#include "text/font_face.hpp"

#include "base/cp932.hpp"

namespace qalen::text {

std::optional<std::size_t> find_face(const FaceList& faces, std::string_view name) {
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i].name == name) return i;
    return std::nullopt;
}

std::size_t default_face(const FaceList& faces) {
    if (auto gothic = find_face(faces, cp932::fromUtf8("ＭＳ ゴシック").value())) return *gothic;
    std::size_t chosen = 0;
    // There is no break, so each later name that is found overrides the earlier one and the last
    // present one wins.
    for (std::string_view utf8 : {"標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝"})
        if (auto found = find_face(faces, cp932::fromUtf8(utf8).value())) chosen = *found;
    return chosen;
}

}  // namespace qalen::text
