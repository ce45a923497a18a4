// Where save files go. The game chooses one of four places in "qvsfs.dat" beside it (word 21 of 32
// little-endian words; a missing file or any other value means 0): the "save" folder of the game folder, or
// a folder below the user's application-data folder, documents folder, or "My Games" in the documents folder.
// A folder given on the command line takes the place of all four.
#pragma once

#include <cstdint>

#include "base/byte_reader.hpp"
#include "platform/host_path.hpp"
#include "platform/services.hpp"

namespace qalen::save {

inline constexpr const char* kSaveFolderChoiceFile = "qvsfs.dat";

// The choice 0..3 that a "qvsfs.dat" file holds.
std::int32_t saveLocationOf(ByteSpan choiceFile);

// The host folder of a choice, below the game folder or the user's folders.
HostPath saveFolderFor(std::int32_t location, const HostPath& gameFolder, platform::SpecialFolders& folders);

}  // namespace qalen::save
