// Reading and writing a game folder's qvbin files through the platform's file system.
#pragma once

#include <string>

#include "platform/file_system.hpp"
#include "qvasm/game_set.hpp"

namespace qalen::qvasm {

// Writes FOLDER/qvbin/<name> for every file and FOLDER/qvasm.sym, creating the folders. Returns an error
// text, empty on success.
std::string writeFolderFiles(platform::FileSystem& fs, const FileMap& files, const std::string& symbols,
                             const std::string& folder);
// Reads every FOLDER/qvbin/*.qbn (folder and file names matched without regard to case) and FOLDER/qvasm.sym
// if present.
std::string readFolderFiles(platform::FileSystem& fs, const std::string& folder, FileMap& files,
                            std::string& symbols);
// Reads one whole file (a source).
std::string readTextFile(platform::FileSystem& fs, const std::string& path, std::string& out);

}  // namespace qalen::qvasm
