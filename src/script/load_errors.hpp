// Numbers of the errors raised while the compiled script files are read and scripts are loaded. All of them
// carry the stop flag: start-up ends, and a script that cannot be loaded never runs.
#pragma once

namespace qalen::load_error {

inline constexpr int kFileUnreadable = 104010;    // argument: the file name; also a file whose contents lie
inline constexpr int kFileMissing = 104060;       // argument: the file name
inline constexpr int kSlotCountVersion = 105000;  // qvt.qbn is not of version 555; argument: the file name
inline constexpr int kUnknownLabel = 108180;      // argument: the label name
inline constexpr int kScriptNumber = 901030;      // the script list names a script number not below its count

}  // namespace qalen::load_error
