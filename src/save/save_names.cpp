/*
 * Normalises a save name in a fixed order: case and slashes first, then the length check, then the
 * folder check, then the extension.
 */
#include "save/save_names.hpp"

#include "base/cp932.hpp"

namespace qalen::save {

SaveName saveFileName(std::string_view name) {
    SaveName result;
    std::string text = cp932::slashesToBackslashes(cp932::toLowerAscii(name));
    // The length is measured after conversion and before ".sd" is added, so a 32-byte name passes
    // and becomes 35 bytes.
    if (text.size() > kMaxSaveNameLength) {
        result.status = SaveName::Status::TooLong;
        return result;
    }
    if (cp932::findLastChar(text, '\\') != std::string::npos) {
        result.status = SaveName::Status::HasFolder;
        return result;
    }
    constexpr std::string_view kExtension = ".sd";
    // "A.SD" is already lowered to "a.sd" and keeps its extension, while "a" becomes "a.sd".
    const bool hasExtension = text.size() >= kExtension.size() &&
                              cp932::equalsIgnoreAsciiCase(
                                  std::string_view(text).substr(text.size() - kExtension.size()), kExtension);
    if (!hasExtension) text += kExtension;
    result.fileName = std::move(text);
    return result;
}

}  // namespace qalen::save
