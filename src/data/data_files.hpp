// Data-file lookup: the one way engine code finds and reads a data file by name.
//
// A name is searched in up to four sources, first hit wins: the memory cache that scripts fill, the files the
// compiler handed over (development only), the pack set and the game folder. Packs come before the folder
// unless the configuration's folder-first switch for the current mode is set (never for a pack appended to
// the executable). The result is always a private copy of the whole file, already decompressed.
//
// Start-up, in this order: setAppendedPack (when the executable carries one), buildPackSet, setCompilerFiles
// (development), then setSettings once the configuration is read. The configuration itself is looked up
// before setSettings, so it is always searched packs first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_report.hpp"
#include "data/build_constants.hpp"
#include "data/data_name.hpp"
#include "data/file_type.hpp"
#include "data/host_path.hpp"
#include "data/memory_cache.hpp"
#include "data/pack_format.hpp"
#include "data/pack_set.hpp"
#include "data/support_libraries.hpp"
#include "platform/file_system.hpp"

namespace qalen::data {

// What a search found and, after a read, the file itself (owned by the caller).
struct LookupResult {
    std::int32_t size = 0;  // bytes in `data`
    Bytes data;
    FileSource source = FileSource::None;
    FileType fileType = FileType::Unknown;
    std::int32_t packEntryIndex = 0;     // position of the hit in the pack set's index
    std::int32_t packIndex = 0;          // the registered pack that holds it
    std::int64_t entryInfoPosition = 0;  // of the entry's method byte, inside that pack
    std::int32_t compilerIndex = 0;
    std::int32_t cacheGroup = 0;
    std::int32_t cacheIndex = 0;
    HostPath hostPath;  // the file a folder hit stands for
};

struct CompilerFile {
    std::string name;  // engine text
    Bytes data;
};

// The configuration values the lookup uses (the engine configuration's fields, as they are stored).
struct LookupSettings {
    bool folderFirstInDevelopment = false;
    bool folderFirstInRelease = false;
    std::array<std::uint8_t, 8>
        imageOrder{};  // the first seven codes count: 1 png, 2 bmp, 3 jpg, 4 gif, 5 psb, 6 webp
    std::array<std::uint8_t, 4> soundOrder{};  // the first two codes count: 1 ogg, 2 wav
};

class DataFiles {
  public:
    // The folder source and the pack scan use `paths`' game folder.
    DataFiles(platform::FileSystem& fs, HostPathMapper& paths, ErrorReporter& errors,
              const SupportLibraries& libraries, const DataKeys& keys);

    // --- start-up ---
    // The pack appended to the executable (at `packStart`) becomes the only archive; `pathText` names it in
    // messages. Implies release mode.
    void setAppendedPack(const HostPath& executable, std::uint64_t packStart, std::string pathText);
    // Scans the game folder (or takes the appended pack) and builds the index. 0, or -1 after a report.
    int buildPackSet();
    void setCompilerFiles(std::vector<CompilerFile> files) { compilerFiles_ = std::move(files); }
    void setSettings(const LookupSettings& settings) { settings_ = settings; }

    bool releaseMode() const { return appended_.has_value() || packs_.holdsConfiguration(); }
    bool appendedArchive() const { return appended_.has_value(); }
    bool folderFirst() const;
    const PackSet& packs() const { return packs_; }
    const MemoryCache& cache() const { return cache_; }

    // --- lookups ---
    // Searches the sources: the FileSource value of the hit (1 to 4), 0 when none has the name, -2 when a
    // pack holding a candidate cannot be opened. With `wantType`, a folder hit gets the type of its
    // extension.
    int findDataFile(LookupResult& result, std::string_view name, bool wantType);
    // Reads the file the search found: 0, or negative after the reader reported its error.
    int readDataFile(LookupResult& result, std::string_view name);
    // Search and read, with one report for a failure: 0 or -1.
    int loadDataFile(LookupResult& result, std::string_view name);
    // Normalises a script's name, completes a missing extension for the kind and searches: 0 found, 1 not
    // found, -1 when a pack cannot be opened or the kind is unknown. `resolvedName` gets the name found (or
    // the last one tried). Does not read the file.
    int resolveDataFile(LookupResult& result, std::string& resolvedName, std::string_view requested,
                        int kind);

    // --- memory cache ---
    // Resolves and caches a file in group 0 to 3; a file already in that group moves to its end. 0 (also when
    // the file does not exist) or -1 on an error.
    int cacheAddFile(int group, std::string_view name, int kind);
    // 0, or -1 when there is no such entry.
    int cacheRemoveFile(int group, int index);

  private:
    bool searchPacks(LookupResult& result, std::string_view name, int& status);
    bool searchFolder(LookupResult& result, std::string_view name, bool wantType);
    int readFolderFile(LookupResult& result, std::string_view name);
    int copyInto(LookupResult& result, const Bytes& data, std::string_view name);

    platform::FileSystem& fs_;
    HostPathMapper& paths_;
    ErrorReporter& errors_;
    const SupportLibraries& libraries_;
    PackNameCodec codec_;
    std::optional<PackArchive> appended_;
    PackSet packs_;
    std::vector<CompilerFile> compilerFiles_;
    LookupSettings settings_;
    MemoryCache cache_;
};

}  // namespace qalen::data
