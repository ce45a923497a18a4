// A save service on a temporary folder (the real file system behind the fault-injecting one), the in-memory
// registry, the linked compression libraries and a stand-in layer tree; and a way to install it into the
// script rig.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "data/host_path.hpp"
#include "data/support_libraries.hpp"
#include "platform/headless/desktop_fakes.hpp"
#include "platform/headless/fault_injecting_file_system.hpp"
#include "platform/memory_registry.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "save/save_command_handlers.hpp"
#include "save/save_service.hpp"
#include "script/assembled_script_fixture.hpp"
#include "support/temp_folder.hpp"

namespace qalen::test {

// Layers by path; a path whose first component is "missing" has no parent to be made in.
class FakeLayers final : public save::LayerAccess {
  public:
    std::optional<save::LayerPicture> picture(std::string_view path) override {
        auto it = layers.find(std::string(path));
        if (it == layers.end()) return std::nullopt;
        return it->second;
    }
    bool replaceWithPicture(std::string_view path, save::LayerPicture picture) override {
        if (path.starts_with("missing")) return false;
        layers[std::string(path)] = std::move(picture);
        return true;
    }
    std::map<std::string, save::LayerPicture> layers;
};

// A small picture whose pixels all differ.
inline save::LayerPicture testPicture(int width, int height) {
    save::LayerPicture p{width, height, Bytes(static_cast<std::size_t>(width) * 4 * height)};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return p;
}

class SaveRig {
  public:
    explicit SaveRig(HostPath saveDir = HostPath()) {
        paths.setGameFolder(temp.host());
        saves.readSaveFolderChoice(temp.host(), saveDir, paths);
        saves.setLayerAccess(layers);
    }
    SaveRig(const SaveRig&) = delete;
    SaveRig& operator=(const SaveRig&) = delete;

    void install(AssembledScriptRig& rig) {
        save::installSaveCommands(rig.machine.commands, rig.machine.services, rig.machine.variables.system(),
                                  saves);
    }
    HostPath file(const std::string& name) const { return saves.folder() / name; }
    Bytes read(const std::string& name) {
        Bytes out;
        files.readFile(file(name), out);
        return out;
    }
    void write(const std::string& name, const Bytes& bytes) {
        ASSERT_EQ(saves.makeFolder(), platform::FsError::None);
        ASSERT_EQ(files.writeFileAtomic(file(name), bytes), platform::FsError::None);
    }

    TempFolder temp;
    platform::FaultInjectingFileSystem files{std::make_unique<platform::PosixFileSystem>()};
    platform::FixedSpecialFolders folders{temp.host()};
    platform::MemoryRegistry registry;
    data::SupportLibraries libraries = data::linkedSupportLibraries();
    HostPathMapper paths{files};
    save::SaveService saves{files, folders, &registry, libraries};
    FakeLayers layers;
};

// Runs each case with a fresh save service installed; `prepare` may set up the service before the frames.
struct SaveCase {
    AssembledCase script;
    std::function<void(SaveRig&)> prepare = {};
    std::function<void(SaveRig&)> check = {};
};

inline void runSaveCases(std::string_view declarations, const std::vector<SaveCase>& cases) {
    for (const SaveCase& c : cases) {
        SaveRig saveRig;
        if (c.prepare) c.prepare(saveRig);
        AssembledCase script = c.script;
        script.beforeLoading = [&saveRig](AssembledScriptRig& rig) { saveRig.install(rig); };
        runAssembledCase(AssembledScript{declarations}, script);
        if (c.check) {
            SCOPED_TRACE(c.script.what);
            c.check(saveRig);
        }
    }
}

}  // namespace qalen::test
