// A script machine for benchmarks: a set assembled from qvasm source in memory, loaded into a ScriptMachine
// over a small host, and run pass by pass as the frame cycle runs it.
//
// The host (the tests' fake host) keeps a fixed clock and answers the system variables the machine reads
// itself (call parameters, return values, thread parameters, the loop counter) from the machine; the other
// ones read 0. Error reports are counted, and a report with the stop flag stops the machine, as the engine's
// reporter does.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error_codes.hpp"
#include "qvasm/qvasm.hpp"
#include "script/builtin_system_variables.hpp"
#include "script/fake_script_host.hpp"
#include "script/script_machine.hpp"
#include "script/thread_walk.hpp"

namespace qalen::bench {

class CountingErrors : public ErrorReporter {
  public:
    explicit CountingErrors(test::FakeScriptHost& host) : host_(host) {}
    using ErrorReporter::report;
    void report(int code, const std::vector<ErrorArg>&, bool stop) override {
        if (count++ == 0) firstCode = code;
        host_.errorStop = stop;
    }
    int count = 0;
    int firstCode = 0;

  private:
    test::FakeScriptHost& host_;
};

// The compiled files of an assembled set, by engine name.
class MemoryCompiledFiles : public CompiledFileSource {
  public:
    explicit MemoryCompiledFiles(ErrorReporter& errors) : errors_(errors) {}
    std::optional<Bytes> load(std::string_view dataName) override {
        auto it = files.find(std::string(dataName));
        if (it == files.end()) {
            errors_.report(error_code::kFileMissing, {std::string(dataName)}, true);
            return std::nullopt;
        }
        return it->second;
    }
    std::map<std::string, Bytes> files;

  private:
    ErrorReporter& errors_;
};

class BenchScriptMachine : public SystemVariableContext {
  public:
    BenchScriptMachine() { defineBuiltinSystemVariables(machine.variables.system(), *this); }
    BenchScriptMachine(const BenchScriptMachine&) = delete;
    BenchScriptMachine& operator=(const BenchScriptMachine&) = delete;

    // Assembles `source` and loads it; an empty text when the set runs, else what went wrong.
    std::string load(std::string_view source) {
        qvasm::Assembly assembly = qvasm::assembleToMemory(source);
        if (!assembly.ok) return assembly.errorText();
        for (auto& [name, bytes] : assembly.files) files.files[name] = std::move(bytes);
        if (!machine.loadAll())
            return "the set did not load (error " + std::to_string(errors.firstCode) + ")";
        return problem();
    }

    // One frame as the frame cycle runs it (passes repeated while a rerun is asked for); the number of
    // instructions the threads ran.
    std::uint64_t frame() {
        const std::uint64_t before = machine.instructionsRun;
        do {
            host.rerun = false;
            ++host.passes;
            (void)runThreadPass(machine);
        } while (host.rerun && !host.quitting());
        return machine.instructionsRun - before;
    }

    // Empty while no error was reported.
    std::string problem() const {
        return errors.count == 0 ? std::string() : "error " + std::to_string(errors.firstCode) + " reported";
    }

    // SystemVariableContext
    platform::LocalDateTime localTime() override { return {}; }
    platform::LocalDateTime startTime() override { return {}; }
    std::uint32_t timeGetTime() override { return host.timeGetTime(); }
    std::int64_t scriptTimer(int) override { return 0; }
    std::int64_t osVersionCode() override { return 0; }
    std::uint64_t frameCount() override { return host.passes; }
    std::uint64_t threadPassCount() override { return host.passes; }
    std::int64_t scriptListValue() override { return 0; }
    std::span<const std::string> arguments() override { return {}; }
    int argumentCount() override { return 0; }
    CallValues* callParameters() override { return machine.callParameters(); }
    const CallValues* returnValues() override { return machine.returnValues(); }
    ThreadParameters* threadParameters() override { return machine.threadParameters(); }
    std::int64_t innermostLoopCounter() override { return machine.innermostLoopCounter(); }

    test::FakeScriptHost host;
    CountingErrors errors{host};
    MemoryCompiledFiles files{errors};
    ScriptMachine machine{host, errors, files, DataKeys{}.scriptKey()};
};

}  // namespace qalen::bench
