/*
 * Puts a script's data-file name into the lower-case, backslash-separated form the lookup
 * searches, and decides which extensions a name of a given kind already has or may be completed
 * with.
 */
#include "data/data_name.hpp"

#include "base/cp932.hpp"
#include "data/file_type.hpp"

namespace qalen::data {

std::string normaliseDataName(std::string_view requested) {
    std::string name = cp932::backslashesToSlashes(requested);
    // '.', ':' and '/' never occur as trail bytes, so they can be looked for byte by byte.
    if (name.find_first_of(".:/") != std::string::npos) {
        std::string_view rest = name;
        // Example: "\a/./b/../C.PNG" becomes "/a/./b/../C.PNG", loses its leading '/', keeps a,
        // drops ".", lets ".." remove b and keeps the last segment, giving "a/C.PNG" and finally
        // "a\c.png".
        if (rest.substr(0, 2) == ":/")
            rest.remove_prefix(2);
        else if (!rest.empty() && (rest.front() == '/' || rest.front() == ':'))
            rest.remove_prefix(1);
        std::vector<std::string_view> kept;
        while (true) {
            std::size_t slash = rest.find('/');
            std::string_view segment = rest.substr(0, slash);
            if (slash == std::string_view::npos) {
                kept.push_back(segment);  // a last "." or ".." stays as it is
                break;
            }
            // A ".." with nothing before it is simply dropped, so a name cannot climb above the
            // top; empty segments from doubled slashes are kept.
            if (segment == "..") {
                if (!kept.empty()) kept.pop_back();
            } else if (segment != ".") {
                kept.push_back(segment);
            }
            rest.remove_prefix(slash + 1);
        }
        std::string joined;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i) joined += '/';
            joined += kept[i];
        }
        name = std::move(joined);
    }
    return cp932::slashesToBackslashes(cp932::toLowerAscii(name));
}

bool hasKindExtension(std::string_view name, LookupKind kind) {
    // Only whether any extension matches counts here; endsWithExtension lower-cases the name side
    // only, so these entries must stay lower-case.
    static constexpr std::string_view kImage[] = {".bmp", ".png", ".jpg", ".gif", ".psb", ".webp"};
    static constexpr std::string_view kSound[] = {".wav", ".ogg"};
    switch (kind) {
        case LookupKind::Exact:
            return true;
        case LookupKind::Image:
            for (std::string_view e : kImage)
                if (endsWithExtension(name, e)) return true;
            return false;
        case LookupKind::Sound:
            for (std::string_view e : kSound)
                if (endsWithExtension(name, e)) return true;
            return false;
    }
    return false;
}

std::vector<std::string_view> completionExtensions(LookupKind kind,
                                                   const std::array<std::uint8_t, 8>& imageOrder,
                                                   const std::array<std::uint8_t, 4>& soundOrder) {
    static constexpr std::string_view kImage[] = {".png", ".bmp", ".jpg", ".gif", ".psb", ".webp"};
    static constexpr std::string_view kSound[] = {".ogg", ".wav"};
    std::vector<std::string_view> out;
    if (kind == LookupKind::Image) {
        // Only the first seven image codes and the first two sound codes are read; a code outside
        // 1 to 6 (or 1 to 2) is skipped, and a repeated code adds its extension twice.
        for (std::size_t i = 0; i < 7; ++i)
            if (imageOrder[i] >= 1 && imageOrder[i] <= 6) out.push_back(kImage[imageOrder[i] - 1]);
    } else if (kind == LookupKind::Sound) {
        for (std::size_t i = 0; i < 2; ++i)
            if (soundOrder[i] >= 1 && soundOrder[i] <= 2) out.push_back(kSound[soundOrder[i] - 1]);
    }
    return out;
}

}  // namespace qalen::data
