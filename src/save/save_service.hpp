// The save subsystem: the save folder, the records waiting to be written, the 500 memory rows, and the
// commands that save, load and discard records and read the emulated registry.
//
// Nothing a player saved is ever lost: a save file is replaced as a whole through the file system's atomic
// write (a crash leaves the old or the new file, never half of one); a load decodes everything it restores
// before it changes a variable, a layer or a row; records a load would refuse are refused when saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/error_report.hpp"
#include "data/host_path.hpp"
#include "data/support_libraries.hpp"
#include "platform/file_system.hpp"
#include "platform/services.hpp"
#include "save/layer_access.hpp"
#include "save/save_image.hpp"
#include "save/save_records.hpp"

namespace qalen::graphics {
class LayerService;
}

namespace qalen::save {

class SaveService {
  public:
    // A platform without a registry reads every value as missing.
    SaveService(platform::FileSystem& files, platform::SpecialFolders& folders, platform::Registry* registry,
                const data::SupportLibraries& libraries);
    SaveService(const SaveService&) = delete;
    SaveService& operator=(const SaveService&) = delete;

    // Start-up: reads the save-folder choice beside the game (`gameFolder`, absolute) and fixes the folder;
    // `folderOverride`, when not empty, is used instead of the choice. The folder's text for scripts is
    // registered with `paths`.
    void readSaveFolderChoice(const HostPath& gameFolder, const HostPath& folderOverride,
                              HostPathMapper& paths);
    // Shutdown: frees every memory row and pending record.
    void freeMemoryRows();

    // The choice read at start-up (0..3), the folder as scripts see it, and where it is on the host.
    std::int32_t saveLocation() const { return location_; }
    const std::string& folderText() const { return folderText_; }
    const HostPath& folder() const { return folder_; }

    // Where layer snapshots come from and go to; no layers until one is set.
    void setLayerAccess(LayerAccess& layers) { layers_ = &layers; }
    // Takes snapshots from, and loads them into, the engine's layer tree.
    void useLayerTree(graphics::LayerService& layers, ErrorReporter& errors);
    LayerAccess& layers() { return *layers_; }

    platform::FileSystem& files() { return files_; }
    platform::Registry* registry() { return registry_; }
    const data::SupportLibraries& libraries() const { return libraries_; }
    PendingBodies& pending() { return pending_; }
    MemoryRows& rows() { return rows_; }
    void discardPending();

    // Creates the save folder and any missing folder above it. FsError::None when it exists afterwards.
    platform::FsError makeFolder();
    // Tells the name mapper that a file the engine wrote has changed.
    void noteWritten(const HostPath& path);

  private:
    platform::FileSystem& files_;
    platform::SpecialFolders& folders_;
    platform::Registry* registry_;
    const data::SupportLibraries& libraries_;
    HostPathMapper* paths_ = nullptr;
    NoLayers noLayers_;
    std::unique_ptr<LayerAccess> layerTree_;
    LayerAccess* layers_ = &noLayers_;
    std::int32_t location_ = 0;
    HostPath folder_;
    std::string folderText_ = "save\\";
    PendingBodies pending_;
    MemoryRows rows_;
};

}  // namespace qalen::save
