// The error-text table qvasm writes as qve.qbn: a text for every numbered error the engine reports whose text
// is not built into the engine. Conversions (%s, %d) take the arguments each error is reported with, in
// order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qalen::qvasm {

std::vector<std::pair<std::uint32_t, std::string>> defaultErrorTexts();

}  // namespace qalen::qvasm
