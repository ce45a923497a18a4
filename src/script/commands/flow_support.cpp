#include "script/commands/flow_support.hpp"

#include "base/error_codes.hpp"

#include <algorithm>

namespace qalen::flow {

SignatureCounts signatureCounts(std::uint16_t signature) {
    const int integers = (signature >> 3) & 0x1F;
    const int doubles = ((signature >> 14) & 0x3) | ((signature & 0x7) << 2);
    const int texts = (signature >> 9) & 0x1F;
    constexpr int kMax = static_cast<int>(kMaxCallValues);
    return {std::min(integers, kMax), std::min(doubles, kMax), std::min(texts, kMax)};
}

int tooDeep(ScriptMachine& m, std::uint8_t id) {
    const std::string name = m.commandName(id);
    return m.fail(error_code::kNestingTooDeep, {name, name, std::int64_t{kMaxFrameDepth}});
}

}  // namespace qalen::flow
