#include "text/face_aliases.hpp"

#include <algorithm>

#include "base/cp932.hpp"

namespace qalen::text {

namespace {

// Linear search that returns the first installed family listing `name` among any of its names, or
// null.
const InstalledFamily* find_family(const std::vector<InstalledFamily>& installed, std::string_view name) {
    for (const InstalledFamily& family : installed)
        if (std::find(family.names.begin(), family.names.end(), name) != family.names.end()) return &family;
    return nullptr;
}

}  // namespace

FaceList build_face_list(const std::vector<InstalledFamily>& installed) {
    FaceList faces;
    for (const FaceAlias& alias : kFaceAliases) {
        for (std::string_view family : alias.family) {
            if (family.empty()) continue;
            const InstalledFamily* found = find_family(installed, family);
            if (found == nullptr) continue;
            FontFace face = found->face;
            face.name = cp932::fromUtf8(alias.name).value();
            faces.push_back(std::move(face));
            break;
        }
    }
    std::vector<FontFace> families;
    for (const InstalledFamily& family : installed) families.push_back(family.face);
    std::stable_sort(families.begin(), families.end(),
                     [](const FontFace& a, const FontFace& b) { return a.name < b.name; });
    // Checked against the growing list, so a family named like an alias, or like an earlier
    // family, is dropped.
    for (FontFace& face : families)
        if (!face.name.empty() && !find_face(faces, face.name)) faces.push_back(std::move(face));
    return faces;
}

}  // namespace qalen::text
