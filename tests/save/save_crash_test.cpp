// A save killed at any moment leaves the previous save or the new one, never neither: a child process saves
// generation after generation until it is killed (SIGKILL) at a random moment, and the file must then load
// whole with one generation in every record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "save/save_commands.hpp"
#include "save/save_rig.hpp"

namespace qalen::test {
namespace {

constexpr std::uint32_t kTexts = 1000;  // text[2], both elements full of the generation's letter
constexpr std::uint32_t kNumber = 1001;

class Generation {
  public:
    explicit Generation(SaveRig& rig) : rig_(rig) {
        vars_.createSlots(1099);
        vars_.defineText(kTexts, 1, Dimensions{2}, "");
        vars_.defineInteger(kNumber, 0, {}, 0);
    }
    // Saves generation `g` into "crash.sd" with one write.
    bool save(std::int64_t g) {
        const std::string letters(3000, static_cast<char>('a' + g % 26));
        vars_.storeText(kTexts, 0, letters);
        vars_.storeText(kTexts, 1, letters);
        vars_.storeInteger(kNumber, 0, g);
        return run({.dno = {{1, "dno"}}, .source = VariableRef{kTexts, 0, 0, true}}) &&
               run({.dno = {{2, "dno"}}, .source = VariableRef{kNumber}}) &&
               run({.fileName = {{"crash", "file"}}});
    }
    // The generation the file holds, after checking both records agree; -1 when it cannot be loaded.
    std::int64_t load() {
        if (!loadRecord(1, kTexts) || !loadRecord(2, kNumber)) return -1;
        const std::int64_t g = vars_.readInteger(kNumber, 0);
        const std::string letters(3000, static_cast<char>('a' + g % 26));
        if (vars_.readText(kTexts, 0) != letters || vars_.readText(kTexts, 1) != letters) return -1;
        return g;
    }

  private:
    bool run(const save::SaveRequest& request) {
        save::CommandContext c{vars_, errors_, host_, "save"};
        return save::runSave(request, rig_.saves, c) == 0;
    }
    bool loadRecord(std::int64_t dno, std::uint32_t number) {
        save::LoadRequest r;
        r.fileName = save::NamedArgument<std::string>{"crash", "file"};
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        r.target = VariableRef{number, 0, 0, true};
        save::CommandContext c{vars_, errors_, host_, "load"};
        return save::runLoad(r, rig_.saves, c) == 0;
    }

    SaveRig& rig_;
    RecordingErrors errors_;
    FakeScriptHost host_;
    Variables vars_{errors_};
};

TEST(SaveCrashSafety, AKillAtAnyMomentLeavesTheOldOrTheNewSave) {
    SaveRig rig;
    std::mt19937 random(20261214);
    // The first generation is saved before any kill, so there is always a save to lose.
    std::int64_t last = 1;
    ASSERT_TRUE(Generation(rig).save(last));
    for (int attempt = 0; attempt < 12; ++attempt) {
        const std::int64_t start = last + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Generation generation(rig);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (std::int64_t g = start; std::chrono::steady_clock::now() < until; ++g)
                if (!generation.save(g)) ::_exit(2);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 100));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving by itself";
        Generation check(rig);
        const std::int64_t found = check.load();
        ASSERT_GE(found, last) << "attempt " << attempt;
        last = found;
    }
}

}  // namespace
}  // namespace qalen::test
