/*
 * Builds the desktop platform: it checks that a display is named, starts SDL's video, event,
 * joystick and game-controller subsystems, then fills the platform's services with SDL objects for
 * the clock, display, input, audio and clipboard and POSIX objects for the rest. The SdlInput
 * keeps a reference to the SdlDisplay, so the display is made before the input, and the destructor
 * resets the SDL-backed members in a fixed order before SDL_Quit. Any failure gives nullptr with
 * the reason in whyNot.
 */
#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/file_registry.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "platform/posix/posix_instance_locks.hpp"
#include "platform/posix/posix_process.hpp"
#include "platform/posix/posix_shared_memory.hpp"
#include "platform/posix/posix_system_info.hpp"
#include "platform/posix/posix_user_folders.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_clipboard.hpp"
#include "platform/sdl/sdl_clock.hpp"
#include "platform/sdl/sdl_display.hpp"
#include "platform/sdl/sdl_input.hpp"

namespace qalen::platform {
namespace {

class SdlPlatform final : public Platform {
  public:
    ~SdlPlatform() override {
        // Every SDL object goes before SDL itself.
        audio.reset();
        // SdlInput holds a reference to the display, so the input goes before the display it
        // refers to.
        input.reset();
        display.reset();
        clipboard.reset();
        clock.reset();
        SDL_Quit();
    }
    bool headless() const override { return false; }
    void fallbackMessageBox(const std::string& caption, const std::string& text) override {
        // The text reaches stderr as well as the message box, which is shown with no parent
        // window.
        std::fprintf(stderr, "qalen: [%s] %s\n", caption.c_str(), text.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
    }
};

// A variable that is set but empty counts as unset; either an X11 or a Wayland display is enough.
bool displayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(std::string& whyNot) {
    if (!displayNamed()) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // Each window's close button is the engine's business; only a real quit request (a signal, logging out)
    // should end the program by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL_Quit after a failed SDL_Init shuts down whatever SDL had started before the failure.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        whyNot = std::string("the display could not be opened (SDL: ") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    auto p = std::make_unique<SdlPlatform>();
    p->clock = std::make_unique<SdlClock>();
    p->localTime = std::make_unique<PosixLocalTime>();
    p->systemInfo = std::make_unique<PosixSystemInfo>();
    auto display = std::make_unique<SdlDisplay>();
    // The display is still held by the local pointer here; moving that pointer into the platform
    // next does not move the object, so the input's reference stays valid.
    p->input = std::make_unique<SdlInput>(*display);
    p->display = std::move(display);
    p->audio = std::make_unique<SdlAudio>();
    p->clipboard = std::make_unique<SdlClipboard>();
    p->shell = std::make_unique<PosixShell>();
    p->sharedMemory = std::make_unique<PosixSharedMemory>();
    p->fileSystem = std::make_unique<PosixFileSystem>();
    p->specialFolders = std::make_unique<PosixSpecialFolders>(XdgEnvironment::fromProcess());
    // The registry needs the file system and the special folders, so both are assigned first; its
    // file is configDir()/qalen/registry.txt.
    p->registry = std::make_unique<FileRegistry>(*p->fileSystem,
                                                 p->specialFolders->configDir() / "qalen" / "registry.txt");
    // The lock files lie in the runtime folder.
    p->instanceLocks = std::make_unique<PosixInstanceLocks>(p->specialFolders->runtimeDir());
    return p;
}

}  // namespace qalen::platform
