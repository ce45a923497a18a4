// Data names of the compiled script files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qalen {

inline constexpr std::string_view kErrorTextsFile = "qvbin\\qve.qbn";
inline constexpr std::string_view kCommandDefinitionsFile = "qvbin\\qvc.qbn";
inline constexpr std::string_view kSlotCountFile = "qvbin\\qvt.qbn";
inline constexpr std::string_view kScriptListFile = "qvbin\\qvt_list.qbn";
inline constexpr std::string_view kVariableDefinitionsFile = "qvbin\\qvv.qbn";
inline constexpr std::string_view kLabelsFile = "qvbin\\qvl.qbn";

// "qvbin\qvt%05d.qbn": the compiled script with this number.
std::string compiledScriptFileName(std::uint32_t number);

}  // namespace qalen
