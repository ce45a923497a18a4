// An in-memory FileSystem for the data tests: files and folders in a map, sorted listings like the real one,
// and switches that make opening a file fail or count the opens.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/file_system.hpp"

namespace qalen::test {

// Each path maps to a shared byte buffer, and folders are a separate set of paths that adding,
// writing or renaming a file fills with every ancestor. Opened files hold a share of the buffer,
// so later changes go to a fresh copy and never reach an already open reader.
class MemoryFileSystem : public platform::FileSystem {
  public:
    using FsError = platform::FsError;

    // Replacing an existing path swaps in a new buffer, so a File opened before the call still
    // reads the old bytes.
    void addFile(const std::string& path, Bytes data) {
        addParents(path);
        files_[path] = std::make_shared<Bytes>(std::move(data));
    }
    void addFile(const std::string& path, std::string_view text) {
        addFile(path, Bytes(text.begin(), text.end()));
    }
    // The dummy child makes addParents register the path itself; for "/game" the string "/game/x"
    // adds "/game" and "/", and no file "x" is created.
    void addFolder(const std::string& path) { addParents(path + "/x"); }
    // Only the file record goes: its folders stay listed, and open readers keep their share of the
    // bytes.
    void remove(const std::string& path) { files_.erase(path); }
    // The file's bytes for changing in place (files opened earlier keep what they saw).
    Bytes& file(const std::string& path) {
        auto& shared = files_.at(path);
        // A count above one means an open File still shares this buffer, so it is copied first and
        // the change stays invisible to that reader.
        if (shared.use_count() > 1) shared = std::make_shared<Bytes>(*shared);
        return *shared;
    }
    bool has(const std::string& path) const { return files_.count(path) != 0; }

    // Checked by readFile and openRead only after the path is found, so a missing path still
    // reports NotFound.
    std::set<std::string> unopenable;  // paths whose open fails
    std::set<std::string> tooLarge;    // paths whose whole-file read is refused as too large
    // Counts every openRead call, including those that fail.
    int opens = 0;
    // Counts only whole-file reads that reached an existing file, including ones then refused for
    // access or size.
    int reads = 0;

    // A file is looked up before a folder of the same name, and a folder reports size 0.
    std::optional<platform::FileStat> stat(const HostPath& path) override {
        if (auto it = files_.find(path.native()); it != files_.end())
            return platform::FileStat{false, it->second->size(), 0, true};
        if (folders_.count(path.native())) return platform::FileStat{true, 0, 0, true};
        return std::nullopt;
    }
    // The checks run in order: folder, missing, then (after counting the read) unopenable, then
    // size, so a 5000-byte file read with maxBytes 4096 gives TooLarge while a missing one gives
    // NotFound.
    FsError readFile(const HostPath& path, Bytes& out, std::uint64_t maxBytes) override {
        if (folders_.count(path.native())) return FsError::IsADirectory;
        auto it = files_.find(path.native());
        if (it == files_.end()) return FsError::NotFound;
        ++reads;
        if (unopenable.count(path.native())) return FsError::AccessDenied;
        if (it->second->size() > maxBytes || tooLarge.count(path.native())) return FsError::TooLarge;
        out = *it->second;
        return FsError::None;
    }
    FsError openRead(const HostPath& path, std::unique_ptr<platform::ReadableFile>& out) override {
        ++opens;
        auto it = files_.find(path.native());
        if (it == files_.end()) return FsError::NotFound;
        if (unopenable.count(path.native())) return FsError::AccessDenied;
        // The reader shares the current buffer rather than copying it.
        out = std::make_unique<File>(it->second);
        return FsError::None;
    }
    FsError writeFileAtomic(const HostPath& path, ByteSpan data) override {
        addFile(path.native(), Bytes(data.begin(), data.end()));
        return FsError::None;
    }
    FsError appendFile(const HostPath& path, ByteSpan data) override {
        // Creating the empty file first registers its parents, and file() then copies the buffer
        // if a reader still holds it.
        if (!files_.count(path.native())) addFile(path.native(), Bytes());
        Bytes& f = file(path.native());
        f.insert(f.end(), data.begin(), data.end());
        return FsError::None;
    }
    // Lists only direct children, sorted by byte order so "B" comes before "a"; a name that is
    // both a file and a folder is listed once, as a file, because files are taken first.
    FsError listDirectory(const HostPath& path, std::vector<platform::DirEntry>& out) override {
        out.clear();
        if (!folders_.count(path.native())) return FsError::NotFound;
        // The root already ends in a slash, so it is not doubled.
        std::string prefix = path.native() == "/" ? "/" : path.native() + "/";
        std::set<std::string> seen;
        auto take = [&](const std::string& full, bool isDirectory) {
            // Drops paths outside the folder and the folder's own path, such as "/" itself when
            // listing the root.
            if (full.compare(0, prefix.size(), prefix) != 0 || full.size() == prefix.size()) return;
            std::string rest = full.substr(prefix.size());
            // A slash in the remainder means a deeper descendant; its own direct parent folder is
            // listed instead.
            if (rest.find('/') != std::string::npos) return;
            if (seen.insert(rest).second) out.push_back({rest, isDirectory});
        };
        for (const auto& [name, data] : files_) take(name, false);
        for (const std::string& name : folders_) take(name, true);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return FsError::None;
    }
    FsError makeDirectory(const HostPath& path) override {
        // Only an existing folder counts; a file at the same path does not give Exists.
        if (folders_.count(path.native())) return FsError::Exists;
        addFolder(path.native());
        return FsError::None;
    }
    FsError removeFile(const HostPath& path) override {
        return files_.erase(path.native()) ? FsError::None : FsError::NotFound;
    }
    FsError removeDirectory(const HostPath& path) override {
        // Removes just this folder's record, whatever still lies beneath it.
        return folders_.erase(path.native()) ? FsError::None : FsError::NotFound;
    }
    // Only files can be renamed; the buffer moves unchanged, so readers open on the old path still
    // see the same bytes.
    FsError rename(const HostPath& from, const HostPath& to) override {
        auto it = files_.find(from.native());
        if (it == files_.end()) return FsError::NotFound;
        auto data = it->second;
        files_.erase(it);
        addParents(to.native());
        files_[to.native()] = data;
        return FsError::None;
    }
    FsError copyFile(const HostPath& from, const HostPath& to, bool overwrite) override {
        auto it = files_.find(from.native());
        if (it == files_.end()) return FsError::NotFound;
        if (!overwrite && files_.count(to.native())) return FsError::Exists;
        addFile(to.native(), Bytes(*it->second));
        return FsError::None;
    }
    bool folderIsWritable(const HostPath&) override { return true; }
    HostPath absolute(const HostPath& path) override { return path; }

  private:
    class File : public platform::ReadableFile {
      public:
        explicit File(std::shared_ptr<const Bytes> data) : data_(std::move(data)) {}
        std::uint64_t size() const override { return data_->size(); }
        FsError readAt(std::uint64_t offset, void* out, std::size_t count) override {
            // Comparing count with size minus offset after ruling out offset beyond the end avoids
            // overflowing offset plus count: with 100 bytes, offset 90 and count 20 fail because
            // 20 exceeds 10, while a read of 0 bytes at offset 100 succeeds.
            if (offset > data_->size() || count > data_->size() - offset) return FsError::Io;
            // Skipped for zero bytes, so an empty buffer's data pointer is never used.
            if (count) std::memcpy(out, data_->data() + offset, count);
            return FsError::None;
        }

      private:
        std::shared_ptr<const Bytes> data_;
    };

    // Starting the search at 1 skips a leading slash; for "/game/pac/a.qpf" it adds "/game" and
    // "/game/pac", and "/" is always added.
    void addParents(const std::string& path) {
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            folders_.insert(path.substr(0, slash));
        folders_.insert("/");
    }

    std::map<std::string, std::shared_ptr<Bytes>> files_;
    std::set<std::string> folders_;
};

}  // namespace qalen::test
