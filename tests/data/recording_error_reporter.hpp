// An ErrorReporter that keeps every report for the test to inspect.
#pragma once

#include <string>
#include <vector>

#include "script/error_report.hpp"

namespace qalen::test {

struct RecordedError {
    int code = 0;
    std::vector<ErrorArg> args;
    bool stop = false;
};

class RecordingErrorReporter : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int code, const std::vector<ErrorArg>& args, bool stop) override {
        errors.push_back({code, args, stop});
    }
    // The codes reported, in order.
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const RecordedError& e : errors) out.push_back(e.code);
        return out;
    }
    // The text argument `i` of the last report ("" when it is not a text).
    std::string lastText(std::size_t i) const {
        if (errors.empty() || i >= errors.back().args.size()) return {};
        const auto* text = std::get_if<std::string>(&errors.back().args[i]);
        return text ? *text : std::string();
    }
    std::vector<RecordedError> errors;
};

}  // namespace qalen::test
