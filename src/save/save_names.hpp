// The file names the save and load commands take: lower-cased (ASCII), '/' read as '\', at most 32 bytes, no
// folder, ".sd" appended unless already there. A name that passes names one file inside the save folder.
#pragma once

#include <string>
#include <string_view>

namespace qalen::save {

inline constexpr std::size_t kMaxSaveNameLength = 32;

struct SaveName {
    enum class Status { Ok, TooLong, HasFolder };
    Status status = Status::Ok;
    std::string fileName;  // engine text, with ".sd"
};

SaveName saveFileName(std::string_view name);

}  // namespace qalen::save
