// A platform for engine tests: the headless backend's parts (virtual clock, windows, injected input, fixed
// machine facts) on the real file system, with single-instance locks that tests can see and share between
// platforms (as between processes), and a switch that makes the run count as one with a display.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/desktop_fakes.hpp"
#include "platform/headless/fixed_local_time.hpp"
#include "platform/headless/fixed_system_info.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/headless/injected_input.hpp"
#include "platform/headless/virtual_clock.hpp"
#include "platform/platform.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/temp_folder.hpp"

namespace qalen::test {

// Lock names held by "processes": platforms that share one table see each other's locks.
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

struct TestPlatformOptions {
    std::uint64_t clockStartMs = platform::kDefaultClockStartMs;
    platform::HeadlessScreen screen;
    bool headless = true;
    LockTable locks = std::make_shared<std::set<std::string>>();
    HostPath executable{"/nonexistent/qalen"};  // the running program, checked for an appended game

    static TestPlatformOptions clockAt(std::uint64_t ms) {
        TestPlatformOptions o;
        o.clockStartMs = ms;
        return o;
    }
    static TestPlatformOptions desktop(int width, int height) {
        TestPlatformOptions o;
        o.screen.monitor.width = width;
        o.screen.monitor.height = height;
        return o;
    }
    // A run that counts as one with a display: it takes single-instance locks from `table`.
    static TestPlatformOptions withDisplay(LockTable table) {
        TestPlatformOptions o;
        o.headless = false;
        o.locks = std::move(table);
        return o;
    }
};

class TestPlatform : public platform::Platform {
  public:
    TestPlatform() : TestPlatform(TestPlatformOptions()) {}
    explicit TestPlatform(const TestPlatformOptions& options) : isHeadless(options.headless) {
        virtualClock = install<platform::VirtualClock>(clock, options.clockStartMs);
        localTime = std::make_unique<platform::FixedLocalTime>(platform::LocalDateTime{}, *virtualClock,
                                                               options.clockStartMs);
        headlessDisplay = install<platform::HeadlessDisplay>(display, options.screen);
        injectedInput = install<platform::InjectedInput>(input, *virtualClock);
        platform::SystemFacts facts;
        facts.executablePath = options.executable;
        systemInfo = std::make_unique<platform::FixedSystemInfo>(facts);
        fileSystem = std::make_unique<platform::PosixFileSystem>();
        specialFolders = std::make_unique<platform::FixedSpecialFolders>(home.host());
        testLocks = install<TestInstanceLocks>(instanceLocks, options.locks);
        recordingShell = install<platform::RecordingShell>(shell);
    }
    bool headless() const override { return isHeadless; }
    void fallbackMessageBox(const std::string& caption, const std::string& text) override {
        fallbackMessages.emplace_back(caption, text);
    }

    TempFolder home;  // the special folders live here
    bool isHeadless = true;
    platform::VirtualClock* virtualClock = nullptr;
    platform::HeadlessDisplay* headlessDisplay = nullptr;
    platform::InjectedInput* injectedInput = nullptr;
    TestInstanceLocks* testLocks = nullptr;
    platform::RecordingShell* recordingShell = nullptr;
    std::vector<std::pair<std::string, std::string>> fallbackMessages;

  private:
    template <class T, class Slot, class... Args>
    static T* install(std::unique_ptr<Slot>& slot, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        slot = std::move(owned);
        return raw;
    }
};

}  // namespace qalen::test
