/*
 * Finds a data file by name across the memory cache, the compiler's file table, the pack set and
 * the game folder, then reads the hit into a LookupResult. findDataFile records only where the
 * file is: the source plus the index or host path that source's reader needs. readDataFile
 * dispatches on that record, so a result must come from a search on this same object.
 * resolveDataFile adds name normalisation and extension completion on top of the search, and
 * cacheAddFile feeds its hits back into the memory cache, which later searches see first.
 */
#include "data/data_files.hpp"

#include <climits>
#include <new>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "data/pack_entry_reader.hpp"

namespace qalen::data {

DataFiles::DataFiles(platform::FileSystem& fs, HostPathMapper& paths, ErrorReporter& errors,
                     const SupportLibraries& libraries, const DataKeys& keys)
    : fs_(fs), paths_(paths), errors_(errors), libraries_(libraries), codec_(keys) {}

void DataFiles::setAppendedPack(const HostPath& executable, std::uint64_t packStart, std::string pathText) {
    appended_ = PackArchive{executable, packStart, std::move(pathText), false};
}

int DataFiles::buildPackSet() {
    // setAppendedPack must run before this call, or the appended pack is not handed to the scan.
    return data::buildPackSet(fs_, errors_, codec_, PackSources{paths_.gameFolder(), appended_}, packs_);
}

bool DataFiles::folderFirst() const {
    // An appended pack ignores both settings and always puts packs first; otherwise both flags
    // stay false (packs first) until setSettings runs.
    if (appended_) return false;
    return releaseMode() ? settings_.folderFirstInRelease : settings_.folderFirstInDevelopment;
}

bool DataFiles::searchPacks(LookupResult& result, std::string_view name, int& status) {
    PackHit hit = findInPackSet(fs_, codec_, packs_, name);
    // Only a negative search status is recorded, as -2, so a plain miss leaves the caller's status
    // untouched; a status of 2 is the only hit.
    if (hit.status < 0) status = -2;
    if (hit.status != 2) return false;
    result.source = FileSource::Pack;
    result.fileType = static_cast<FileType>(hit.fileType);
    result.packEntryIndex = static_cast<std::int32_t>(hit.indexPosition);
    result.packIndex = static_cast<std::int32_t>(hit.pack);
    result.entryInfoPosition = static_cast<std::int64_t>(hit.entryInfoPosition);
    return true;
}

bool DataFiles::searchFolder(LookupResult& result, std::string_view name, bool wantType) {
    // Names that leave the game folder (absolute, drive-qualified, climbing above it) are not found.
    std::optional<HostPath> path = paths_.resolveDataName(name);
    if (!path) return false;
    result.source = FileSource::Folder;
    result.hostPath = *path;
    // Without wantType a folder hit keeps the Unknown type set by findDataFile.
    if (wantType) result.fileType = fileTypeFromExtension(name);
    return true;
}

int DataFiles::findDataFile(LookupResult& result, std::string_view name, bool wantType) {
    result.source = FileSource::None;
    result.fileType = FileType::Unknown;
    // The cache is searched before anything else, so a cached entry shadows the same name in every
    // other source; its type comes from the stored entry.
    if (auto hit = cache_.find(name)) {
        result.source = FileSource::MemoryCache;
        result.cacheGroup = hit->first;
        result.cacheIndex = hit->second;
        result.fileType = cache_.group(hit->first)[hit->second].type;
        return static_cast<int>(result.source);
    }
    for (std::size_t i = 0; i < compilerFiles_.size(); ++i) {
        // The first compiler file whose name matches, ignoring ASCII case, wins.
        if (cp932::equalsIgnoreAsciiCase(compilerFiles_[i].name, name)) {
            result.source = FileSource::CompilerTable;
            result.compilerIndex = static_cast<std::int32_t>(i);
            return static_cast<int>(result.source);
        }
    }
    int status = 0;
    // Folder first: a pack that failed to open surfaces as -2 only when the folder also misses,
    // through the final return.
    if (folderFirst()) {
        if (searchFolder(result, name, wantType) || searchPacks(result, name, status))
            return static_cast<int>(result.source);
    } else {
        // Packs first: a failed pack ends the search with -2 before the folder is tried.
        if (searchPacks(result, name, status)) return static_cast<int>(result.source);
        if (status == -2) return -2;
        if (searchFolder(result, name, wantType)) return static_cast<int>(result.source);
    }
    return status;
}

int DataFiles::copyInto(LookupResult& result, const Bytes& data, std::string_view name) {
    try {
        // Running out of memory here is reported as a no-memory error instead of escaping as an
        // exception.
        result.data = data;
    } catch (const std::bad_alloc&) {
        errors_.report(error_code::kFileNoMemory, {std::string(name)}, true);
        return -1;
    }
    result.size = static_cast<std::int32_t>(result.data.size());
    return 0;
}

int DataFiles::readFolderFile(LookupResult& result, std::string_view name) {
    // The result size is a 32-bit signed value: a larger file cannot be held.
    platform::FsError e = fs_.readFile(result.hostPath, result.data, INT32_MAX);
    if (e == platform::FsError::TooLarge) {
        errors_.report(error_code::kFileNoMemory, {std::string(name)}, true);
        return -1;
    }
    if (e != platform::FsError::None) {
        result.data.clear();
        errors_.report(error_code::kFileUnreadable, {std::string(name)}, true);
        return -1;
    }
    result.size = static_cast<std::int32_t>(result.data.size());
    return 0;
}

int DataFiles::readDataFile(LookupResult& result, std::string_view name) {
    // Cleared first so a result reused from an earlier read does not keep its old bytes.
    result.data.clear();
    result.size = 0;
    switch (result.source) {
        case FileSource::Folder:
            return readFolderFile(result, name);
        case FileSource::Pack: {
            // An index outside the current pack set returns -1 without any report.
            if (result.packIndex < 0 ||
                static_cast<std::size_t>(result.packIndex) >= packs_.archives().size())
                return -1;
            int r = readPackEntry(fs_, errors_, libraries_, packs_.archives()[result.packIndex],
                                  static_cast<std::uint64_t>(result.entryInfoPosition), name, result.data);
            result.size = static_cast<std::int32_t>(result.data.size());
            return r;
        }
        case FileSource::CompilerTable:
            if (result.compilerIndex < 0 ||
                static_cast<std::size_t>(result.compilerIndex) >= compilerFiles_.size())
                return -1;
            return copyInto(result, compilerFiles_[result.compilerIndex].data, name);
        case FileSource::MemoryCache:
            if (!MemoryCache::validGroup(result.cacheGroup) || result.cacheIndex < 0 ||
                static_cast<std::size_t>(result.cacheIndex) >= cache_.group(result.cacheGroup).size())
                return -1;
            return copyInto(result, cache_.group(result.cacheGroup)[result.cacheIndex].data, name);
        case FileSource::None:
            break;
    }
    return -1;
}

int DataFiles::loadDataFile(LookupResult& result, std::string_view name) {
    int found = findDataFile(result, name, false);
    // A miss and a pack-open failure each get their own report; read failures are reported by the
    // readers themselves.
    if (found == 0) {
        errors_.report(error_code::kFileMissing, {std::string(name)}, true);
        return -1;
    }
    if (found < 0) {
        errors_.report(error_code::kPackOpen, {std::string(name)}, true);
        return -1;
    }
    return readDataFile(result, name) == 0 ? 0 : -1;
}

int DataFiles::resolveDataFile(LookupResult& result, std::string& resolvedName, std::string_view requested,
                               int kind) {
    // Any kind other than the three named values is refused before the cast.
    if (kind != static_cast<int>(LookupKind::Image) && kind != static_cast<int>(LookupKind::Sound) &&
        kind != static_cast<int>(LookupKind::Exact))
        return -1;
    auto lookupKind = static_cast<LookupKind>(kind);
    std::string name = normaliseDataName(requested);
    resolvedName = name;
    // Each candidate is stored in resolvedName before it is searched, so after a miss it holds the
    // last name tried; the search's 1 to 4, 0 and negative codes map to 0, 1 and -1.
    auto search = [&](const std::string& candidate) {
        resolvedName = candidate;
        int found = findDataFile(result, candidate, true);
        return found > 0 ? 0 : found == 0 ? 1 : -1;
    };
    if (hasKindExtension(name, lookupKind)) return search(name);
    // Example: "BG/Title" as an image with image order {2, 1, ...} normalises to "bg\title" and
    // tries "bg\title.bmp", then "bg\title.png"; the first hit or error ends the loop, and an
    // empty list means no search and a result of 1.
    for (std::string_view extension :
         completionExtensions(lookupKind, settings_.imageOrder, settings_.soundOrder)) {
        int r = search(name + std::string(extension));
        if (r != 1) return r;
    }
    return 1;
}

int DataFiles::cacheAddFile(int group, std::string_view name, int kind) {
    if (!MemoryCache::validGroup(group)) return -1;
    LookupResult result;
    std::string resolved;
    int r = resolveDataFile(result, resolved, name, kind);
    // A name that does not exist counts as success with nothing cached.
    if (r == 1) return 0;
    if (r != 0) return -1;
    // Already in this group: only its position changes, with no reread; a hit in another cache
    // group falls through and is read into this one.
    if (result.source == FileSource::MemoryCache && result.cacheGroup == group) {
        cache_.moveToEnd(group, static_cast<std::size_t>(result.cacheIndex));
        return 0;
    }
    if (readDataFile(result, resolved) != 0) return -1;
    // Stored under the normalised, completed name, so a later lookup of that name finds it in the
    // cache.
    cache_.append(group, CacheEntry{resolved, std::move(result.data), result.fileType});
    return 0;
}

int DataFiles::cacheRemoveFile(int group, int index) {
    if (index < 0) return -1;
    // Negative indexes are refused before the cast to size_t would turn them into huge values.
    return cache_.remove(group, static_cast<std::size_t>(index)) ? 0 : -1;
}

}  // namespace qalen::data
