// Games select faces by the CP932 names of the Windows Japanese fonts. Those faces are rarely installed here,
// so the face list starts with one entry per such name, drawn with the first installed family that stands in
// for it. The table is data: a new stand-in is one row.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_face.hpp"

namespace qalen::text {

struct FaceAlias {
    std::string_view name;                   // UTF-8 here; the face list holds it in CP932
    std::array<std::string_view, 3> family;  // installed family names to try in order (empty: none)
};

inline constexpr FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", {"IPAGothic", "Noto Sans Mono CJK JP", ""}},
    {"ＭＳ Ｐゴシック", {"IPAPGothic", "Noto Sans CJK JP", ""}},
    {"ＭＳ 明朝", {"IPAMincho", "Noto Serif CJK JP", ""}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho", "Noto Serif CJK JP", ""}},
    {"MS UI Gothic", {"IPAPGothic", "Noto Sans CJK JP", ""}},
    {"メイリオ", {"Noto Sans CJK JP", "IPAPGothic", ""}},
    {"MS Gothic", {"IPAGothic", "Noto Sans Mono CJK JP", ""}},
    {"MS PGothic", {"IPAPGothic", "Noto Sans CJK JP", ""}},
    {"MS Mincho", {"IPAMincho", "Noto Serif CJK JP", ""}},
    {"MS PMincho", {"IPAPMincho", "Noto Serif CJK JP", ""}},
};

// One installed family: every name it is known by (UTF-8, any language) and the face that draws it, named by
// the name scripts see (its Japanese name when it has one, in CP932).
struct InstalledFamily {
    std::vector<std::string> names;
    FontFace face;
};

// The face list: the aliases whose stand-in is installed, in the table's order, then the installed families
// ordered by their CP932 names, each name once (an alias name wins over a family of the same name).
FaceList build_face_list(const std::vector<InstalledFamily>& installed);

}  // namespace qalen::text
