// What the control-flow and thread commands share: the command ids that name a depth error, the parameter
// counts of a call signature, and the argument records read by position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/error_codes.hpp"
#include "script/command_rows.hpp"
#include "script/script_image.hpp"
#include "script/script_machine.hpp"

namespace qalen::flow {

inline constexpr std::uint8_t kBlockStartCommand = commandId("blockstart");
inline constexpr std::uint8_t kLoopStartCommand = commandId("loopstart");

// The parameter counts of a call or return signature: integers in bits 3..7; doubles in bits 14..15 (the low
// two bits of the count) and 0..2 (its bits 2..4); texts in bits 9..13. A count can say up to 31, but a frame
// holds 16 values of each kind: the rest are not taken.
struct SignatureCounts {
    int integers;
    int doubles;
    int texts;
};
inline SignatureCounts signatureCounts(std::uint16_t signature) {
    const int integers = (signature >> 3) & 0x1F;
    const int doubles = ((signature >> 14) & 0x3) | ((signature & 0x7) << 2);
    const int texts = (signature >> 9) & 0x1F;
    constexpr int kMax = static_cast<int>(kMaxCallValues);
    return {std::min(integers, kMax), std::min(doubles, kMax), std::min(texts, kMax)};
}

// The current instruction's argument records in file order.
inline std::span<const ArgumentRecord> records(ScriptMachine& m) {
    return m.currentThread->image->arguments(*m.currentInstructionRecord);
}
// The length field of the record at `index` (0-based), where the compiler stores instruction indexes; 0 when
// the instruction has fewer records.
inline std::uint32_t recordLength(ScriptMachine& m, std::size_t index) {
    auto r = records(m);
    return index < r.size() ? r[index].length : 0;
}

// Reports 101600 for the command `id`; gives -1.
int tooDeep(ScriptMachine& m, std::uint8_t id);

}  // namespace qalen::flow
