// What a run did, written as JSON at every exit (`qalen --report FILE.json`): frames run, why the run ended,
// every numbered error and message, and every user variable. Tests and tools outside the project read it, so
// its keys and layout are stable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/message_sink.hpp"
#include "platform/file_system.hpp"

namespace qalen {

// At most this many values of one variable are listed; a larger array is marked truncated.
inline constexpr std::size_t kReportValueLimit = 4096;

enum class RunEnd {
    Frames,  // the frame limit or the wait budget ran out
    Quit,    // the game ended itself (end command, quit request) without a stop error
    Error,   // a numbered error with the stop flag ended it, at start-up too
    Closed,  // the user closed the main window
};

const char* runEndName(RunEnd end);

struct ReportVariable {
    enum class Kind { Int, Double, Text };
    std::int64_t number = 0;
    Kind kind = Kind::Int;
    std::vector<std::int64_t> dims{};  // empty for a single value
    // Values in element order; only the vector of `kind` is used. The writer lists at most kReportValueLimit
    // of them, so a filler may stop there and set `truncated` itself.
    std::vector<std::int64_t> ints{};
    std::vector<double> doubles{};
    std::vector<std::string> texts{};  // CP932
    bool truncated = false;
};

struct RunReport {
    std::uint64_t frames = 0;
    RunEnd ended = RunEnd::Frames;
    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
    std::vector<ReportVariable> variables;  // by number, from 1000
};

// The report as UTF-8 JSON. Texts are converted from CP932 (undecodable pairs as U+30FB), integers are exact,
// doubles round-trip exactly, and NaN and the infinities are the strings "nan", "inf" and "-inf".
std::string runReportJson(const RunReport& report);

// Writes the JSON to `path` (atomically). False with `error` set when it could not be written.
bool writeRunReport(platform::FileSystem& fileSystem, const HostPath& path, const RunReport& report,
                    std::string& error);

}  // namespace qalen
