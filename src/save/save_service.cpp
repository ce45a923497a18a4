/*
 * Implements the SaveService members that are not inline: folder choice at start-up, the layer
 * tree, freeing rows and pending records, and creating the folder chain. readSaveFolderChoice
 * stores the path mapper that noteWritten uses; before that call noteWritten does nothing.
 */
#include "save/save_service.hpp"

#include <vector>

#include "save/layer_tree_access.hpp"
#include "save/save_folder.hpp"

namespace qalen::save {

SaveService::SaveService(platform::FileSystem& files, platform::SpecialFolders& folders,
                         platform::Registry* registry, const data::SupportLibraries& libraries)
    : files_(files), folders_(folders), registry_(registry), libraries_(libraries) {}

void SaveService::readSaveFolderChoice(const HostPath& gameFolder, const HostPath& folderOverride,
                                       HostPathMapper& paths) {
    paths_ = &paths;
    // With no choice file, or one that cannot be read, the location stays 0.
    location_ = 0;
    if (std::optional<HostPath> choice = paths.resolveDataName(kSaveFolderChoiceFile)) {
        Bytes file;
        if (files_.readFile(*choice, file, 4096) == platform::FsError::None) location_ = saveLocationOf(file);
    }
    if (!folderOverride.empty()) {
        // The override replaces the folder, but location_ still reports the choice file.
        folder_ = files_.absolute(folderOverride);
        folderText_ = paths.registerFolder("save", folder_);
        return;
    }
    folder_ = saveFolderFor(location_, gameFolder, folders_);
    // The game's own "save" folder is named relative to the game folder, as the game itself names it.
    folderText_ = location_ == 0 ? std::string("save\\") : paths.registerFolder("save", folder_);
}

void SaveService::useLayerTree(graphics::LayerService& layers, ErrorReporter& errors) {
    // layerTree_ owns the access object and layers_ points at it, replacing NoLayers or whatever
    // setLayerAccess set.
    layerTree_ = std::make_unique<LayerTreeAccess>(layers, errors);
    layers_ = layerTree_.get();
}

void SaveService::freeMemoryRows() {
    // Swapping with an empty buffer releases the memory too, where clear would keep it.
    for (Bytes& row : rows_) Bytes().swap(row);
    discardPending();
}

void SaveService::discardPending() {
    for (Bytes& record : pending_) Bytes().swap(record);
}

void SaveService::noteWritten(const HostPath& path) {
    if (paths_) paths_->invalidate(path);
}

platform::FsError SaveService::makeFolder() {
    std::vector<HostPath> missing;
    // The walk goes upward from the save folder, collecting missing folders until it meets one
    // that exists.
    for (HostPath at = folder_; !at.empty(); at = at.parent()) {
        std::optional<platform::FileStat> stat = files_.stat(at);
        if (stat) {
            if (!stat->isDirectory) return platform::FsError::NotADirectory;
            break;
        }
        missing.push_back(at);
        // At the root parent() returns the same path, so the walk ends even when nothing exists.
        if (at.parent() == at) break;
    }
    // Folders are made from the top down; Exists is accepted when a folder appeared in the
    // meantime.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const platform::FsError made = files_.makeDirectory(*it);
        if (made != platform::FsError::None && made != platform::FsError::Exists) return made;
    }
    return platform::FsError::None;
}

}  // namespace qalen::save
