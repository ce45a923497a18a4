// How engine names (CP932 text, Windows form) map onto host files, and host folders onto engine texts.
//
// Scripts see folders as a Windows program running under Wine would: "z:\home\user\game\". A host folder with
// no CP932 spelling (or too long for a Windows folder) is shown as the alias "z:\qalen\<root>\" instead; the
// alias maps back to the folder it stands for. Going the other way, each name component is matched against
// the host folder's entries: the exact spelling first, then ignoring ASCII case (double-byte characters
// compared as they are), ties going to the entry that sorts first by bytes. Folder listings are cached;
// whoever changes the file system through the engine calls invalidate().
//
// Two kinds of names are resolved:
//  - data-file names: relative to the game folder and never outside it (absolute, drive-qualified or escaping
//    names are not found);
//  - file-command names: resolved as on Wine, "z:\..." being the host root and relative names taken against
//  the
//    engine's current folder; other drives and network names are refused.
//
// Not thread-safe: one caller at a time (the engine's lookups never overlap).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/host_path.hpp"

namespace qalen {

// How a registered folder is spelled for scripts.
struct FolderTextStyle {
    bool lowerCase = false;         // ASCII letters to small letters, double-byte characters untouched
    bool trailingBackslash = true;  // "z:\games\x\" rather than "z:\games\x"
};

class HostPathMapper {
  public:
    // Longest folder text a Windows program can use as a folder (MAX_PATH less room for an 8.3 name).
    static constexpr std::size_t kMaxFolderText = 247;

    explicit HostPathMapper(platform::FileSystem& files) : files_(files) {}

    // --- host folders shown to scripts ---
    // Registers an absolute host folder (the game, save, app-data or documents folder) under `rootName` (a
    // short ASCII name such as "game") and returns its engine text. Engine names inside that text map back to
    // `hostFolder` exactly, whatever case the text shows. Registering a root name again replaces it.
    std::string registerFolder(std::string_view rootName, const HostPath& hostFolder,
                               FolderTextStyle style = {});
    // The engine text of an absolute host path (a dropped file, for example): inside a registered folder it
    // starts with that folder's text; nullopt when it has no CP932 spelling.
    std::optional<std::string> engineText(const HostPath& hostPath) const;

    // --- data files ---
    void setGameFolder(const HostPath& folder) { gameFolder_ = folder; }
    const HostPath& gameFolder() const { return gameFolder_; }
    // The existing file (not folder) a data-file name ("qvbin\qvcfg.qbn", '\' or '/' separators) names inside
    // the game folder; nullopt when there is none or the name reaches outside the game folder.
    std::optional<HostPath> resolveDataName(std::string_view name);

    // --- names given to the file commands ---
    // Sets the folder relative names are taken against; false (and unchanged) when the name does not resolve
    // to an existing folder. The stored text is absolute and ends in '\'.
    bool setCurrentFolder(std::string_view engineFolder);
    const std::string& currentFolder() const { return currentFolder_; }
    // The host path a file-command name stands for. Components that exist take the host's spelling; missing
    // ones are converted as written (the command may be about to create them). nullopt for another drive, a
    // network or device name, an empty name, or a name with no host spelling.
    std::optional<HostPath> resolveFileName(std::string_view name);

    // --- listing cache ---
    // Forgets what is cached about `changed`, its folder and everything below it. Call after creating,
    // writing, renaming or removing anything through the engine.
    void invalidate(const HostPath& changed);
    void invalidateAll() { listings_.clear(); }

  private:
    struct Entry {
        std::string hostName;
        bool isDirectory = false;
    };
    struct Listing {
        std::vector<Entry> entries;                           // sorted by host name bytes
        std::unordered_map<std::string, std::size_t> exact;   // CP932 name -> entry
        std::unordered_map<std::string, std::size_t> folded;  // lower-cased CP932 name -> first entry
    };
    struct Root {
        HostPath hostFolder;
        std::string text;                     // as shown, for engineText
        std::vector<std::string> components;  // the text's components after the drive, for mapping back
    };

    const Listing* listing(const HostPath& folder);
    const Entry* findEntry(const HostPath& folder, const std::string& component);
    // Walks `components` below `base`; with `mustExist` every component must be present.
    std::optional<HostPath> walk(HostPath base, const std::vector<std::string>& components, bool mustExist,
                                 bool* isDirectory);
    // Host path of an absolute engine path, given as components below the z: root.
    std::optional<HostPath> fromAbsoluteComponents(const std::vector<std::string>& components, bool mustExist,
                                                   bool* isDirectory);
    std::optional<std::string> directText(const std::string& hostPath) const;

    platform::FileSystem& files_;
    HostPath gameFolder_;
    std::string currentFolder_ = "z:\\";
    std::map<std::string, Root, std::less<>> roots_;
    std::unordered_map<std::string, Listing> listings_;
};

}  // namespace qalen
