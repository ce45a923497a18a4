// Reading and writing a game folder's qvbin files.
#pragma once

#include <string>

#include "qvasm/game_set.hpp"

namespace qalen::qvasm {

// Writes FOLDER/qvbin/<name> for every file and FOLDER/qvasm.sym. Returns an error text, empty on success.
std::string writeFolderFiles(const FileMap& files, const std::string& symbols, const std::string& folder);
// Reads every FOLDER/qvbin/*.qbn (names are matched without regard to case) and FOLDER/qvasm.sym if present.
std::string readFolderFiles(const std::string& folder, FileMap& files, std::string& symbols);
// Reads one whole file (a source). Returns an error text, empty on success.
std::string readTextFile(const std::string& path, std::string& out);

}  // namespace qalen::qvasm
