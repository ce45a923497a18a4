/*
 * Validates a decoded saved value against the variable it is meant for, then moves the value into
 * that variable. checkRestore only reads and returns the first mismatch as an error code, 0 when
 * there is none. commitRestore writes without checking again, so it must follow a passing
 * checkRestore. The decoded vectors are consumed by the move.
 */
#include "save/variable_restore.hpp"

#include <algorithm>

#include "base/error_codes.hpp"

namespace qalen::save {

namespace {

// Counts the values in the vector that belongs to the kind. Any kind other than integer or double
// counts texts, and checkRestore only gets here after the kind matched the variable.
std::size_t valueCount(const DecodedVariable& v) {
    switch (static_cast<ValueKind>(v.valueKind)) {
        case ValueKind::Integer:
            return v.integers.size();
        case ValueKind::Double:
            return v.doubles.size();
        default:
            return v.texts.size();
    }
}

// Moves as many values as fit, from position `first` to the end of `to`. With 10 elements, first 7
// and 5 values, elements 7..9 take the first 3 values. A `first` outside `to` stores nothing.
template <class T>
void copyInto(std::vector<T>& to, std::int64_t first, std::vector<T>& from) {
    if (first < 0 || static_cast<std::uint64_t>(first) >= to.size()) return;
    const std::size_t count = std::min(from.size(), to.size() - static_cast<std::size_t>(first));
    std::move(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count),
              to.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

RestoreCheck checkRestore(const Variables& variables, const VariableRestore& restore) {
    const VariableRecord* variable = variables.find(restore.number);
    const DecodedVariable& value = restore.value;
    if (!variable) return {error_code::kDamagedData};
    if (value.valueKind != static_cast<std::uint32_t>(variable->kind))
        return {error_code::kSavedVariableKind, static_cast<std::int64_t>(variable->kind)};
    if (restore.whole) {
        if (value.dimCount != variable->dimCount) return {error_code::kSavedDimensionCount};
        for (std::uint32_t d = 0; d < value.dimCount; ++d)
            if (value.dims[d] != variable->dims[d]) return {error_code::kSavedSizes};
    } else if (value.dimCount != 0) {
        return {error_code::kSavedDimensionCount};
    }
    // A text too long to load ended the decoding; the load stops with its own message.
    if (value.textTooLong) return {};
    // The data must hold exactly the elements its dimensions say.
    const ShapeCount shape = countElements(static_cast<std::uint8_t>(value.dimCount), value.dims);
    if (shape.status != ShapeCount::Status::Ok ||
        static_cast<std::uint64_t>(shape.elementCount) != valueCount(value))
        return {error_code::kDamagedData};
    return {};
}

void commitRestore(Variables& variables, VariableRestore& restore) {
    VariableRecord* variable = variables.find(restore.number);
    if (!variable) return;
    DecodedVariable& value = restore.value;
    // Cuts each text at its first NUL before it is moved in, so a stored element never holds one.
    for (std::string& text : value.texts) text.resize(untilNul(text).size());
    switch (variable->kind) {
        case ValueKind::Integer:
            copyInto(variable->integers, restore.firstElement, value.integers);
            break;
        case ValueKind::Double:
            copyInto(variable->doubles, restore.firstElement, value.doubles);
            break;
        case ValueKind::Text:
            copyInto(variable->texts, restore.firstElement, value.texts);
            break;
        case ValueKind::Undefined:
            break;
    }
}

}  // namespace qalen::save
