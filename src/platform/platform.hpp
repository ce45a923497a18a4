// The platform seam: every operating-system and SDL service the engine uses, behind small interfaces. Nothing
// outside src/platform/ talks to the operating system. A backend fills one Platform.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/file_system.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "platform/system_info.hpp"

namespace qalen::platform {

struct Platform {
    virtual ~Platform() = default;

    std::unique_ptr<Clock> clock;
    std::unique_ptr<LocalTime> localTime;
    std::unique_ptr<SystemInfo> systemInfo;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<Display> display;
    std::unique_ptr<Input> input;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<SharedMemory> sharedMemory;
    std::unique_ptr<SpecialFolders> specialFolders;
    std::unique_ptr<InstanceLocks> instanceLocks;

    virtual bool headless() const = 0;
    // The only platform dialog: for failures before any engine window exists. Texts are UTF-8.
    virtual void fallbackMessageBox(const std::string& caption, const std::string& text) = 0;
};

}  // namespace qalen::platform
