// SDL started on its offscreen video driver and dummy sound driver, so the desktop backend runs on machines
// without a display. A test using it is skipped when SDL cannot start at all.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace qalen::test {

class SdlFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Whatever the machine has, these tests draw nowhere and play nothing.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Window surfaces in plain memory: the offscreen driver would otherwise load a GL driver for them,
        // which leaks as it unloads.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The same for the windows' renderers: SDL's own software renderer, no GL driver.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // No window of a test ever has the focus; joystick events would be dropped without this.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "SDL cannot start here: " << SDL_GetError();
        started_ = true;
    }
    void TearDown() override {
        releaseSdlObjects();
        if (started_) SDL_Quit();
    }
    // Every object holding SDL resources must go before SDL itself.
    virtual void releaseSdlObjects() {}

  private:
    bool started_ = false;
};

}  // namespace qalen::test
