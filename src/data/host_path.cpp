/*
 * Translates between the engine's CP932 path text on a virtual z: drive and host paths.
 * registerFolder names host folders as roots, and engineText turns a host path into z: text.
 * resolveDataName and resolveFileName turn engine names back into host paths by walking real
 * directory listings, matching each component exactly first and then ignoring ASCII case. Listings
 * are cached per host folder until invalidate drops them, so it has to be called after entries are
 * created, deleted or renamed. The current folder set by setCurrentFolder is the base for relative
 * file-command names.
 */
#include "data/host_path.hpp"

#include <algorithm>

#include "base/cp932.hpp"

namespace qalen {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits at single-byte '\' and '/' (a trail byte 0x5C belongs to its character). Keeps empty components.
std::vector<std::string> splitComponents(std::string_view path) {
    // Starts with one empty component, so any input yields at least one; "a\\b" gives a, an empty
    // component and b, and a leading or trailing separator gives an empty first or last component.
    std::vector<std::string> out(1);
    for (std::size_t pos = 0; pos < path.size();) {
        std::size_t len = cp932::charLength(path, pos);
        if (len == 1 && isSeparator(path[pos])) {
            out.emplace_back();
        } else {
            out.back().append(path.substr(pos, len));
        }
        pos += len;
    }
    return out;
}

// True when the single-byte character `c` occurs (trail bytes are skipped).
bool containsSingleByte(std::string_view text, char c) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = cp932::charLength(text, pos);
        if (len == 1 && text[pos] == c) return true;
        pos += len;
    }
    return false;
}

enum class AboveRoot { Stay, Fail };

// Drops empty and "." components and applies "..". Windows keeps ".." at the root of a drive; a data name
// that climbs above its folder is refused.
std::optional<std::vector<std::string>> normalise(const std::vector<std::string>& components,
                                                  AboveRoot rule) {
    std::vector<std::string> out;
    for (const std::string& c : components) {
        // With Stay, a ".." at the top is dropped as well, so Stay never fails.
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (!out.empty()) {
                out.pop_back();
            } else if (rule == AboveRoot::Fail) {
                return std::nullopt;
            }
            continue;
        }
        out.push_back(c);
    }
    return out;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A folder text ends in a '\' character; "z:\games\表" ends in the trail byte 0x5C, not in a separator.
std::string withFinalBackslash(std::string text) {
    if (!cp932::endsWithChar(text, '\\')) text += '\\';
    return text;
}

std::string joinText(const std::vector<std::string>& components) {
    // Example: components games and save give "z:\games\save"; no components give "z:\".
    std::string text = "z:\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) text += '\\';
        text += components[i];
    }
    return text;
}

}  // namespace

// --- host folders shown to scripts ---

std::optional<std::string> HostPathMapper::directText(const std::string& hostPath) const {
    // Only absolute host paths can be shown directly; a host backslash would turn into an engine
    // separator, and a name with no CP932 spelling has no text.
    if (hostPath.empty() || hostPath.front() != '/' || hostPath.find('\\') != std::string::npos)
        return std::nullopt;
    std::optional<std::string> cp932Path = cp932::fromUtf8(hostPath);
    if (!cp932Path) return std::nullopt;
    std::string text = "z:" + cp932::slashesToBackslashes(*cp932Path);
    while (text.size() > 3 && cp932::endsWithChar(text, '\\')) text.pop_back();
    return text;
}

std::string HostPathMapper::registerFolder(std::string_view rootName, const HostPath& hostFolder,
                                           FolderTextStyle style) {
    std::optional<std::string> text = directText(hostFolder.native());
    if (text && style.lowerCase) text = cp932::toLowerAscii(*text);
    if (!text || text->size() + 1 > kMaxFolderText) text = "z:\\qalen\\" + cp932::toLowerAscii(rootName);

    Root root;
    root.hostFolder = hostFolder;
    // Components come from the text after "z:\" before any trailing backslash is added; normalise
    // with Stay never returns nullopt, so the dereference holds.
    root.components = *normalise(splitComponents(text->substr(3)), AboveRoot::Stay);
    if (style.trailingBackslash) *text = withFinalBackslash(std::move(*text));
    root.text = *text;
    // Registering a root name again replaces its earlier folder.
    roots_.insert_or_assign(std::string(rootName), root);
    return root.text;
}

std::optional<std::string> HostPathMapper::engineText(const HostPath& hostPath) const {
    const std::string& path = hostPath.native();
    const Root* best = nullptr;
    for (const auto& [name, root] : roots_) {
        const std::string& folder = root.hostFolder.native();
        // The byte after the folder must be '/', so /games2 is not inside /games; of all
        // containing roots the longest folder wins.
        bool inside = path == folder ||
                      (path.starts_with(folder) && (folder.back() == '/' || path[folder.size()] == '/'));
        if (inside && (!best || folder.size() > best->hostFolder.native().size())) best = &root;
    }
    // A path below no root is shown directly, when it can be.
    if (!best) return directText(path);

    std::string rest = path.substr(best->hostFolder.native().size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    if (rest.empty()) return best->text;
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::optional<std::string> cp932Rest = cp932::fromUtf8(rest);
    if (!cp932Rest) return std::nullopt;
    return withFinalBackslash(best->text) + cp932::slashesToBackslashes(*cp932Rest);
}

// --- resolving engine names ---

const HostPathMapper::Listing* HostPathMapper::listing(const HostPath& folder) {
    auto cached = listings_.find(folder.native());
    if (cached != listings_.end()) return &cached->second;
    std::vector<platform::DirEntry> entries;
    // A folder that cannot be listed is not cached, so it is listed again on the next lookup.
    if (files_.listDirectory(folder, entries) != platform::FsError::None)
        return nullptr;  // not cached: may appear

    Listing result;
    for (platform::DirEntry& e : entries) {
        std::optional<std::string> name = cp932::fromUtf8(e.name);
        if (!name) continue;  // no CP932 spelling: scripts cannot name it
        std::size_t index = result.entries.size();
        result.entries.push_back({std::move(e.name), e.isDirectory});
        // The listing is sorted by host bytes and emplace keeps the first, so ties go to byte order.
        result.folded.emplace(cp932::toLowerAscii(*name), index);
        result.exact.emplace(std::move(*name), index);
    }
    return &listings_.emplace(folder.native(), std::move(result)).first->second;
}

const HostPathMapper::Entry* HostPathMapper::findEntry(const HostPath& folder, const std::string& component) {
    const Listing* list = listing(folder);
    if (!list) return nullptr;
    auto exact = list->exact.find(component);
    // An exact CP932 match beats a case-folded one, so two host names that differ only in ASCII
    // case are both reachable.
    if (exact != list->exact.end()) return &list->entries[exact->second];
    auto folded = list->folded.find(cp932::toLowerAscii(component));
    if (folded != list->folded.end()) return &list->entries[folded->second];
    return nullptr;
}

std::optional<HostPath> HostPathMapper::walk(HostPath base, const std::vector<std::string>& components,
                                             bool mustExist, bool* isDirectory) {
    bool exists = true;
    bool directory = true;
    for (const std::string& component : components) {
        // Once a component is missing (allowed only without mustExist), every later component is
        // appended by exact conversion without further listings, since nothing below it can exist.
        if (exists) {
            if (const Entry* entry = findEntry(base, component)) {
                base = base / entry->hostName;
                directory = entry->isDirectory;
                continue;
            }
            if (mustExist) return std::nullopt;
            exists = false;
        }
        std::optional<std::string> hostName = cp932::toUtf8Exact(component);
        if (!hostName) return std::nullopt;
        base = base / *hostName;
    }
    // isDirectory is true only when every component existed and the last one is a directory; with
    // no components it stays true for base itself.
    if (isDirectory) *isDirectory = exists && directory;
    return base;
}

std::optional<HostPath> HostPathMapper::fromAbsoluteComponents(const std::vector<std::string>& components,
                                                               bool mustExist, bool* isDirectory) {
    const Root* best = nullptr;
    for (const auto& [name, root] : roots_) {
        // The root with the most components that prefix-match, ignoring ASCII case, is chosen;
        // among equal lengths the first one met is kept.
        if (root.components.size() > components.size()) continue;
        if (best && root.components.size() <= best->components.size()) continue;
        bool matches = true;
        for (std::size_t i = 0; i < root.components.size() && matches; ++i) {
            matches = cp932::equalsIgnoreAsciiCase(root.components[i], components[i]);
        }
        if (matches) best = &root;
    }
    // Names under no root are walked from the host's /.
    if (!best) return walk(HostPath("/"), components, mustExist, isDirectory);
    std::vector<std::string> rest(components.begin() + static_cast<std::ptrdiff_t>(best->components.size()),
                                  components.end());
    return walk(best->hostFolder, rest, mustExist, isDirectory);
}

std::optional<HostPath> HostPathMapper::resolveDataName(std::string_view name) {
    if (name.empty() || gameFolder_.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    // A ':' anywhere in the name refuses it, not only one after a drive letter.
    if (isSeparator(name.front()) || containsSingleByte(name, ':')) return std::nullopt;  // absolute or drive
    std::vector<std::string> parts = splitComponents(name);
    if (parts.back().empty()) return std::nullopt;  // a trailing separator names a folder
    std::optional<std::vector<std::string>> components = normalise(parts, AboveRoot::Fail);
    // A name that normalises to nothing, such as "a/..", names the game folder itself and is
    // refused.
    if (!components || components->empty()) return std::nullopt;
    bool isDirectory = false;
    std::optional<HostPath> path = walk(gameFolder_, *components, true, &isDirectory);
    // The file must exist and must not be a folder.
    if (!path || isDirectory) return std::nullopt;
    return path;
}

namespace {

// The components below z:\ that a file-command name stands for, or nullopt when it is on another drive, a
// network or device path, or empty.
std::optional<std::vector<std::string>> fileNameComponents(std::string_view name,
                                                           std::string_view currentFolder) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]))
        return std::nullopt;  // network and device names
    std::vector<std::string> components;
    std::string_view rest = name;
    bool absolute = false;
    if (name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0])) {
        // Any drive letter other than z is refused; "z:" alone or "z:name" stay relative.
        if (name[0] != 'z' && name[0] != 'Z') return std::nullopt;
        rest = name.substr(2);
        absolute = !rest.empty() && isSeparator(rest.front());
    } else {
        absolute = isSeparator(name.front());
    }
    // Example: with current folder "z:\games\" the name "save\a.dat" gives games, save, a.dat.
    if (!absolute) {
        // The current folder is always on z:, so "z:name" is relative to it as well.
        components = splitComponents(currentFolder.substr(std::min<std::size_t>(3, currentFolder.size())));
    }
    for (std::string& c : splitComponents(rest)) components.push_back(std::move(c));
    return normalise(components, AboveRoot::Stay);
}

}  // namespace

bool HostPathMapper::setCurrentFolder(std::string_view engineFolder) {
    std::optional<std::vector<std::string>> components = fileNameComponents(engineFolder, currentFolder_);
    if (!components) return false;
    bool isDirectory = false;
    if (!fromAbsoluteComponents(*components, true, &isDirectory) || !isDirectory) return false;
    // Stored with a final backslash, as "z:\games\save\"; on any failure the old folder is kept.
    currentFolder_ = withFinalBackslash(joinText(*components));
    return true;
}

std::optional<HostPath> HostPathMapper::resolveFileName(std::string_view name) {
    std::optional<std::vector<std::string>> components = fileNameComponents(name, currentFolder_);
    if (!components) return std::nullopt;
    // The target need not exist, so names of files yet to be created resolve too; only the
    // existing part of the path is matched ignoring case.
    return fromAbsoluteComponents(*components, false, nullptr);
}

void HostPathMapper::invalidate(const HostPath& changed) {
    const std::string& path = changed.native();
    // The listings of the changed folder and of every folder below it are dropped, plus its
    // parent's, whose entry list the change also touches.
    const std::string below = path.ends_with('/') ? path : path + "/";
    for (auto it = listings_.begin(); it != listings_.end();) {
        if (it->first == path || it->first.starts_with(below)) {
            it = listings_.erase(it);
        } else {
            ++it;
        }
    }
    listings_.erase(changed.parent().native());
}

}  // namespace qalen
