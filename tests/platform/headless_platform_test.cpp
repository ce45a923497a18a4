/*
 * Tests the headless platform, whose fakes for display, input, audio, local time, folders and
 * desktop services run on a virtual clock instead of wall time. Tests read the recorded state back
 * through helpers on the platform, such as the last frame, the present count, captured audio and
 * recorded shell requests, and they feed input through an injection queue. makeHeadlessPlatform
 * takes options to make full screen fail, drop the audio device, or set the starting clock and
 * date.
 */
#include "platform/headless/headless_platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qalen::platform {
namespace {

std::uint32_t pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Packs an opaque pixel: 0xFF in the top byte, then red, green and blue, one byte each.
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

class HeadlessPlatformTest : public ::testing::Test {
  protected:
    std::unique_ptr<HeadlessPlatform> platform = makeHeadlessPlatform();
};

TEST_F(HeadlessPlatformTest, WindowZeroStartsActiveAndActivationMoves) {
    Display& display = *platform->display;
    EXPECT_FALSE(display.state(0).created);
    ASSERT_TRUE(display.createWindow(0, "メイン", 320, 240, WindowStyle{}));
    ASSERT_TRUE(display.createWindow(1, "sub", 64, 64, WindowStyle{}));
    // Window 0 is active on creation while window 1 is not, and new windows start hidden.
    EXPECT_TRUE(display.state(0).active);
    EXPECT_FALSE(display.state(0).visible);
    EXPECT_FALSE(display.state(1).active);
    EXPECT_EQ(display.state(0).title, "メイン");
    display.activate(1);
    EXPECT_FALSE(display.state(0).active);
    EXPECT_TRUE(display.state(1).active);
    // Minimizing the active window also deactivates it.
    display.minimize(1);
    EXPECT_TRUE(display.state(1).minimized);
    EXPECT_FALSE(display.state(1).active);
    // Window indices must be below kMaxWindows.
    EXPECT_FALSE(display.createWindow(kMaxWindows, "", 1, 1, WindowStyle{}));
    display.destroyWindow(1);
    EXPECT_FALSE(display.state(1).created);
    // Destroying a window clears both its state and its frame.
    EXPECT_TRUE(display.lastFrame(1).pixels.empty());
}

TEST_F(HeadlessPlatformTest, PresentedRectanglesAreReadBackExactlyAndClipped) {
    Display& display = *platform->display;
    ASSERT_TRUE(display.createWindow(0, "", 4, 3, WindowStyle{}));
    // A new window's frame is opaque black at the requested size.
    BgraImage black = display.lastFrame(0);
    ASSERT_EQ(black.width, 4);
    ASSERT_EQ(black.height, 3);
    EXPECT_EQ(black.pixels, std::vector<std::uint32_t>(12, pixel(0, 0, 0)));

    // A 2x2 source inside a wider buffer (stride 3 pixels), shown at (1, 1).
    std::vector<std::uint32_t> source = {pixel(1, 2, 3), pixel(4, 5, 6),    0xDEADBEEF,
                                         pixel(7, 8, 9), pixel(10, 11, 12), 0xDEADBEEF};
    // The stride is given in bytes: 12 bytes is 3 pixels, so the third column of each source row
    // is never copied.
    display.present(0, reinterpret_cast<const std::uint8_t*>(source.data()), 2, 2, 12, 1, 1);
    // The same source at (-1, 2): only its right column of the first row lands, at (0, 2).
    display.present(0, reinterpret_cast<const std::uint8_t*>(source.data()), 2, 2, 12, -1, 2);
    // Entirely outside: ignored.
    display.present(0, reinterpret_cast<const std::uint8_t*>(source.data()), 2, 2, 12, 4, 0);
    const std::uint32_t k = pixel(0, 0, 0);
    // Row 2 holds the second source row from the first present, with its leftmost cell then
    // overwritten by the second present.
    EXPECT_EQ(display.lastFrame(0).pixels,
              (std::vector<std::uint32_t>{k, k, k, k,                            //
                                          k, pixel(1, 2, 3), pixel(4, 5, 6), k,  //
                                          pixel(4, 5, 6), pixel(7, 8, 9), pixel(10, 11, 12), k}));
    // Every present counts, even the one that drew nothing.
    EXPECT_EQ(platform->headlessDisplay().presentCount(0), 3);
}

TEST_F(HeadlessPlatformTest, FullScreenUsesListedModesAndCanBeMadeToFail) {
    Display& display = *platform->display;
    ASSERT_TRUE(display.createWindow(0, "", 640, 480, WindowStyle{}));
    DisplayMode unlisted{1000, 700, 32, 60};
    // Only a listed display mode is accepted, and the accepted one resizes the frame.
    EXPECT_FALSE(display.setFullScreen(0, true, &unlisted));
    DisplayMode mode{800, 600, 32, 60};
    ASSERT_TRUE(display.setFullScreen(0, true, &mode));
    EXPECT_TRUE(display.state(0).fullScreen);
    EXPECT_EQ(display.lastFrame(0).width, 800);
    EXPECT_TRUE(display.setFullScreen(0, false, nullptr));
    EXPECT_FALSE(display.state(0).fullScreen);

    HeadlessOptions options;
    // With fullScreenFails set, switching to full screen fails even when no mode is given.
    options.screen.fullScreenFails = true;
    auto failing = makeHeadlessPlatform(std::move(options));
    ASSERT_TRUE(failing->display->createWindow(0, "", 640, 480, WindowStyle{}));
    EXPECT_FALSE(failing->display->setFullScreen(0, true, nullptr));
}

TEST_F(HeadlessPlatformTest, InjectedEventsArriveWhenDueAndDriveTheState) {
    InjectedInput& injected = platform->injectedInput();
    Input& input = *platform->input;
    InputEvent key{.type = InputEvent::Type::KeyDown, .key = 'Z'};
    InputEvent click{.type = InputEvent::Type::MouseDown, .x = 5, .y = 7, .button = 1};
    InputEvent close{.type = InputEvent::Type::Close};
    injected.pushAtFrame(3, key);
    injected.pushAtTime(10100, click);
    // Three events are queued: one for frame 3, one for virtual time 10100 ms and one with no
    // condition.
    injected.push(close);

    InputEvent got;
    ASSERT_TRUE(input.poll(got));  // the unscheduled event does not wait for the ones before it
    EXPECT_EQ(got.type, InputEvent::Type::Close);
    EXPECT_FALSE(input.poll(got));
    // Events change key and mouse state only when polled, so no key is held yet.
    EXPECT_FALSE(input.keyDown('Z'));

    // Marking frame 3 as started releases the event scheduled for it.
    input.frameStarted(3);
    ASSERT_TRUE(input.poll(got));
    EXPECT_EQ(got.type, InputEvent::Type::KeyDown);
    EXPECT_EQ(got.key, 'Z');
    EXPECT_TRUE(input.keyDown('Z'));
    EXPECT_FALSE(input.poll(got));

    // The default virtual clock reaches 10100 only after the full 100 ms, so the click waits for
    // the second sleep.
    platform->clock->sleepMs(99);
    EXPECT_FALSE(input.poll(got));
    platform->clock->sleepMs(1);
    ASSERT_TRUE(input.poll(got));
    EXPECT_EQ(got.type, InputEvent::Type::MouseDown);
    // Button 1 sets bit 1, giving 2.
    EXPECT_EQ(input.mouseButtons(), 2u);
    int x = 0, y = 0;
    input.mousePosition(0, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(injected.pending(), 0u);

    injected.push({.type = InputEvent::Type::Deactivate});
    ASSERT_TRUE(input.poll(got));
    EXPECT_FALSE(input.keyDown('Z'));  // a window losing the focus no longer sees held keys
}

TEST_F(HeadlessPlatformTest, AudioIsCapturedAsVirtualTimePasses) {
    Audio& audio = *platform->audio;
    float next = 0;
    // Interleaved stereo: each frame writes the counter to the left sample and its negation to the
    // right, so a sample's value reveals its frame number.
    ASSERT_TRUE(audio.open({44100, 2}, [&](float* out, int frames) {
        for (int i = 0; i < frames; ++i) {
            out[2 * i] = next;
            out[2 * i + 1] = -next;
            ++next;
        }
    }));
    // Sleeping advances the virtual clock, which pulls audio along with it.
    platform->clock->sleepMs(1000);
    CapturedAudio& captured = platform->capturedAudio();
    EXPECT_EQ(captured.capturedFrames(), 44100u);  // exact, although 10 ms is 441 frames only on average
    std::vector<float> samples = captured.captured();
    ASSERT_EQ(samples.size(), 88200u);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[2 * 1234], 1234);
    EXPECT_EQ(samples[2 * 1234 + 1], -1234);

    // While paused nothing is captured, and after close sleeping adds nothing either.
    audio.pause(true);
    platform->clock->sleepMs(500);
    EXPECT_EQ(captured.capturedFrames(), 44100u);
    audio.close();
    EXPECT_FALSE(audio.isOpen());
    platform->clock->sleepMs(100);
    EXPECT_EQ(captured.capturedFrames(), 44100u);

    // 10 ms at 22050 Hz is 220.5 frames: the half frame is owed to the next pull, never lost.
    captured.clearCaptured();
    ASSERT_TRUE(audio.open({22050, 1}, [](float* out, int frames) { std::fill(out, out + frames, 7.0f); }));
    platform->clock->sleepMs(10);
    // 220 whole frames after the first 10 ms and 441 after 20 ms, so nothing is lost to rounding.
    EXPECT_EQ(captured.capturedFrames(), 220u);
    platform->clock->sleepMs(10);
    EXPECT_EQ(captured.capturedFrames(), 441u);
    EXPECT_EQ(captured.captured(), std::vector<float>(441, 7.0f));

    HeadlessOptions options;
    options.audioDevice = false;
    auto silent = makeHeadlessPlatform(std::move(options));
    // Without an audio device, open fails.
    EXPECT_FALSE(silent->audio->open({44100, 2}, [](float*, int) {}));
}

TEST_F(HeadlessPlatformTest, LocalTimeStartsAtTheGivenDateAndFollowsTheClock) {
    HeadlessOptions options;
    // The clock starts at 500 ms and the date at the 900th millisecond of its last second; the 100
    // ms sleep carries every field over into the next year.
    options.clockStartMs = 500;
    options.startTime = LocalDateTime{2024, 12, 31, 2, 23, 59, 59, 900};
    auto p = makeHeadlessPlatform(std::move(options));
    LocalDateTime start = p->localTime->now();
    EXPECT_EQ(start.year, 2024);
    EXPECT_EQ(start.second, 59);
    EXPECT_EQ(start.millisecond, 900);
    p->clock->sleepMs(100);
    LocalDateTime later = p->localTime->now();
    EXPECT_EQ(later.year, 2025);
    EXPECT_EQ(later.month, 1);
    EXPECT_EQ(later.day, 1);
    EXPECT_EQ(later.dayOfWeek, 3);
    EXPECT_EQ(later.hour, 0);
    EXPECT_EQ(later.millisecond, 0);
    // The Unix seconds follow the local time after it has moved.
    EXPECT_EQ(p->localTime->unixSeconds(), 1735689600);
}

TEST(HeadlessSpecialFolders, LiveInAPrivateFolderThatGoesAwayWithThePlatform) {
    auto p = makeHeadlessPlatform();
    HostPath appData = p->specialFolders->appData();
    ASSERT_FALSE(appData.empty());
    // configDir sits beside appData under the same private root.
    EXPECT_EQ(p->specialFolders->configDir().parent(), appData.parent());
    for (const HostPath& folder : {appData, p->specialFolders->documents(), p->specialFolders->runtimeDir(),
                                   p->specialFolders->configDir()}) {
        auto info = p->fileSystem->stat(folder);
        EXPECT_TRUE(info && info->isDirectory) << folder.native();
    }
    ASSERT_EQ(p->fileSystem->writeFileAtomic(appData / "save.sd", Bytes{1, 2, 3}), FsError::None);
    auto other = makeHeadlessPlatform();
    EXPECT_NE(other->specialFolders->appData(), appData);  // runs never share these folders
    HostPath root = appData.parent();
    // Destroying the platform removes its private root, so another platform's file system sees it
    // as missing.
    p.reset();
    EXPECT_FALSE(other->fileSystem->stat(root));
}

TEST_F(HeadlessPlatformTest, DesktopFakesRecordAndShare) {
    // The clipboard starts empty.
    EXPECT_FALSE(platform->clipboard->text());
    EXPECT_TRUE(platform->clipboard->setText("テキスト"));
    EXPECT_EQ(platform->clipboard->text(), "テキスト");

    EXPECT_TRUE(platform->shell->openUrl("https://example.org/"));
    EXPECT_TRUE(platform->shell->startProgram(HostPath("/bin/editor"), {"a b", "c"}));
    // setResult(false) makes later requests fail, yet they are still recorded in order with their
    // arguments.
    platform->recordingShell().setResult(false);
    EXPECT_FALSE(platform->shell->openDocument(HostPath("/tmp/readme.txt")));
    using Kind = ShellRequest::Kind;
    EXPECT_EQ(platform->recordingShell().requests(),
              (std::vector<ShellRequest>{{Kind::OpenUrl, "https://example.org/", {}},
                                         {Kind::StartProgram, "/bin/editor", {"a b", "c"}},
                                         {Kind::OpenDocument, "/tmp/readme.txt", {}}}));

    SharedMemory& shared = *platform->sharedMemory;
    // open fails until create makes the block; views opened later share its bytes.
    EXPECT_FALSE(shared.open("map", 16));
    auto created = shared.create("map", 16);
    ASSERT_TRUE(created);
    created->data()[3] = 42;
    auto opened = shared.open("map", 16);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->data()[3], 42);
    EXPECT_FALSE(shared.open("map", 17));  // larger than the block
    created.reset();
    opened.reset();
    EXPECT_FALSE(shared.open("map", 16));  // gone with its last view
    // Spawning fails until a spawner is installed; the spawner then receives the program and its
    // arguments.
    EXPECT_FALSE(shared.spawn(HostPath("compiler"), {}, HostPath()));
    std::vector<std::string> spawned;
    platform->memorySharedMemory().setSpawner(
        [&](const HostPath& program, const std::vector<std::string>& args, const HostPath&) {
            spawned.push_back(program.native());
            spawned.insert(spawned.end(), args.begin(), args.end());
            return std::unique_ptr<ChildProcess>();
        });
    shared.spawn(HostPath("compiler"), {"-x"}, HostPath());
    EXPECT_EQ(spawned, (std::vector<std::string>{"compiler", "-x"}));

    auto first = platform->instanceLocks->tryLock("z:\\game\\qalen.exe");
    auto second = platform->instanceLocks->tryLock("z:\\game\\qalen.exe");
    EXPECT_TRUE(first && second);  // headless runs never lock each other out
}

}  // namespace
}  // namespace qalen::platform
