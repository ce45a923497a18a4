// The pack set: every registered archive and one index of all their entries, sorted by name hash.
//
// Built once at start-up from the game folder and its "pac" subfolder (or from the one pack appended to the
// executable). Update archives "update1.qpf" to "update9.qpf" are registered last, in number order, and
// replace earlier entries of the same name; any other name found twice stops the build.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error_report.hpp"
#include "data/pack_archive.hpp"
#include "data/pack_format.hpp"
#include "platform/file_system.hpp"

namespace qalen::data {

inline constexpr std::size_t kMaxPacks = 100;             // registering the hundredth archive fails
inline constexpr std::uint32_t kMaxPackEntries = 200000;  // the total must stay below this
inline constexpr std::size_t kMaxScanFolders = 1000;
inline constexpr int kMaxScanDepth = 32;

struct PackIndexEntry {
    std::uint32_t nameHash = 0;
    std::uint32_t pack = 0;                // position in PackSet::archives()
    std::uint32_t lengthCodePosition = 0;  // of the entry's length code byte, inside its pack
};

class PackSet {
  public:
    const std::vector<PackArchive>& archives() const { return archives_; }
    const std::vector<PackIndexEntry>& index() const { return index_; }
    // True when some archive holds "qvbin\qvcfg.qbn": the game runs in release mode.
    bool holdsConfiguration() const { return holdsConfiguration_; }
    // Positions [first, last) of the index entries with this hash.
    std::pair<std::size_t, std::size_t> hashRun(std::uint32_t nameHash) const;

  private:
    friend class PackSetBuilder;
    std::vector<PackArchive> archives_;
    std::vector<PackIndexEntry> index_;
    bool holdsConfiguration_ = false;
};

// Where the packs come from.
struct PackSources {
    HostPath gameFolder;  // scanned with its "pac" subfolder
    // The pack appended to the executable; when set it is the only archive and no folder is scanned.
    std::optional<PackArchive> appended;
};

// Builds the pack set. Returns 0, or -1 after reporting (start-up stops).
int buildPackSet(platform::FileSystem& fs, ErrorReporter& errors, const PackNameCodec& codec,
                 const PackSources& sources, PackSet& out);

// The folder walk on its own: breadth-first from `root` (depth 1) into subfolders named `folderName`
// (ignoring case) while the folder's depth is at most `maxDepth`. Calls `found` for each ".qpf" file with its
// host path and its engine path; a false result from `found` ends the walk with -1. Returns 0, or -1 after
// reporting.
int scanPackFolders(platform::FileSystem& fs, ErrorReporter& errors, const HostPath& root, int maxDepth,
                    std::string_view folderName,
                    const std::function<bool(const HostPath& hostPath, const std::string& path)>& found);

// The number 1 to 9 of an update archive's file name ("update3.qpf", any case), or 0.
int updateArchiveNumber(std::string_view fileName);

// Result of searching the pack set for one name.
struct PackHit {
    int status = 0;  // 0 not found, 2 found, -2 a pack holding a candidate could not be opened
    std::size_t indexPosition = 0;
    std::uint32_t pack = 0;
    std::uint64_t entryInfoPosition = 0;  // of the entry's method byte, inside its pack
    std::uint8_t fileType = 0;
};

// Looks a name up as requested (the hash is taken over its bytes unchanged); the stored names of the entries
// with that hash are compared ignoring ASCII case.
PackHit findInPackSet(platform::FileSystem& fs, const PackNameCodec& codec, const PackSet& packs,
                      std::string_view name);

}  // namespace qalen::data
