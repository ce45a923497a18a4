// The fuzz targets' error reporter: a hostile input is expected to be refused, so what is reported is
// dropped.
#pragma once

#include <vector>

#include "base/error_report.hpp"

namespace qalen::fuzz {

class QuietErrors final : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override {}
};

}  // namespace qalen::fuzz
