#include "save/save_folder.hpp"

namespace qalen::save {

namespace {

constexpr std::size_t kLocationWord = 21;
// The folders below the user's folders, from the brand word and the maker handle every game of this engine
// shares.
constexpr const char* kSharedFolder = "Harbinsel_SaveData";
constexpr const char* kMakerFolder = "morivat7ob";

}  // namespace

std::int32_t saveLocationOf(ByteSpan choiceFile) {
    if (choiceFile.size() < (kLocationWord + 1) * 4) return 0;
    ByteReader in(choiceFile);
    std::int32_t location = 0;
    in.seek(kLocationWord * 4);
    in.i32(location);
    return location >= 0 && location <= 3 ? location : 0;
}

HostPath saveFolderFor(std::int32_t location, const HostPath& gameFolder, platform::SpecialFolders& folders) {
    switch (location) {
        case 1:
            return folders.appData() / kSharedFolder / kMakerFolder / "save";
        case 2:
            return folders.documents() / kSharedFolder / kMakerFolder / "save";
        case 3:
            return folders.documents() / "My Games" / kSharedFolder / kMakerFolder / "save";
        default:
            return gameFolder / "save";
    }
}

}  // namespace qalen::save
