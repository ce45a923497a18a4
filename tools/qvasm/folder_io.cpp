/*
 * Moves a file map between memory and a game folder on a host file system. Writing creates
 * FOLDER/qvbin one level at a time, stores each file there under the part of its map name after
 * the last backslash, and writes the symbol text as qvasm.sym. Reading finds the qvbin folder and
 * its .qbn files without regard to ASCII case and keys them by lowercase "qvbin\" names. Each
 * function stops at its first failure and returns text naming the action, the path and the error,
 * or an empty string on success; files already written before a failure stay on disk.
 */
#include "qvasm/folder_io.hpp"

#include <algorithm>

#include "base/cp932.hpp"

namespace qalen::qvasm {
namespace {

// Only ASCII A to Z are folded, by adding 32; bytes 0x80 and above pass through unchanged, so
// multibyte names keep their bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// The error text has the form: action, space, native path, colon, then the platform's description
// of the error.
std::string failure(const char* what, const HostPath& path, platform::FsError error) {
    return std::string(what) + " " + path.native() + ": " + platform::describe(error);
}

// Creates each missing folder of the path, one level at a time.
platform::FsError makeFolders(platform::FileSystem& fs, const HostPath& path) {
    // Recursion stops at an empty path or at one that stat finds, so only the missing levels are
    // created, topmost first.
    if (path.empty() || fs.stat(path)) return platform::FsError::None;
    if (auto e = makeFolders(fs, path.parent()); e != platform::FsError::None) return e;
    platform::FsError e = fs.makeDirectory(path);
    // Exists counts as success, so a folder that appears between the stat and the creation does
    // not fail the call.
    return e == platform::FsError::Exists ? platform::FsError::None : e;
}

}  // namespace

std::string writeFolderFiles(platform::FileSystem& fs, const FileMap& files, const std::string& symbols,
                             const std::string& folder) {
    HostPath qvbin = HostPath(folder) / "qvbin";
    if (auto e = makeFolders(fs, qvbin); e != platform::FsError::None)
        return failure("cannot create", qvbin, e);
    for (const auto& [name, data] : files) {
        // The file's own name: what follows the last '\' character (a trail byte 0x5C is not one).
        const std::size_t separator = cp932::findLastChar(name, '\\');
        // Files are flattened into qvbin: the map name "qvbin\qvt00001.qbn" becomes
        // qvbin/qvt00001.qbn, and a name with no backslash is used whole.
        HostPath path = qvbin / name.substr(separator == std::string::npos ? 0 : separator + 1);
        if (auto e = fs.writeFileAtomic(path, data); e != platform::FsError::None)
            return failure("cannot write", path, e);
    }
    HostPath sym = HostPath(folder) / "qvasm.sym";
    Bytes text(symbols.begin(), symbols.end());
    if (auto e = fs.writeFileAtomic(sym, text); e != platform::FsError::None)
        return failure("cannot write", sym, e);
    return {};
}

std::string readFolderFiles(platform::FileSystem& fs, const std::string& folder, FileMap& files,
                            std::string& symbols) {
    HostPath root(folder);
    std::vector<platform::DirEntry> entries;
    if (auto e = fs.listDirectory(root, entries); e != platform::FsError::None)
        return failure("cannot read", root, e);
    auto qvbinEntry = std::find_if(entries.begin(), entries.end(), [](const platform::DirEntry& d) {
        // The first directory entry in listing order whose lowercased name is qvbin wins, and its
        // real spelling is used for the path.
        return d.isDirectory && lower(d.name) == "qvbin";
    });
    if (qvbinEntry == entries.end()) return folder + " has no qvbin folder";
    HostPath qvbin = root / qvbinEntry->name;
    std::vector<platform::DirEntry> binEntries;
    if (auto e = fs.listDirectory(qvbin, binEntries); e != platform::FsError::None)
        return failure("cannot read", qvbin, e);
    for (const platform::DirEntry& d : binEntries) {
        std::string name = lower(d.name);
        // Subfolders and names not ending in .qbn are skipped silently; the match is on the
        // lowercased name, so .QBN counts too.
        if (d.isDirectory || !name.ends_with(".qbn")) continue;
        Bytes data;
        if (auto e = fs.readFile(qvbin / d.name, data); e != platform::FsError::None)
            return failure("cannot read", qvbin / d.name, e);
        // Keys take the same "qvbin\" form that scriptFileName builds. Two entries that differ
        // only in case share one key, and the later one replaces the earlier.
        files["qvbin\\" + name] = std::move(data);
    }
    Bytes sym;
    // A missing or unreadable qvasm.sym is not an error; symbols then keeps whatever the caller
    // passed in.
    if (fs.readFile(root / "qvasm.sym", sym) == platform::FsError::None)
        symbols.assign(sym.begin(), sym.end());
    return {};
}

std::string readTextFile(platform::FileSystem& fs, const std::string& path, std::string& out) {
    Bytes data;
    if (auto e = fs.readFile(HostPath(path), data); e != platform::FsError::None)
        return failure("cannot read", HostPath(path), e);
    // The bytes are copied as they are, with no decoding of the text.
    out.assign(data.begin(), data.end());
    return {};
}

}  // namespace qalen::qvasm
