/*
 * Keeps the registry in memory and mirrors it to one text file. The constructor loads the file
 * once, and each write updates memory before rewriting the whole file atomically.
 */
#include "platform/file_registry.hpp"

namespace qalen::platform {

namespace {
constexpr std::uint64_t kMaxRegistryFileBytes = 16u << 20;
}

FileRegistry::FileRegistry(FileSystem& fileSystem, HostPath file)
    : fileSystem_(fileSystem), file_(std::move(file)) {
    Bytes bytes;
    // A missing, unreadable or over-16-MiB file loads nothing.
    if (fileSystem_.readFile(file_, bytes, kMaxRegistryFileBytes) == FsError::None)
        replaceAll(
            parseRegistryFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

bool FileRegistry::write(const std::string& key, const std::string& valueName, const RegistryValue& value) {
    // Memory is updated first, so the value stays for this run even if saving fails.
    MemoryRegistry::write(key, valueName, value);
    std::string text = formatRegistryFile(entries());
    // The file lives in qalen's folder inside the user's config folder; either may be missing on a fresh
    // account.
    for (const HostPath& folder : {file_.parent().parent(), file_.parent()}) {
        FsError made = fileSystem_.makeDirectory(folder);
        if (made != FsError::None && made != FsError::Exists) return false;
    }
    return fileSystem_.writeFileAtomic(file_, ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                       text.size())) == FsError::None;
}

}  // namespace qalen::platform
