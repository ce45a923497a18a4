/*
 * Builds a fully headless platform, with one virtual clock driving local time, input and audio.
 * Each service is stored in its generic slot, and typed pointers are kept for tests. Without a
 * special-folders root, a private temp folder becomes the root and gets the usual folders created.
 */
#include "platform/headless/headless_platform.hpp"

#include <cstdio>

#include "platform/headless/fixed_local_time.hpp"
#include "platform/posix/posix_file_system.hpp"

namespace qalen::platform {
namespace {

template <typename T, typename Base, typename... Args>
T* install(std::unique_ptr<Base>& slot, Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    slot = std::move(object);
    return raw;
}

}  // namespace

// Each box is kept for tests and also echoed to stderr.
void HeadlessPlatform::fallbackMessageBox(const std::string& caption, const std::string& text) {
    fallbackBoxes_.push_back({caption, text});
    std::fprintf(stderr, "qalen: [%s] %s\n", caption.c_str(), text.c_str());
}

std::unique_ptr<HeadlessPlatform> makeHeadlessPlatform(HeadlessOptions options) {
    auto p = std::make_unique<HeadlessPlatform>();
    // The clock comes first, because local time, input and audio are all built on it.
    p->clock_ = install<VirtualClock>(p->clock, options.clockStartMs);
    p->localTime = std::make_unique<FixedLocalTime>(options.startTime, *p->clock_, options.clockStartMs);
    p->systemInfo = std::make_unique<FixedSystemInfo>(std::move(options.facts));
    p->display_ = install<HeadlessDisplay>(p->display, std::move(options.screen));
    p->input_ = install<InjectedInput>(p->input, *p->clock_);
    // Audio keeps its default pull period.
    p->audio_ = install<CapturedAudio>(p->audio, *p->clock_, options.audioDevice);
    p->clipboard_ = install<MemoryClipboard>(p->clipboard);
    p->shell_ = install<RecordingShell>(p->shell);
    p->registry_ = install<MemoryRegistry>(p->registry);
    p->sharedMemory_ = install<MemorySharedMemory>(p->sharedMemory);
    // With no file system given, the real disk is used, still wrapped so that faults can be
    // injected.
    if (!options.fileSystem) options.fileSystem = std::make_unique<PosixFileSystem>();
    p->fileSystem_ = install<FaultInjectingFileSystem>(p->fileSystem, std::move(options.fileSystem));
    HostPath root = options.specialFoldersRoot;
    if (root.empty()) {
        p->tempFolder_ = std::make_unique<PrivateTempFolder>();
        root = p->tempFolder_->path();
    }
    p->specialFolders = std::make_unique<FixedSpecialFolders>(root);
    if (p->tempFolder_ && !root.empty()) {
        // The folders exist on a desktop, so they exist in a fresh private root too.
        SpecialFolders& f = *p->specialFolders;
        for (const HostPath& folder : {f.appData(), f.documents(), f.runtimeDir(), f.configDir()})
            p->fileSystem_->inner().makeDirectory(folder);
    }
    p->instanceLocks = std::make_unique<NoInstanceLocks>();
    return p;
}

}  // namespace qalen::platform
