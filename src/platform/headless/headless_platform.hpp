// The headless backend: no window, no sound device, a virtual clock. Runs are deterministic, and tests drive
// and inspect them through the typed accessors (inject input, read frames and captured audio, add file
// faults).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/captured_audio.hpp"
#include "platform/headless/desktop_fakes.hpp"
#include "platform/headless/fault_injecting_file_system.hpp"
#include "platform/headless/fixed_system_info.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/headless/injected_input.hpp"
#include "platform/headless/virtual_clock.hpp"
#include "platform/memory_registry.hpp"
#include "platform/platform.hpp"
#include "platform/posix/private_temp_folder.hpp"

namespace qalen::platform {

struct HeadlessOptions {
    std::uint64_t clockStartMs = kDefaultClockStartMs;
    LocalDateTime startTime{2024, 4, 1, 1, 12, 0, 0, 0};  // a Monday, noon
    SystemFacts facts;
    HeadlessScreen screen;
    bool audioDevice = true;
    // The disk the run sees, wrapped for fault injection. Null: the host's file system.
    std::unique_ptr<FileSystem> fileSystem;
    // Root of the application-data, documents, runtime and config folders (which are not made in advance).
    // Empty: a private temporary folder that goes away with the platform.
    HostPath specialFoldersRoot;
};

struct FallbackBox {
    std::string caption, text;  // UTF-8
};

class HeadlessPlatform final : public Platform {
  public:
    bool headless() const override { return true; }
    // Recorded and written to the error stream.
    void fallbackMessageBox(const std::string& caption, const std::string& text) override;

    VirtualClock& virtualClock() { return *clock_; }
    HeadlessDisplay& headlessDisplay() { return *display_; }
    InjectedInput& injectedInput() { return *input_; }
    CapturedAudio& capturedAudio() { return *audio_; }
    MemoryClipboard& memoryClipboard() { return *clipboard_; }
    RecordingShell& recordingShell() { return *shell_; }
    MemoryRegistry& memoryRegistry() { return *registry_; }
    MemorySharedMemory& memorySharedMemory() { return *sharedMemory_; }
    FaultInjectingFileSystem& faultInjectingFileSystem() { return *fileSystem_; }
    const std::vector<FallbackBox>& fallbackBoxes() const { return fallbackBoxes_; }

  private:
    friend std::unique_ptr<HeadlessPlatform> makeHeadlessPlatform(HeadlessOptions options);
    VirtualClock* clock_ = nullptr;
    HeadlessDisplay* display_ = nullptr;
    InjectedInput* input_ = nullptr;
    CapturedAudio* audio_ = nullptr;
    MemoryClipboard* clipboard_ = nullptr;
    RecordingShell* shell_ = nullptr;
    MemoryRegistry* registry_ = nullptr;
    MemorySharedMemory* sharedMemory_ = nullptr;
    FaultInjectingFileSystem* fileSystem_ = nullptr;
    std::vector<FallbackBox> fallbackBoxes_;
    std::unique_ptr<PrivateTempFolder> tempFolder_;
};

std::unique_ptr<HeadlessPlatform> makeHeadlessPlatform(HeadlessOptions options = {});

}  // namespace qalen::platform
