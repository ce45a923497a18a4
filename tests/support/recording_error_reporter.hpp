// An ErrorReporter for tests: keeps every report (code, arguments, stop flag) in order.
#pragma once

#include <vector>

#include "base/error_report.hpp"

namespace qalen::testing {

struct RecordedReport {
    int code = 0;
    std::vector<ErrorArg> args;
    bool stop = false;
};

class RecordingErrorReporter : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int code, const std::vector<ErrorArg>& args, bool stop) override {
        reports.push_back({code, args, stop});
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& r : reports) out.push_back(r.code);
        return out;
    }

    std::vector<RecordedReport> reports;
};

}  // namespace qalen::testing
