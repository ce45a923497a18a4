/*
 * Turns the compiled definitions file into engine definitions and applies them to the variable
 * slots. parse reads the whole image with readVariableFile, converts each read definition with
 * takeDefinition and checks its number against the slot count; the first failure is reported with
 * the stop flag and ends the parse with nothing returned. apply and reset walk the stored
 * definitions in file order, selecting by scope and owner or by class mask, and pass each selected
 * one to applyOne, which defines the variable through Variables and then stamps its class. A text
 * initial value is kept as a compiled expression and evaluated anew each time it is applied.
 */
#include "script/variable_definitions.hpp"

#include <algorithm>

#include "base/error_codes.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {

namespace {

// The engine's form of a definition read from the file; false when it cannot be one (too many dimensions, an
// unknown value kind).
bool takeDefinition(const VariableDef& read, VariableDefinition& d) {
    d.scope = read.scope;
    d.varClass = read.varClass;
    d.ownerScript = read.owner;
    d.number = read.number;
    // Checked before the copy: d.dims has room for kMaxDimensions entries only, so nine or more
    // read dimensions would be copied past its end.
    if (read.dims.size() > kMaxDimensions) return false;
    d.dimCount = static_cast<std::uint8_t>(read.dims.size());
    std::copy(read.dims.begin(), read.dims.end(), d.dims.begin());
    switch (read.kind) {
        case 1:
            d.kind = ValueKind::Integer;
            d.integerValue = read.intInit;
            return true;
        case 2:
            d.kind = ValueKind::Double;
            d.doubleValue = read.doubleInit;
            return true;
        case 3:
            d.kind = ValueKind::Text;
            // Only decoded here; applyOne evaluates it each time the definition is applied.
            d.textValue = CompiledExpression::decode(ByteSpan(read.textInit.data(), read.textInit.size()));
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<VariableDefinitions> VariableDefinitions::parse(ByteSpan image, std::uint32_t slotCount,
                                                              ErrorReporter& errors) {
    auto unreadable = [&] {
        errors.report(error_code::kFileUnreadable, {std::string(kFileName)}, true);
        return std::nullopt;
    };
    const FileReading<VariableFile> reading = readVariableFile(image);
    // Without a complete header no definition can be trusted, so nothing is read and the file is
    // reported as unreadable.
    if (!reading.headerComplete) return unreadable();
    // Definitions are taken in file order, so a number without a slot is reported before a later definition
    // that cannot be read.
    VariableDefinitions result;
    for (const VariableDef& read : reading.file.defs) {
        VariableDefinition d;
        if (!takeDefinition(read, d)) return unreadable();
        // Slots run from 0 to slotCount - 1: with 1200 slots, number 1199 is accepted and 1200 is
        // reported.
        if (d.number >= slotCount) {
            errors.report(error_code::kDefinitionNumber, {std::int64_t{d.number}}, true);
            return std::nullopt;
        }
        result.definitions_.push_back(std::move(d));
    }
    // Reached only when every fully read definition was valid; a file cut off after them is still
    // refused as a whole.
    if (!reading.complete) return unreadable();
    return result;
}

bool VariableDefinitions::applyOne(const VariableDefinition& d, Variables& vars, Evaluator& eval,
                                   std::string& text) {
    bool ok = false;
    switch (d.kind) {
        case ValueKind::Integer:
            ok = vars.defineInteger(d.number, d.dimCount, d.dims, d.integerValue);
            break;
        case ValueKind::Double:
            ok = vars.defineDouble(d.number, d.dimCount, d.dims, d.doubleValue);
            break;
        case ValueKind::Text:
            // One buffer serves every text definition of a call, so the previous definition's text
            // is cleared first.
            text.clear();
            eval.evalText(text, d.textValue);
            // A failed evaluation leaves the variable undefined and unchanged; defineText is not
            // called.
            ok = eval.status() != EvalStatus::Failed && vars.defineText(d.number, d.dimCount, d.dims, text);
            break;
        case ValueKind::Undefined:
            break;
    }
    // find cannot be null here, because the define calls above succeed only for an existing slot.
    if (ok) vars.find(d.number)->varClass = d.varClass;
    return ok;
}

bool VariableDefinitions::apply(Variables& vars, Evaluator& eval, int script) const {
    bool ok = true;
    std::string text;
    for (const VariableDefinition& d : definitions_) {
        bool selected =
            script < 0 ? (d.scope == 1 || d.scope == 3) : (d.scope == 2 && d.ownerScript == script);
        if (selected && !applyOne(d, vars, eval, text)) ok = false;
    }
    return ok;
}

bool VariableDefinitions::reset(Variables& vars, Evaluator& eval, std::uint8_t integerClasses,
                                std::uint8_t doubleClasses, std::uint8_t textClasses) const {
    bool ok = true;
    std::string text;
    for (const VariableDefinition& d : definitions_) {
        // Classes outside 1..8 have no bit in an 8-bit mask, so they are never reset.
        if (d.scope != 1 || d.varClass < 1 || d.varClass > 8) continue;
        std::uint8_t mask = d.kind == ValueKind::Integer  ? integerClasses
                            : d.kind == ValueKind::Double ? doubleClasses
                                                          : textClasses;
        // Class c tests bit c - 1: class 3 is selected when its kind's mask has 0x04 set. The text
        // mask covers every kind that is neither integer nor double.
        if (((mask >> (d.varClass - 1)) & 1) && !applyOne(d, vars, eval, text)) ok = false;
    }
    return ok;
}

}  // namespace qalen
