/*
 * Builds the pack set in two passes and looks names up in it. PackSetBuilder first registers
 * archives: either the one appended pack, or every ".qpf" file the folder walk finds, with update
 * archives held back until the walk ends. Registration reads only each header and keeps its entry
 * count. The builder then reopens each registered archive, appends its table entries to the index,
 * links entries of equal hash into chains to find repeated names, and finally sorts the index by
 * hash. findInPackSet takes the run of one hash through PackSet::hashRun and rereads each
 * candidate's stored name from its pack.
 */
#include "data/pack_set.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/hash.hpp"

namespace qalen::data {
namespace {

constexpr std::string_view kConfigurationName = "qvbin\\qvcfg.qbn";

// Folds only 'A' to 'Z'; every other byte, including non-ASCII bytes, must match exactly.
bool asciiEqualIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool endsWithIgnoreCase(std::string_view name, std::string_view tail) {
    // Example: "DATA.QPF" ends with ".qpf"; a name shorter than the tail never matches.
    return name.size() >= tail.size() && asciiEqualIgnoreCase(name.substr(name.size() - tail.size()), tail);
}

// A host file name as engine text, for the paths shown in messages.
std::string engineComponent(const std::string& hostName) {
    // Converts the UTF-8 host name to CP932, with '?' for characters CP932 cannot hold, and keeps
    // the host bytes unchanged when conversion gives no result. It then lowercases ASCII letters,
    // so "Pac" appears as "pac".
    return cp932::toLowerAscii(cp932::fromUtf8(hostName, '?').value_or(hostName));
}

}  // namespace

class PackSetBuilder {
  public:
    // Holds references only, so the builder must not outlive the file system, reporter, codec or
    // output set it is given.
    PackSetBuilder(platform::FileSystem& fs, ErrorReporter& errors, const PackNameCodec& codec, PackSet& out)
        : fs_(fs), errors_(errors), codec_(codec), out_(out) {}

    int build(const PackSources& sources) {
        // Starts from an empty set, so nothing from an earlier build survives in out.
        out_ = PackSet();
        if (sources.appended) {
            if (registerPack(*sources.appended) != 0) return -1;
        } else {
            // Slot n holds updaten.qpf; slot 0 stays empty because number 0 means an ordinary
            // archive. When two files carry the same number, only the one found last is kept.
            std::array<std::optional<PackArchive>, 10> updates;
            // Depth 1 with "pac" walks the game folder and its "pac" subfolders, but nothing
            // deeper. An ordinary archive is registered as soon as it is found, so registration
            // order follows the walk. A registration error makes the callback return false, which
            // ends the walk.
            int scan = scanPackFolders(fs_, errors_, sources.gameFolder, 1, "pac",
                                       [&](const HostPath& hostPath, const std::string& path) {
                                           PackArchive archive{hostPath, 0, path, false};
                                           int number = updateArchiveNumber(hostPath.filename());
                                           if (number == 0) return registerPack(archive) == 0;
                                           archive.isUpdate = true;
                                           updates[number] = std::move(archive);
                                           return true;
                                       });
            if (scan != 0) return -1;
            // Update archives come last, in number order; a failure is reported but does not end the build.
            for (auto& update : updates)
                if (update) registerPack(*update);
        }
        // Reached even when an update archive failed to register; that archive is simply absent
        // from archives_.
        return indexArchives();
    }

  private:
    // Reads only the header, to decide whether the file is a pack and to add its entry count to
    // the limits. Returns 0 for a file without the pack magic, which is skipped without a message;
    // -2 when the file cannot be opened or read; -1 for a bad header or a limit reached. Only a
    // successful 0 appends to archives_ and registeredCounts_, which keeps the two in step.
    int registerPack(const PackArchive& archive) {
        auto pack = OpenPack::open(fs_, archive);
        if (!pack) {
            errors_.report(error_code::kPackOpen, {archive.path}, true);
            return -2;
        }
        std::array<std::uint8_t, kPackHeaderSize> head{};
        // A file shorter than the header is read whole, so the magic check can still pass it over
        // quietly. A file that has the magic but is too short then fails the format check below.
        std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(pack->size(), head.size()));
        if (!pack->read(0, head.data(), got)) {
            errors_.report(error_code::kPackOpen, {archive.path}, true);
            return -2;
        }
        if (!hasPackMagic(ByteSpan(head.data(), got))) return 0;
        auto header = parsePackHeader(ByteSpan(head.data(), got));
        if (!header || got < kPackHeaderSize || header->version < kPackMinimumVersion) {
            errors_.report(error_code::kPackFormat, {archive.path}, true);
            return -1;
        }
        // The running total includes this archive before the check: with 150,000 entries so far,
        // an archive of 50,000 reaches 200,000 and fails.
        totalEntries_ += header->entryCount;
        if (totalEntries_ >= kMaxPackEntries) {
            errors_.report(error_code::kTooManyPackEntries, {std::int64_t{kMaxPackEntries}}, true);
            return -1;
        }
        // With 99 archives already held, 99 + 1 reaches 100 and fails, so at most 99 archives are
        // kept.
        if (out_.archives_.size() + 1 >= kMaxPacks) {
            errors_.report(error_code::kTooManyPacks, {std::int64_t{kMaxPacks}}, true);
            return -1;
        }
        out_.archives_.push_back(archive);
        registeredCounts_.push_back(header->entryCount);
        return 0;
    }

    // Reads every registered archive's table into the index, checking duplicates, then sorts the index.
    int indexArchives() {
        // Sizes the build tables from the counts seen at registration. indexArchive refuses an
        // archive whose count has changed, so these reserves match the final sizes.
        std::uint64_t total = 0;
        for (std::uint32_t count : registeredCounts_) total += count;
        out_.index_.reserve(static_cast<std::size_t>(total));
        nameStarts_.reserve(static_cast<std::size_t>(total) + 1);
        previousWithHash_.reserve(static_cast<std::size_t>(total));
        lastWithHash_.reserve(static_cast<std::size_t>(total));
        // nameStarts_ holds one more element than there are entries: entry p's name spans
        // [nameStarts_[p], nameStarts_[p + 1]) in names_.
        nameStarts_.push_back(0);
        // Archives are indexed in registration order, so positions grow from the first archive
        // through to the last update archive.
        for (std::uint32_t p = 0; p < out_.archives_.size(); ++p)
            if (indexArchive(p) != 0) return -1;
        // Sorting comes only after every archive is indexed, because the chains and name offsets
        // refer to positions before the sort. The sort is stable, so entries of equal hash stay in
        // registration order.
        std::stable_sort(
            out_.index_.begin(), out_.index_.end(),
            [](const PackIndexEntry& a, const PackIndexEntry& b) { return a.nameHash < b.nameHash; });
        return 0;
    }

    // Rereads the header and the whole table of archive p, then appends one index entry, one
    // decoded name and one chain link per table entry. Any failure returns -1 after reporting,
    // which ends the build.
    int indexArchive(std::uint32_t p) {
        const PackArchive& archive = out_.archives_[p];
        auto pack = OpenPack::open(fs_, archive);
        if (!pack) {
            errors_.report(error_code::kPackOpen, {archive.path}, true);
            return -1;
        }
        std::array<std::uint8_t, kPackHeaderSize> head{};
        if (!pack->read(0, head.data(), head.size())) {
            errors_.report(error_code::kPackFormat, {archive.path}, true);
            return -1;
        }
        auto header = parsePackHeader(head);
        // The index was sized from the count seen at registration: a pack changed since then is refused. The
        // table must lie inside the file, and its positions must fit the index's 32 bits.
        if (!header || header->entryCount != registeredCounts_[p] ||
            header->tableSize > pack->size() - kPackHeaderSize ||
            kPackHeaderSize + std::uint64_t{header->tableSize} > UINT32_MAX) {
            errors_.report(error_code::kPackFormat, {archive.path}, true);
            return -1;
        }
        // tableSize was checked against the file length above, so this buffer is never larger than
        // the file.
        Bytes table(header->tableSize);
        if (!pack->read(kPackHeaderSize, table.data(), table.size())) {
            errors_.report(error_code::kPackOpen, {archive.path}, true);
            return -1;
        }
        auto entries = parsePackTable(table, header->entryCount, codec_);
        if (!entries) {
            errors_.report(error_code::kPackFormat, {archive.path}, true);
            return -1;
        }
        for (const PackTableEntry& entry : *entries) {
            // The decoded name is appended and its end recorded, which makes nameOf valid for the
            // position computed next.
            codec_.decodeAppend(entry.storedName, names_);
            nameStarts_.push_back(static_cast<std::uint32_t>(names_.size()));
            // The position is the index size before the push, which is the entry's place among all
            // entries read so far.
            auto position = static_cast<std::uint32_t>(out_.index_.size());
            std::string_view name = nameOf(position);
            // A match in any archive sets the flag; nothing clears it during the build.
            if (cp932::equalsIgnoreAsciiCase(name, kConfigurationName)) out_.holdsConfiguration_ = true;
            out_.index_.push_back({entry.nameHash, p, entry.lengthCodePosition});
            // fresh is true for the first entry with this hash, and its link is then kNone.
            // Otherwise the link points to the latest earlier entry with the hash, and the map
            // records this entry as the new latest. Example: equal hashes at positions 3, 9 and 14
            // give links kNone, 3 and 9.
            auto [last, fresh] = lastWithHash_.try_emplace(entry.nameHash, position);
            previousWithHash_.push_back(fresh ? kNone : last->second);
            last->second = position;
            // Only an entry whose hash was seen before can repeat a name, so the chain walk is
            // skipped for new hashes.
            if (!fresh && !checkDuplicates(position, archive)) return -1;
        }
        return 0;
    }

    // An earlier entry with the same name is replaced when the current archive is an update archive (its hash
    // is changed so no lookup reaches it); otherwise the name is a duplicate and the build fails.
    bool checkDuplicates(std::uint32_t position, const PackArchive& archive) {
        // Walks every earlier entry that had the same hash when it was indexed, newest first.
        // Entries already replaced carry a changed hash and fail the first test; entries that
        // merely share the hash fail the name test.
        const std::uint32_t nameHash = out_.index_[position].nameHash;
        std::string_view name = nameOf(position);
        for (std::uint32_t earlier = previousWithHash_[position]; earlier != kNone;
             earlier = previousWithHash_[earlier]) {
            PackIndexEntry& candidate = out_.index_[earlier];
            if (candidate.nameHash != nameHash || !cp932::equalsIgnoreAsciiCase(nameOf(earlier), name))
                continue;
            if (!archive.isUpdate) {
                errors_.report(error_code::kDuplicatePackEntry, {std::string(name)}, false);
                return false;
            }
            // The new hash is 1 when the old one was 0 and 0 otherwise, so it always differs from
            // nameHash and the replaced entry leaves this name's run. The walk continues, so every
            // earlier copy is replaced. Example: "a.txt" at position 5 and "A.TXT" from
            // update1.qpf at position 40 share a hash; walking from 40 reaches 5, the names match,
            // and entry 5 gets hash 0.
            candidate.nameHash = candidate.nameHash == 0 ? 1 : 0;
        }
        return true;
    }

    // Views names_ directly, so the result must not be held across a later append that may
    // reallocate the string.
    std::string_view nameOf(std::uint32_t position) const {
        return std::string_view(names_).substr(nameStarts_[position],
                                               nameStarts_[position + 1] - nameStarts_[position]);
    }

    // Marks the end of a chain. Positions stay far below this value because the total entry count
    // is kept under kMaxPackEntries.
    static constexpr std::uint32_t kNone = UINT32_MAX;

    platform::FileSystem& fs_;
    ErrorReporter& errors_;
    const PackNameCodec& codec_;
    PackSet& out_;
    // Sum of header counts over every registration attempt, compared against kMaxPackEntries.
    std::uint64_t totalEntries_ = 0;
    // Entry count of each registered archive, at the same position as the archive in archives_.
    std::vector<std::uint32_t> registeredCounts_;
    // Build-time only: the decoded names of the index entries, back to back, and for each entry the one
    // before it with the same hash (the entries whose hash has since been replaced are skipped when the chain
    // is walked).
    std::string names_;
    std::vector<std::uint32_t> nameStarts_;
    std::vector<std::uint32_t> previousWithHash_;
    // Latest position for each hash seen so far; each chain in previousWithHash_ starts here.
    std::unordered_map<std::uint32_t, std::uint32_t> lastWithHash_;
};

// Accepts exactly "update", one digit from 1 to 9, then ".qpf", ignoring ASCII case. "UPDATE4.QPF"
// gives 4, while "update0.qpf" and "update10.qpf" give 0 and are registered as ordinary archives.
int updateArchiveNumber(std::string_view fileName) {
    if (fileName.size() != 11 || !asciiEqualIgnoreCase(fileName.substr(0, 6), "update") ||
        !asciiEqualIgnoreCase(fileName.substr(7), ".qpf"))
        return 0;
    char digit = fileName[6];
    return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

// Needs index_ sorted by hash, as the build leaves it. lower_bound finds the first entry not below
// nameHash, and the scan stops at the first different hash. An absent hash gives an empty range
// with first equal to last.
std::pair<std::size_t, std::size_t> PackSet::hashRun(std::uint32_t nameHash) const {
    auto less = [](const PackIndexEntry& e, std::uint32_t h) { return e.nameHash < h; };
    auto first = std::lower_bound(index_.begin(), index_.end(), nameHash, less);
    auto last = first;
    while (last != index_.end() && last->nameHash == nameHash) ++last;
    return {static_cast<std::size_t>(first - index_.begin()),
            static_cast<std::size_t>(last - index_.begin())};
}

int scanPackFolders(platform::FileSystem& fs, ErrorReporter& errors, const HostPath& root, int maxDepth,
                    std::string_view folderName,
                    const std::function<bool(const HostPath& hostPath, const std::string& path)>& found) {
    struct Folder {
        HostPath host;
        std::string path;  // engine text
        int depth;
    };
    // folders is both the queue and the list of folders seen: i advances through it while new
    // subfolders are pushed onto its end, which gives breadth-first order. The root's engine path
    // is ".", so a file directly in it becomes ".\data.qpf".
    std::vector<Folder> folders{{root, ".", 1}};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::vector<platform::DirEntry> entries;
        // A folder that cannot be listed holds nothing.
        if (fs.listDirectory(folders[i].host, entries) != platform::FsError::None) continue;
        for (const platform::DirEntry& entry : entries) {
            // Taken anew for each entry, because push_back below can reallocate folders and leave
            // an earlier reference dangling.
            const Folder& folder = folders[i];
            if (entry.isDirectory) {
                // A subfolder is followed only from a folder whose depth is at most maxDepth. With
                // maxDepth 1, "pac" under the root is queued at depth 2 and nothing under it is.
                if (folder.depth > maxDepth || !asciiEqualIgnoreCase(entry.name, folderName)) continue;
                // Both limits are checked only for a subfolder about to be queued: a walk already
                // holding 1000 folders, or a parent at depth 32, ends the walk with -1.
                if (folders.size() >= kMaxScanFolders) {
                    errors.report(error_code::kTooManyFolders, {}, true);
                    return -1;
                }
                if (folder.depth >= kMaxScanDepth) {
                    errors.report(error_code::kFoldersTooDeep, {}, true);
                    return -1;
                }
                // Example: "Pac" under the root becomes host path root/Pac and engine path ".\pac"
                // at depth 2.
                Folder sub{folder.host / entry.name, folder.path + "\\" + engineComponent(entry.name),
                           folder.depth + 1};
                folders.push_back(std::move(sub));
            } else if (endsWithIgnoreCase(entry.name, ".qpf")) {
                // Files are reported in listing order; a false result from found is passed on as
                // -1, with no message reported here.
                if (!found(folder.host / entry.name, folder.path + "\\" + engineComponent(entry.name)))
                    return -1;
            }
        }
    }
    return 0;
}

int buildPackSet(platform::FileSystem& fs, ErrorReporter& errors, const PackNameCodec& codec,
                 const PackSources& sources, PackSet& out) {
    // The builder is a temporary, so its name and chain tables are freed when the build returns;
    // only out keeps the result.
    return PackSetBuilder(fs, errors, codec, out).build(sources);
}

PackHit findInPackSet(platform::FileSystem& fs, const PackNameCodec& codec, const PackSet& packs,
                      std::string_view name) {
    // status stays 0 when the hash has no entries or no stored name matches.
    PackHit hit;
    // Candidates come in index order, which for equal hashes is registration order.
    auto [first, last] = packs.hashRun(murmurHash2(name));
    for (std::size_t i = first; i < last; ++i) {
        const PackIndexEntry& entry = packs.index()[i];
        // Each candidate's archive is reopened. A pack that fails to open or read ends the search
        // with -2, even when a later candidate would match.
        auto pack = OpenPack::open(fs, packs.archives()[entry.pack]);
        std::uint8_t code = 0;
        if (!pack || !pack->read(entry.lengthCodePosition, &code, 1)) {
            hit.status = -2;
            return hit;
        }
        // The stored name is read again from the pack, because the finished set keeps no names.
        std::size_t length = codec.lengthFromCode(code);
        std::string stored(length + 1, '\0');  // the name and the type byte behind it
        if (!pack->read(entry.lengthCodePosition + 1, stored.data(), stored.size())) {
            hit.status = -2;
            return hit;
        }
        std::uint8_t fileType = static_cast<std::uint8_t>(stored.back());
        stored.pop_back();
        if (!cp932::equalsIgnoreAsciiCase(codec.decode(stored), name)) continue;
        hit.status = 2;
        hit.indexPosition = i;
        hit.pack = entry.pack;
        // Skips the length code, the name and the type byte. A code at offset 100 for an 8-byte
        // name puts the name at 101 to 108, the type at 109 and the entry information at 110.
        hit.entryInfoPosition = std::uint64_t{entry.lengthCodePosition} + 1 + length + 1;
        hit.fileType = fileType;
        return hit;
    }
    return hit;
}

}  // namespace qalen::data
