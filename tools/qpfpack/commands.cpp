/*
 * Implements the qpfpack commands on top of a FileSystem and a Console of output streams. Each
 * command first checks its inputs with openInput or inputFolderExists, then reads the pack's entry
 * table through readPackListing, using a PackNameCodec built from the keys. It then works entry by
 * entry, sending each problem to console.err and its progress to console.progress. Entry names are
 * CP932 engine text: they are turned into UTF-8 for display and, for extraction, into a relative
 * host path that hostRelativePath checks first. archiveAt lets list, extract and verify read a
 * standalone pack or one appended behind an ELF engine, and every command returns 0 or 1.
 */
#include "qpfpack/commands.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/error_report.hpp"
#include "base/hash.hpp"
#include "data/executable_image.hpp"
#include "data/pack_entry_reader.hpp"
#include "data/pack_set.hpp"
#include "data/recovery_record.hpp"
#include "qpfpack/pack_listing.hpp"

namespace qalen::tools::qpfpack {
namespace {

// createPack uses this as the largest file it reads, and verifyPack as the largest unpacked size
// it accepts; INT32_MAX is one byte short of 2 GiB, which is why the read error speaks of "2 GiB
// or larger".
constexpr std::uint64_t kMaxEntrySize = INT32_MAX;  // the engine's result sizes are 32-bit signed
// appendPack copies the pack 8 MiB at a time, so the pack is never held in memory whole.
constexpr std::size_t kCopyChunk = std::size_t{8} << 20;

// Engine errors raised while reading entries, told in the tool's words.
class ConsoleErrors : public ErrorReporter {
  public:
    explicit ConsoleErrors(std::ostream& err) : err_(err) {}
    using ErrorReporter::report;
    // Counts the report and prints the code's wording; only string arguments are printed, each
    // converted from CP932, and the bool parameter is not used.
    void report(int code, const std::vector<ErrorArg>& args, bool) override {
        ++count;
        err_ << "qpfpack: " << describe(code);
        for (const ErrorArg& a : args) {
            if (const auto* text = std::get_if<std::string>(&a)) err_ << " [" << cp932::toUtf8(*text) << "]";
        }
        err_ << " (error " << code << ")\n";
    }
    int count = 0;

  private:
    // Codes not listed here print the plain word "error"; the numeric code still follows in
    // parentheses, so the message stays specific.
    static const char* describe(int code) {
        switch (code) {
            case error_code::kDamagedPackEntry:
                return "damaged entry";
            case error_code::kFileNoMemory:
                return "entry too large";
            case error_code::kExpandBufferTooSmall:
                return "entry expands beyond its recorded size";
            case error_code::kExpandNoMemory:
                return "entry cannot be expanded";
            case error_code::kPackOpen:
                return "cannot open the pack, or unknown storage method";
            default:
                return "error";
        }
    }
    std::ostream& err_;
};

// A pack file, or a single-file game with its pack behind the engine.
data::PackArchive archiveAt(platform::FileSystem& fs, const HostPath& pack) {
    // The archive starts at offset 0 of the file; when findAppendedPack finds a pack behind an
    // engine, imageStart moves to that pack's start, and verifyPack adds it to entry offsets to
    // get whole-file positions.
    data::PackArchive archive{pack, 0, pack.native(), false};
    if (auto appended = data::findAppendedPack(fs, pack)) archive.imageStart = appended->packStart;
    return archive;
}

std::string utf8(std::string_view engineText) {
    return cp932::toUtf8(engineText);
}

// Any other method byte prints "unknown"; listPack lists such entries anyway and does not reject
// them.
const char* methodName(std::uint8_t method) {
    return method == data::kMethodStored ? "stored" : method == data::kMethodZlib ? "zlib" : "unknown";
}

// Says why an input file of a command cannot be read, naming it as it was given.
void reportUnreadable(const HostPath& path, platform::FsError error, Console& console) {
    // Only NotFound and IsADirectory get their own wording; every other error falls back to
    // platform::describe.
    switch (error) {
        case platform::FsError::NotFound:
            console.err << "qpfpack: no such file: " << path.native() << "\n";
            break;
        case platform::FsError::IsADirectory:
            console.err << "qpfpack: " << path.native() << " is a folder, not a file\n";
            break;
        default:
            console.err << "qpfpack: cannot read " << path.native() << ": " << platform::describe(error)
                        << "\n";
            break;
    }
}

// Opens an input file of a command; nullptr after saying why it cannot be read.
std::unique_ptr<platform::ReadableFile> openInput(platform::FileSystem& fs, const HostPath& path,
                                                  Console& console) {
    std::unique_ptr<platform::ReadableFile> file;
    // The handle is returned only when openRead reports None; list, extract and verify use the
    // call just as an existence check and drop the handle at once.
    const platform::FsError error = fs.openRead(path, file);
    if (error == platform::FsError::None) return file;
    reportUnreadable(path, error, console);
    return nullptr;
}

// Whether the folder a pack is made from is there; says what is wrong otherwise.
bool inputFolderExists(platform::FileSystem& fs, const HostPath& folder, Console& console) {
    std::vector<platform::DirEntry> entries;
    // The listing is only a probe, and its entries are thrown away; collectFiles lists the folder
    // again.
    switch (fs.listDirectory(folder, entries)) {
        case platform::FsError::NotFound:
            console.err << "qpfpack: no such folder: " << folder.native() << "\n";
            return false;
        case platform::FsError::NotADirectory:
            console.err << "qpfpack: not a folder: " << folder.native() << "\n";
            return false;
        default:
            return true;  // other failures are reported, with the folder's full name, while collecting
    }
}

// One file to pack: its host path for reading, and its entry name in CP932, already lower-cased by
// collectFiles.
struct FolderFile {
    HostPath host;
    std::string name;  // engine text
};

// Every file below `folder`, in sorted order, with its entry name. False after reporting a problem.
bool collectFiles(platform::FileSystem& fs, const HostPath& folder, const std::string& prefix,
                  const HostPath& skip, std::vector<FolderFile>& out, Console& console) {
    // Works depth-first, with the prefix growing by one backslash-joined component per level.
    // Example: folder/BG/Sky.png gets prefix "BG" and name "BG\Sky.png", which is stored as
    // "bg\sky.png".
    std::vector<platform::DirEntry> entries;
    if (platform::FsError error = fs.listDirectory(folder, entries); error != platform::FsError::None) {
        console.err << "qpfpack: cannot list " << folder.native() << ": " << platform::describe(error)
                    << "\n";
        return false;
    }
    for (const platform::DirEntry& e : entries) {
        HostPath host = folder / e.name;
        auto component = cp932::fromUtf8(e.name);
        // A single name that cannot be spelled in CP932 stops the whole collection, so createPack
        // makes no pack at all.
        if (!component) {
            console.err << "qpfpack: " << host.native() << ": the name has no CP932 spelling\n";
            return false;
        }
        std::string name = prefix.empty() ? *component : prefix + "\\" + *component;
        if (e.isDirectory) {
            if (!collectFiles(fs, host, name, skip, out, console)) return false;
        } else if (host != skip) {
            out.push_back({host, cp932::toLowerAscii(name)});
        }
    }
    return true;
}

// Creates base/a and base/a/b for "a/b/c.txt": only the parts before a slash are made, since the
// last part is the file. Exists is accepted, so entries can share folders.
bool makeFolders(platform::FileSystem& fs, const HostPath& base, const std::string& relative) {
    HostPath at = base;
    for (std::size_t start = 0, slash; (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
        at = at / relative.substr(start, slash - start);
        platform::FsError e = fs.makeDirectory(at);
        if (e != platform::FsError::None && e != platform::FsError::Exists) return false;
    }
    return true;
}

}  // namespace

// Rejects a ':' (a drive letter), a NUL, and any empty, "." or ".." component. An empty component
// also catches a leading, doubled or trailing slash, so "\x" and "a\\b" both fail. Each component
// is converted to UTF-8 on its own, and "bg\sky.png" becomes "bg/sky.png".
std::optional<std::string> hostRelativePath(std::string_view entryName) {
    std::string slashed = cp932::backslashesToSlashes(entryName);
    if (slashed.empty() || slashed.find(':') != std::string::npos || slashed.find('\0') != std::string::npos)
        return std::nullopt;
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = slashed.find('/', start);
        std::string component =
            slashed.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component.empty() || component == "." || component == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += utf8(component);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

int createPack(platform::FileSystem& fs, const HostPath& folder, const HostPath& output, const DataKeys& keys,
               const data::SupportLibraries& libraries, const CreateOptions& options, Console& console) {
    // Checking first gives a missing folder or a plain file its own message, rather than a generic
    // listing failure.
    if (!inputFolderExists(fs, folder, console)) return 1;
    std::vector<FolderFile> files;
    // Absolute paths let the output be recognised inside the folder even when it was given
    // relative to it.
    if (!collectFiles(fs, fs.absolute(folder), "", fs.absolute(output), files, console)) return 1;
    // The count must stay strictly below kMaxPackEntries.
    if (files.size() >= data::kMaxPackEntries) {
        console.err << "qpfpack: " << files.size() << " files; a pack holds fewer than "
                    << data::kMaxPackEntries << "\n";
        return 1;
    }
    // The names are already lower-cased, so "A.txt" and "a.txt" collide here and the command
    // stops.
    std::set<std::string> seen;
    std::vector<PackFileInput> inputs;
    std::uint64_t total = 0;
    for (const FolderFile& f : files) {
        if (!seen.insert(f.name).second) {
            console.err << "qpfpack: two files are both named " << utf8(f.name) << " once lower-cased\n";
            return 1;
        }
        // The limit applies to the whole CP932 name, folder prefix and separators included.
        if (f.name.size() > 255) {
            console.err << "qpfpack: name longer than 255 bytes: " << utf8(f.name) << "\n";
            return 1;
        }
        PackFileInput input;
        input.name = f.name;
        input.method = options.method;
        input.recovery = options.recovery;
        // A file larger than kMaxEntrySize fails the read and is reported the same way as an
        // unreadable file.
        if (fs.readFile(f.host, input.data, kMaxEntrySize) != platform::FsError::None) {
            console.err << "qpfpack: cannot read " << f.host.native() << " (or it is 2 GiB or larger)\n";
            return 1;
        }
        // The unpacked byte count serves both as the progress total and in the summary line.
        total += input.data.size();
        inputs.push_back(std::move(input));
    }
    PackOptions packOptions;
    packOptions.level = options.level;
    data::PackNameCodec codec(keys);
    BuiltPack built = buildPack(inputs, codec, libraries, packOptions, [&](std::uint64_t done) {
        if (console.progress) console.progress(done, total);
    });
    if (!built.error.empty()) {
        console.err << "qpfpack: " << built.error << "\n";
        return 1;
    }
    // The pack is built entirely in memory first, so a build error returns before the output is
    // touched.
    if (fs.writeFileAtomic(output, built.bytes) != platform::FsError::None) {
        console.err << "qpfpack: cannot write " << output.native() << "\n";
        return 1;
    }
    console.out << inputs.size() << " files, " << total << " bytes packed into " << built.bytes.size()
                << " bytes\n";
    return 0;
}

int listPack(platform::FileSystem& fs, const HostPath& pack, const DataKeys& keys, Console& console) {
    // The input is probed first so that an unreadable file gets its specific message; the listing
    // then reads through archiveAt, which also handles a single-file game.
    if (!openInput(fs, pack, console)) return 1;
    data::PackNameCodec codec(keys);
    PackListing listing = readPackListing(fs, archiveAt(fs, pack), codec);
    if (!listing.error.empty()) {
        console.err << "qpfpack: " << pack.native() << ": " << listing.error << "\n";
        return 1;
    }
    // int{} makes the stream print the file type as a number.
    console.out << "version " << listing.header.version << ", " << listing.entries.size() << " entries\n";
    for (const ListedEntry& e : listing.entries) {
        console.out << methodName(e.info.method) << '\t' << e.info.unpackedSize << '\t' << e.info.storedSize
                    << '\t' << int{e.fileType} << '\t' << utf8(e.name) << '\n';
    }
    return 0;
}

int extractPack(platform::FileSystem& fs, const HostPath& pack, const HostPath& folder, const DataKeys& keys,
                const data::SupportLibraries& libraries, const std::vector<std::string>& names,
                Console& console) {
    if (!openInput(fs, pack, console)) return 1;
    data::PackNameCodec codec(keys);
    data::PackArchive archive = archiveAt(fs, pack);
    PackListing listing = readPackListing(fs, archive, codec);
    if (!listing.error.empty()) {
        console.err << "qpfpack: " << pack.native() << ": " << listing.error << "\n";
        return 1;
    }
    std::vector<std::string> wanted;
    // Names come in as UTF-8 with slashes and are turned into CP932 with backslashes so they can
    // be compared with entry names; a name that fails conversion is used as given.
    for (const std::string& n : names)
        wanted.push_back(cp932::slashesToBackslashes(cp932::fromUtf8(n, '?').value_or(n)));
    // matched[i] becomes true once some entry matches names[i].
    std::vector<bool> matched(wanted.size(), false);
    // Exists is accepted, so extracting into an existing folder works.
    platform::FsError made = fs.makeDirectory(folder);
    if (made != platform::FsError::None && made != platform::FsError::Exists) {
        console.err << "qpfpack: cannot make " << folder.native() << "\n";
        return 1;
    }
    ConsoleErrors errors(console.err);
    int failures = 0;
    std::uint64_t total = 0, done = 0;
    for (const ListedEntry& e : listing.entries) total += e.info.unpackedSize;
    for (const ListedEntry& e : listing.entries) {
        if (!wanted.empty()) {
            // Matching ignores ASCII case. Only the first equal name in `wanted` is marked, so a
            // name given twice is reported missing the second time.
            auto it = std::find_if(wanted.begin(), wanted.end(), [&](const std::string& w) {
                return cp932::equalsIgnoreAsciiCase(w, e.name);
            });
            if (it == wanted.end()) continue;
            matched[it - wanted.begin()] = true;
        }
        // An unsafe name is refused and counted as a failure, and extraction carries on with the
        // other entries.
        auto relative = hostRelativePath(e.name);
        if (!relative) {
            console.err << "qpfpack: refusing to extract " << utf8(e.name)
                        << ": it names a place outside the folder\n";
            ++failures;
            continue;
        }
        Bytes data;
        // readPackEntry reports through ConsoleErrors, so its engine errors reach console.err; a
        // nonzero result counts as a failure.
        if (data::readPackEntry(fs, errors, libraries, archive, e.infoPosition, e.name, data) != 0) {
            ++failures;
            continue;
        }
        // The entry's parent folders are made before the write.
        if (!makeFolders(fs, folder, *relative) ||
            fs.writeFileAtomic(folder / *relative, data) != platform::FsError::None) {
            console.err << "qpfpack: cannot write " << (folder / *relative).native() << "\n";
            ++failures;
            continue;
        }
        // Only entries actually written advance the progress.
        done += e.info.unpackedSize;
        if (console.progress) console.progress(done, total);
    }
    // Every requested name that matched no entry is a failure and is printed exactly as the user
    // gave it.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!matched[i]) {
            console.err << "qpfpack: no entry named " << names[i] << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Sorts each entry as intact, repairable or damaged, and keeps the mended bytes of repairable ones
// for the optional repaired copy.
int verifyPack(platform::FileSystem& fs, const HostPath& pack, const DataKeys& keys,
               const data::SupportLibraries& libraries, const std::optional<HostPath>& repairedCopy,
               Console& console) {
    if (!openInput(fs, pack, console)) return 1;
    data::PackNameCodec codec(keys);
    data::PackArchive archive = archiveAt(fs, pack);
    PackListing listing = readPackListing(fs, archive, codec);
    if (!listing.error.empty()) {
        console.err << "qpfpack: " << pack.native() << ": " << listing.error << "\n";
        return 1;
    }
    auto open = data::OpenPack::open(fs, archive);
    if (!open) {
        console.err << "qpfpack: cannot open " << pack.native() << "\n";
        return 1;
    }
    struct Mend {
        std::uint64_t offset;
        Bytes bytes;
    };
    std::vector<Mend> mends;
    int intact = 0, repairable = 0, damaged = 0;
    std::uint64_t total = 0, done = 0;
    for (const ListedEntry& e : listing.entries) total += e.info.storedSize;
    for (const ListedEntry& e : listing.entries) {
        const data::PackEntryInfo& info = e.info;
        std::string problem;
        bool mended = false;
        Bytes stored;
        // The check is written as a subtraction so that dataOffset + storedSize cannot overflow.
        // Example: with packSize 1000, dataOffset 990 and storedSize 20, 20 > 10 means the data
        // lies outside the file.
        bool inside =
            info.dataOffset <= listing.packSize && info.storedSize <= listing.packSize - info.dataOffset;
        // The method, bounds and size checks all run before any data is read.
        if (info.method != data::kMethodStored && info.method != data::kMethodZlib) {
            problem = "unknown storage method " + std::to_string(info.method);
        } else if (!inside) {
            problem = "its data lies outside the file";
        } else if (info.method == data::kMethodStored && info.storedSize != info.unpackedSize) {
            problem = "stored entry whose two sizes differ";
        } else {
            stored.resize(info.storedSize);
            open->read(info.dataOffset, stored.data(), stored.size());
            // The recovery record follows the entry's stored bytes, and verifyAndRepair reads it
            // through the callback at offsets relative to recordStart.
            std::uint64_t recordStart = info.dataOffset + info.storedSize;
            auto result =
                data::verifyAndRepair(stored, info.checksum, [&](std::uint64_t at, void* out, std::size_t n) {
                    return open->read(recordStart + at, out, n);
                });
            if (result == data::RepairResult::Damaged)
                problem = "checksum mismatch that the recovery record cannot mend";
            mended = result == data::RepairResult::Repaired;
        }
        // The zlib check runs on the stored bytes, mended or not. Bounding unpackedSize first
        // keeps a bad size from forcing a huge allocation.
        if (problem.empty() && info.method == data::kMethodZlib) {
            if (info.unpackedSize > data::maxInflatedSize(info.storedSize) ||
                info.unpackedSize > kMaxEntrySize) {
                problem = "impossible unpacked size " + std::to_string(info.unpackedSize);
            } else {
                Bytes out(info.unpackedSize);
                std::size_t produced = 0;
                int z = data::zlibInflate(libraries, stored, out.data(), out.size(), produced);
                // The stream must inflate without error to exactly unpackedSize bytes.
                if (z != data::kZlibOk || produced != out.size())
                    problem =
                        "the zlib stream does not expand to " + std::to_string(info.unpackedSize) + " bytes";
            }
        }
        // A problem outranks a mend, so an entry mended by its record whose stream still fails
        // counts as damaged and is not patched.
        if (!problem.empty()) {
            ++damaged;
            console.out << "DAMAGED  " << utf8(e.name) << ": " << problem << "\n";
        } else if (mended) {
            ++repairable;
            console.out << "REPAIRABLE  " << utf8(e.name) << "\n";
            // The mend's position in the whole file is imageStart + dataOffset, because dataOffset
            // counts from the start of the pack.
            mends.push_back({archive.imageStart + info.dataOffset, std::move(stored)});
        } else {
            ++intact;
        }
        done += info.storedSize;
        if (console.progress) console.progress(done, total);
    }
    console.out << intact << " intact, " << repairable << " repairable, " << damaged << " damaged\n";
    if (repairedCopy) {
        Bytes whole;
        // The whole file, including any engine in front of the pack, is read into memory with no
        // size limit.
        if (fs.readFile(pack, whole, UINT64_MAX) != platform::FsError::None) {
            console.err << "qpfpack: cannot read " << pack.native() << "\n";
            return 1;
        }
        // Only repairable entries are patched; damaged ones keep their bytes.
        for (const Mend& m : mends) std::copy(m.bytes.begin(), m.bytes.end(), whole.begin() + m.offset);
        if (fs.writeFileAtomic(*repairedCopy, whole) != platform::FsError::None) {
            console.err << "qpfpack: cannot write " << repairedCopy->native() << "\n";
            return 1;
        }
        console.out << "repaired copy written to " << repairedCopy->native()
                    << (damaged ? " (damaged entries left as they were)\n" : "\n");
    }
    // The result is 1 whenever any entry needed mending, even after a repaired copy was written.
    return repairable == 0 && damaged == 0 ? 0 : 1;
}

int appendPack(platform::FileSystem& fs, const HostPath& engine, const HostPath& pack, const HostPath& output,
               bool screenSaver, Console& console) {
    std::unique_ptr<platform::ReadableFile> exe = openInput(fs, engine, console);
    if (!exe) return 1;
    auto readExe = [&](std::uint64_t at, void* out, std::size_t n) {
        return exe->readAt(at, out, n) == platform::FsError::None;
    };
    // elfImageSize gives nothing for a file that is not ELF. When it equals the file size, nothing
    // follows the image; otherwise a pack is already appended and the command refuses to add
    // another.
    auto imageSize = data::elfImageSize(readExe, exe->size());
    if (!imageSize) {
        console.err << "qpfpack: " << engine.native() << " is not an ELF executable\n";
        return 1;
    }
    if (*imageSize != exe->size()) {
        console.err << "qpfpack: " << engine.native() << " already carries appended data\n";
        return 1;
    }
    std::unique_ptr<platform::ReadableFile> packFile = openInput(fs, pack, console);
    if (!packFile) return 1;
    std::uint8_t magic[4] = {};
    if (packFile->readAt(0, magic, 4) != platform::FsError::None || !data::hasPackMagic(ByteSpan(magic, 4))) {
        console.err << "qpfpack: " << pack.native() << " is not a pack\n";
        return 1;
    }
    // A failure removes the partial output, so no half-written game is left behind.
    auto fail = [&](const char* what) {
        console.err << "qpfpack: cannot " << what << " " << output.native() << "\n";
        fs.removeFile(output);
        return 1;
    };
    // The copy keeps the engine's permissions, so the result runs as it is.
    if (fs.copyFile(engine, output, true) != platform::FsError::None) return fail("write");
    ByteWriter block;
    // The block holds the four bytes "QVER", kAppendedBlockSize and a screen-saver flag of 1 or 0,
    // written in ByteWriter's byte order.
    block.text("QVER").u32(data::kAppendedBlockSize).u32(screenSaver ? 1 : 0);
    if (fs.appendFile(output, block.buffer()) != platform::FsError::None) return fail("write");
    Bytes chunk;
    // `at` advances by the size of the chunk just written. A 20 MiB pack goes out as 8, 8 and 4
    // MiB, with progress reported after each chunk.
    for (std::uint64_t at = 0; at < packFile->size(); at += chunk.size()) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, packFile->size() - at)));
        if (packFile->readAt(at, chunk.data(), chunk.size()) != platform::FsError::None)
            return fail("copy the pack into");
        if (fs.appendFile(output, chunk) != platform::FsError::None) return fail("write");
        if (console.progress) console.progress(at + chunk.size(), packFile->size());
    }
    console.out << "wrote " << output.native() << ": the engine (" << *imageSize << " bytes) and the pack ("
                << packFile->size() << " bytes)\n";
    return 0;
}

}  // namespace qalen::tools::qpfpack
