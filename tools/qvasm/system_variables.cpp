/*
 * Expands the engine's table of system variable ranges into one definition per number, and looks
 * up the kind of a single number.
 */
#include "qvasm/system_variables.hpp"

#include "script/system_variable_table.hpp"

namespace qalen::qvasm {

std::vector<SystemVariable> systemVariables() {
    std::vector<SystemVariable> out;
    for (const SystemVariableRange& range : kSystemVariableRanges) {
        // Ranges are inclusive of last; a nonzero elements count gives one dimension of that size,
        // otherwise dims stays empty.
        for (unsigned n = range.first; n <= range.last; ++n) {
            SystemVariable v{static_cast<std::uint16_t>(n), range.kind, {}};
            if (range.elements) v.dims.push_back(range.elements);
            out.push_back(std::move(v));
        }
    }
    return out;
}

ValueKind systemVariableKind(std::uint16_t number) {
    const SystemVariableRange* range = findSystemVariable(number);
    // Numbers outside every range fall back to Integer.
    return range ? range->kind : ValueKind::Integer;
}

}  // namespace qalen::qvasm
