// Numbered errors the data subsystem reports (their texts are the engine's built-in ones).
#pragma once

namespace qalen::data {

inline constexpr int kErrOutOfMemory = 100010;           // no arguments
inline constexpr int kErrFileUnreadable = 104010;        // file name
inline constexpr int kErrFileNoMemory = 104030;          // file name
inline constexpr int kErrFileMissing = 104060;           // file name
inline constexpr int kErrDamagedPackEntry = 104100;      // pack path, file name
inline constexpr int kErrTooManyFolders = 104110;        // no arguments
inline constexpr int kErrFoldersTooDeep = 104111;        // no arguments
inline constexpr int kErrPackFormat = 104120;            // pack path
inline constexpr int kErrTooManyPacks = 104130;          // the limit, 100
inline constexpr int kErrTooManyPackEntries = 104140;    // the limit, 200000
inline constexpr int kErrDuplicatePackEntry = 104150;    // file name
inline constexpr int kErrExpandNoMemory = 106010;        // file name
inline constexpr int kErrExpandBufferTooSmall = 900040;  // file name
inline constexpr int kErrPackOpen = 901040;              // pack path (or, from a lookup, the requested name)

}  // namespace qalen::data
