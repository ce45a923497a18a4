// The game's own variables as the run report lists them: every defined one from number 1000, by number.
#pragma once

#include <vector>

#include "core/run_report.hpp"

namespace qalen {

class Variables;

std::vector<ReportVariable> reportVariables(const Variables& variables);

}  // namespace qalen
