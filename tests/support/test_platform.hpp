// A minimal platform for engine tests (virtual clock, windows that keep their state, injectable input) and a
// message sink that records everything.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/message_sink.hpp"
#include "platform/platform.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/virtual_clock.hpp"

namespace qalen::test {

// Windows that only keep their state.
class FakeDisplay : public platform::Display {
  public:
    bool createWindow(int index, const std::string& title, int width, int height,
                      const platform::WindowStyle& style) override {
        if (failCreate) return false;
        auto& w = windows[index];
        w = platform::WindowState{};
        w.created = true;
        w.title = title;
        w.clientWidth = width;
        w.clientHeight = height;
        w.style = style;
        return true;
    }
    void destroyWindow(int index) override { windows[index] = platform::WindowState{}; }
    void setTitle(int index, const std::string& title) override { windows[index].title = title; }
    void setClientSize(int index, int width, int height) override {
        windows[index].clientWidth = width;
        windows[index].clientHeight = height;
    }
    void setPosition(int index, int x, int y) override {
        windows[index].x = x;
        windows[index].y = y;
    }
    void setStyle(int index, const platform::WindowStyle& style) override { windows[index].style = style; }
    void show(int index, bool visible) override { windows[index].visible = visible; }
    void activate(int index) override { windows[index].active = true; }
    void minimize(int index) override { windows[index].minimized = true; }
    bool setFullScreen(int, bool, const platform::DisplayMode*) override { return false; }
    platform::WindowState state(int index) const override { return windows[index]; }
    void present(int, const std::uint8_t*, int, int, int, int, int) override {}
    std::vector<platform::MonitorInfo> monitors() const override { return monitorList; }
    std::vector<platform::DisplayMode> displayModes() const override { return {}; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void setCursorPosition(int, int, int) override {}

    platform::WindowState windows[platform::kMaxWindows];
    bool cursorVisible = true;
    bool failCreate = false;
    std::vector<platform::MonitorInfo> monitorList{platform::MonitorInfo{}};
};

// Input that tests queue events into and set key and mouse state on.
class FakeInput : public platform::Input {
  public:
    bool poll(platform::InputEvent& event) override {
        if (events.empty()) return false;
        event = events.front();
        events.erase(events.begin());
        return true;
    }
    bool keyDown(int vk) const override { return vk >= 0 && vk < 256 && keys[vk]; }
    void mousePosition(int window, int& x, int& y) const override {
        x = mouse[window][0];
        y = mouse[window][1];
    }
    std::uint32_t mouseButtons() const override { return 0; }
    int joystickCount() const override { return 0; }

    std::vector<platform::InputEvent> events;
    bool keys[256] = {};
    int mouse[platform::kMaxWindows][2] = {};
};

class TestSystemInfo : public platform::SystemInfo {
  public:
    int processorCount() override { return processors; }
    std::uint64_t totalMemoryBytes() override { return 8ull << 30; }
    std::uint64_t availableMemoryBytes() override { return 4ull << 30; }
    HostPath executablePath() override { return executable; }
    std::string userName() override { return "player"; }
    std::string computerName() override { return "QALEN"; }
    std::string environment(const std::string&) override { return {}; }

    int processors = 4;
    HostPath executable{"/nonexistent/qalen"};
};

// Special folders inside one root (a test's temporary folder).
class TestSpecialFolders : public platform::SpecialFolders {
  public:
    HostPath appData() override { return root / "appdata"; }
    HostPath documents() override { return root / "documents"; }
    HostPath runtimeDir() override { return root / "run"; }
    HostPath configDir() override { return root / "config"; }

    HostPath root{"/nonexistent"};
};

// Lock names held by "other processes": platforms that share one table see each other's locks.
using LockTable = std::shared_ptr<std::set<std::string>>;

class TestInstanceLocks : public platform::InstanceLocks {
  public:
    explicit TestInstanceLocks(LockTable table) : table_(std::move(table)) {}
    std::unique_ptr<platform::InstanceLock> tryLock(const std::string& name) override {
        if (!table_->insert(name).second) return nullptr;
        taken.push_back(name);
        return std::make_unique<Held>(table_, name);
    }
    std::vector<std::string> taken;

  private:
    struct Held : platform::InstanceLock {
        Held(LockTable table, std::string name) : table(std::move(table)), name(std::move(name)) {}
        ~Held() override { table->erase(name); }
        LockTable table;
        std::string name;
    };
    LockTable table_;
};

class RecordingShell : public platform::Shell {
  public:
    bool openUrl(const std::string&) override { return false; }
    bool openDocument(const HostPath&) override { return false; }
    bool startProgram(const HostPath& program, const std::vector<std::string>& args) override {
        started.emplace_back(program, args);
        return true;
    }
    std::vector<std::pair<HostPath, std::vector<std::string>>> started;
};

class TestPlatform : public platform::Platform {
  public:
    explicit TestPlatform(std::uint64_t clockStartMs = 10000,
                          LockTable locks = std::make_shared<std::set<std::string>>()) {
        fileSystem = std::make_unique<platform::PosixFileSystem>();
        auto ownedInfo = std::make_unique<TestSystemInfo>();
        testSystemInfo = ownedInfo.get();
        systemInfo = std::move(ownedInfo);
        auto ownedFolders = std::make_unique<TestSpecialFolders>();
        testSpecialFolders = ownedFolders.get();
        specialFolders = std::move(ownedFolders);
        auto ownedLocks = std::make_unique<TestInstanceLocks>(std::move(locks));
        testLocks = ownedLocks.get();
        instanceLocks = std::move(ownedLocks);
        auto ownedShell = std::make_unique<RecordingShell>();
        recordingShell = ownedShell.get();
        shell = std::move(ownedShell);
        auto ownedClock = std::make_unique<VirtualClock>(clockStartMs);
        virtualClock = ownedClock.get();
        clock = std::move(ownedClock);
        auto ownedDisplay = std::make_unique<FakeDisplay>();
        fakeDisplay = ownedDisplay.get();
        display = std::move(ownedDisplay);
        auto ownedInput = std::make_unique<FakeInput>();
        fakeInput = ownedInput.get();
        input = std::move(ownedInput);
    }
    bool headless() const override { return isHeadless; }
    void fallbackMessageBox(const std::string& caption, const std::string& text) override {
        fallbackMessages.emplace_back(caption, text);
    }

    bool isHeadless = true;
    VirtualClock* virtualClock = nullptr;
    TestSystemInfo* testSystemInfo = nullptr;
    TestSpecialFolders* testSpecialFolders = nullptr;
    TestInstanceLocks* testLocks = nullptr;
    RecordingShell* recordingShell = nullptr;
    FakeDisplay* fakeDisplay = nullptr;
    FakeInput* fakeInput = nullptr;
    std::vector<std::pair<std::string, std::string>> fallbackMessages;
};

class RecordingSink : public MessageSink {
  public:
    void numberedError(const ReportedError& error) override { errors.push_back(error); }
    void message(const ShownMessage& message) override { messages.push_back(message); }

    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
};

}  // namespace qalen::test
