/*
 * Holds the slot table and routes every define, store, read, clear and resize either to a user
 * variable's own storage or, below kFirstUserVariable, to the SystemVariables readers and writers.
 * The indirect system variables take their element as a reference, resolve it through
 * indirectTarget and call the same store, read or clear function again for the target slot, which
 * is one of the game's own variables, so the recursion ends after one step. Failures are reported
 * with the stop flag and give false; reads give 0 or an empty text instead.
 */
#include "script/variables.hpp"

#include <algorithm>
#include <type_traits>

#include "base/error_codes.hpp"
#include "base/numeric.hpp"

namespace qalen {

void Variables::createSlots(std::uint32_t highestNumber) {
    // Widened to 64 bits so highestNumber 0xFFFFFFFF cannot wrap to 0. Example: 1500 gives 1501
    // slots, 10 gives kFirstUserVariable slots, anything above 65535 gives kMaxSlots.
    std::uint64_t count = std::max<std::uint64_t>(std::uint64_t{highestNumber} + 1, kFirstUserVariable);
    // Cleared before the resize so every slot starts undefined; a resize alone would keep the
    // records already present.
    records_.clear();
    records_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxSlots)));
}

bool Variables::reportWrongKind() {
    errors_.report(error_code::kWrongKind, {}, true);
    return false;
}

template <class Fill, class Value>
bool Variables::define(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims, const Fill& fill,
                       const Value& value) {
    VariableRecord* record = find(number);
    if (!record) {
        errors_.report(error_code::kVariableNotCreated, {}, true);
        return false;
    }
    // The shape is checked before fill touches the record, so a refused define leaves the variable
    // as it was.
    ShapeCount shape = countElements(dimCount, dims);
    if (shape.status == ShapeCount::Status::TooMany) {
        errors_.report(error_code::kTooManyElements, {std::int64_t{kMaxElements}}, true);
        return false;
    }
    if (shape.status == ShapeCount::Status::Empty) {
        errors_.report(error_code::kNoElements, {}, true);
        return false;
    }
    fill(*record, dimCount, dims, shape.elementCount, value);
    return true;
}

bool Variables::defineInteger(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims,
                              std::int64_t value) {
    return define(number, dimCount, dims, fillInteger, value);
}
bool Variables::defineDouble(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims,
                             double value) {
    return define(number, dimCount, dims, fillDouble, value);
}
bool Variables::defineText(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims,
                           std::string_view value) {
    return define(number, dimCount, dims, fillText, value);
}

bool Variables::setAllInteger(std::uint32_t number, std::int64_t value) {
    const VariableRecord* r = find(number);
    // An undefined record has no dimensions and becomes a scalar; a missing slot passes an empty
    // shape and the define reports it.
    return defineInteger(number, r ? r->dimCount : 0, r ? r->dims : Dimensions{}, value);
}
bool Variables::setAllDouble(std::uint32_t number, double value) {
    const VariableRecord* r = find(number);
    return defineDouble(number, r ? r->dimCount : 0, r ? r->dims : Dimensions{}, value);
}
bool Variables::setAllText(std::uint32_t number, std::string_view value) {
    const VariableRecord* r = find(number);
    return defineText(number, r ? r->dimCount : 0, r ? r->dims : Dimensions{}, value);
}

VariableRecord* Variables::indirectTarget(std::uint32_t number, std::int64_t reference,
                                          DecodedReference& decoded, bool forWriting) {
    // Example for 70: reference 1234 decodes to number 0, element 1234, and is then read as
    // variable 1234, element 0.
    decoded = decodeReference(reference);
    // 70 also takes a plain variable number: a reference to a game variable never has its high half 0.
    if (number == kIndirectKind && decoded.number == 0)
        decoded = {static_cast<std::uint64_t>(decoded.element), 0};
    // A value that was never a reference can decode to a number far beyond every slot.
    if (decoded.number >= records_.size()) {
        errors_.report(error_code::kVariableNotCreated, {}, true);
        return nullptr;
    }
    VariableRecord& target = records_[static_cast<std::size_t>(decoded.number)];
    // Reading the kind through 70 needs no kind match and reaches system slots too.
    if (number == kIndirectKind && !forWriting) return &target;
    ValueKind kind = target.kind;
    bool fits = false;
    // Targets below kFirstUserVariable leave fits false and are refused for all four indirect
    // variables.
    if (decoded.number >= kFirstUserVariable) {
        if (forWriting) {
            fits = (number == kIndirectInteger && kind == ValueKind::Integer) ||
                   (number == kIndirectDouble && kind == ValueKind::Double) ||
                   (number == kIndirectText && kind == ValueKind::Text);
        } else {
            bool isText = kind == ValueKind::Text;
            // An undefined target may be read through any of them; 50 and 51 accept both number
            // kinds.
            fits = kind == ValueKind::Undefined || (number == kIndirectText ? isText : !isText);
        }
    }
    if (!fits) {
        errors_.report(error_code::kIndirectWrongKind, {}, true);
        return nullptr;
    }
    return &target;
}

// Stores into a system variable: through the indirect reference, or the number's writer of the slot's kind.
// Returns false when the value should go into the slot's own storage instead.
template <class Value, class Store>
bool Variables::storeSystem(std::uint32_t number, std::int64_t element, const Value& value,
                            const Store& store, bool& ok) {
    if (isIndirectSystemVariable(number)) {
        DecodedReference ref;
        if (number == kIndirectKind) {
            errors_.report(error_code::kReadOnlySystemVariable, {}, true);
            ok = false;
        } else {
            // store is the caller's own function for the resolved slot; since that slot is a user
            // variable it ends in plain storage.
            ok = indirectTarget(number, element, ref, true) &&
                 store(static_cast<std::uint32_t>(ref.number), ref.element);
        }
        // True means the store was handled here; its result is left in ok.
        return true;
    }
    // Safe to index: both callers have already checked that the slot exists.
    const VariableRecord& record = records_[number];
    if (record.kind == ValueKind::Integer) {
        // Only numbers with a writer are intercepted; without one the code falls through to false
        // and the value lands in the slot's storage.
        if (auto* w = system_.integerWriter(number, AssignOperator::Set)) {
            if constexpr (std::is_same_v<Value, std::string_view>) {
                ok = reportWrongKind();
            } else if constexpr (std::is_same_v<Value, double>) {
                (*w)(element, numeric::truncateToInt64(value));
                ok = true;
            } else {
                (*w)(element, value);
                ok = true;
            }
            return true;
        }
    } else if (record.kind == ValueKind::Double) {
        if (auto* w = system_.doubleWriter(number, AssignOperator::Set)) {
            if constexpr (std::is_same_v<Value, std::string_view>) {
                ok = reportWrongKind();
            } else {
                (*w)(element, static_cast<double>(value));
                ok = true;
            }
            return true;
        }
    } else if (record.kind == ValueKind::Text) {
        if (auto* w = system_.textWriter(number, AssignOperator::Set)) {
            if constexpr (std::is_same_v<Value, std::string_view>) {
                (*w)(element, untilNul(value));
                ok = true;
            } else {
                ok = reportWrongKind();
            }
            return true;
        }
    }
    return false;
}

template <class Number>
bool Variables::storeNumber(std::uint32_t number, std::int64_t element, Number value) {
    VariableRecord* record = find(number);
    // A number without a slot takes nothing and is not an error.
    if (!record) return true;
    bool ok = true;
    auto again = [&](std::uint32_t n, std::int64_t e) { return storeNumber(n, e, value); };
    // For system numbers storeSystem either handles the store and returns true, or hands it back
    // to the kind switch below.
    if (number < kFirstUserVariable && storeSystem(number, element, value, again, ok)) return ok;
    switch (record->kind) {
        case ValueKind::Integer:
            if (record->validElement(element)) {
                std::int64_t& target = record->integers[static_cast<std::size_t>(element)];
                if constexpr (std::is_same_v<Number, double>)
                    target = numeric::truncateToInt64(value);
                else
                    target = value;
            }
            return true;
        case ValueKind::Double:
            if (record->validElement(element))
                record->doubles[static_cast<std::size_t>(element)] = static_cast<double>(value);
            return true;
        case ValueKind::Text:
            // Numbers are never converted to text.
            return reportWrongKind();
        case ValueKind::Undefined:
            // An undefined variable silently takes nothing.
            return true;
    }
    return true;
}

bool Variables::storeInteger(std::uint32_t number, std::int64_t element, std::int64_t value) {
    return storeNumber(number, element, value);
}

bool Variables::storeDouble(std::uint32_t number, std::int64_t element, double value) {
    return storeNumber(number, element, value);
}

bool Variables::storeText(std::uint32_t number, std::int64_t element, std::string_view value) {
    VariableRecord* record = find(number);
    if (!record) return true;
    bool ok = true;
    auto again = [&](std::uint32_t n, std::int64_t e) { return storeText(n, e, value); };
    if (number < kFirstUserVariable && storeSystem(number, element, value, again, ok)) return ok;
    // Texts are never converted into numbers, for any kind other than text.
    if (record->kind != ValueKind::Text) return reportWrongKind();
    if (record->validElement(element))
        record->texts[static_cast<std::size_t>(element)].assign(untilNul(value));
    return true;
}

bool Variables::clearElement(std::uint32_t number, std::int64_t element) {
    const VariableRecord* record = find(number);
    if (!record) return true;
    // Handled before the kind switch because the indirect slot's own kind says nothing about the
    // target's kind.
    if (number < kFirstUserVariable && isIndirectSystemVariable(number)) {
        if (number == kIndirectKind) {
            errors_.report(error_code::kReadOnlySystemVariable, {}, true);
            return false;
        }
        DecodedReference ref;
        if (!indirectTarget(number, element, ref, true)) return false;
        return clearElement(static_cast<std::uint32_t>(ref.number), ref.element);
    }
    switch (record->kind) {
        case ValueKind::Text:
            // Going through the store functions lets a system variable's writer receive the
            // cleared value. Undefined variables take the integer path, which stores nothing.
            return storeText(number, element, {});
        case ValueKind::Double:
            return storeDouble(number, element, 0.0);
        default:
            return storeInteger(number, element, 0);
    }
}

std::int64_t Variables::readInteger(std::uint32_t number, std::int64_t element) {
    VariableRecord* record = find(number);
    if (!record) return 0;
    if (number < kFirstUserVariable) {
        if (isIndirectSystemVariable(number)) {
            DecodedReference ref;
            VariableRecord* target = indirectTarget(number, element, ref);
            if (!target) return 0;
            // Example: a double target reads as 2, the value of ValueKind::Double.
            if (number == kIndirectKind) return static_cast<std::int64_t>(target->kind);
            return readInteger(static_cast<std::uint32_t>(ref.number), ref.element);
        }
        // Computed each time by the system table; the slot's own storage is not consulted.
        return system_.readInteger(number, element);
    }
    if (!record->validElement(element)) return 0;
    auto e = static_cast<std::size_t>(element);
    switch (record->kind) {
        case ValueKind::Integer:
            return record->integers[e];
        case ValueKind::Double:
            return numeric::truncateToInt64(record->doubles[e]);
        default:
            return 0;
    }
}

double Variables::readDouble(std::uint32_t number, std::int64_t element) {
    VariableRecord* record = find(number);
    if (!record) return 0.0;
    if (number < kFirstUserVariable) {
        if (isIndirectSystemVariable(number)) {
            DecodedReference ref;
            VariableRecord* target = indirectTarget(number, element, ref);
            if (!target) return 0.0;
            if (number == kIndirectKind) return static_cast<double>(target->kind);
            return readDouble(static_cast<std::uint32_t>(ref.number), ref.element);
        }
        return system_.readDouble(number, element);
    }
    if (!record->validElement(element)) return 0.0;
    auto e = static_cast<std::size_t>(element);
    switch (record->kind) {
        case ValueKind::Integer:
            return static_cast<double>(record->integers[e]);
        case ValueKind::Double:
            return record->doubles[e];
        default:
            return 0.0;
    }
}

std::string_view Variables::readText(std::uint32_t number, std::int64_t element) {
    VariableRecord* record = find(number);
    if (!record) return {};
    if (number < kFirstUserVariable) {
        if (isIndirectSystemVariable(number)) {
            DecodedReference ref;
            // 50, 51 and 70 give no text.
            if (number != kIndirectText) return {};
            if (!indirectTarget(number, element, ref)) return {};
            return readText(static_cast<std::uint32_t>(ref.number), ref.element);
        }
        // scratch_ is overwritten by the next system text read, which is why the returned view
        // lasts only until the next call.
        system_.readText(number, element, scratch_);
        std::string_view text = untilNul(scratch_);
        // Mirrors the computed text into the slot so its stored element holds the last value read.
        if (record->kind == ValueKind::Text && record->validElement(element))
            record->texts[static_cast<std::size_t>(element)].assign(text);
        return text;
    }
    if (record->kind != ValueKind::Text || !record->validElement(element)) return {};
    // A view into the stored element, valid until that element or the record changes.
    return record->texts[static_cast<std::size_t>(element)];
}

bool Variables::resizeOneDimensional(std::uint32_t number, std::int64_t newCount) {
    VariableRecord* record = find(number);
    // No report: the caller only learns that the variable cannot be resized.
    if (!record || record->dimCount != 1 || record->kind == ValueKind::Undefined) return false;
    // Too large is tested before too small, so each bad count gets exactly one report.
    if (newCount > kMaxElements) {
        errors_.report(error_code::kTooManyElements, {std::int64_t{kMaxElements}}, true);
        return false;
    }
    if (newCount < 1) {
        errors_.report(error_code::kNoElements, {}, true);
        return false;
    }
    resizeElements(*record, newCount);
    return true;
}

}  // namespace qalen
