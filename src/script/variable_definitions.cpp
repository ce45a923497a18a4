#include "script/variable_definitions.hpp"

#include "base/error_codes.hpp"

namespace qalen {

namespace {

bool readDefinition(ByteReader& r, VariableDefinition& d) {
    std::uint8_t kind = 0;
    if (!(r.u8(d.scope) && r.u8(d.varClass) && r.u16(d.ownerScript) && r.u16(d.number) && r.u8(kind) &&
          r.u8(d.dimCount)))
        return false;
    if (d.dimCount > kMaxDimensions) return false;
    for (std::size_t k = 0; k < d.dimCount; ++k)
        if (!r.u32(d.dims[k])) return false;
    switch (kind) {
        case 1:
            d.kind = ValueKind::Integer;
            return r.i64(d.integerValue);
        case 2:
            d.kind = ValueKind::Double;
            return r.f64(d.doubleValue);
        case 3: {
            d.kind = ValueKind::Text;
            std::uint16_t length = 0;
            std::optional<ByteSpan> bytes;
            if (!r.u16(length) || !(bytes = r.bytes(length))) return false;
            d.textValue = CompiledExpression::decode(*bytes);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::optional<VariableDefinitions> VariableDefinitions::parse(ByteSpan image, std::uint32_t slotCount,
                                                              ErrorReporter& errors) {
    VariableDefinitions result;
    ByteReader r(image);
    std::uint16_t count = 0;
    bool ok = r.skip(8) && r.u16(count);
    for (std::uint16_t i = 0; ok && i < count; ++i) {
        VariableDefinition d;
        ok = readDefinition(r, d);
        if (ok && d.number >= slotCount) {
            errors.report(error_code::kDefinitionNumber, {std::int64_t{d.number}}, true);
            return std::nullopt;
        }
        if (ok) result.definitions_.push_back(std::move(d));
    }
    if (!ok) {
        errors.report(error_code::kFileUnreadable, {std::string(kFileName)}, true);
        return std::nullopt;
    }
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
            text.clear();
            eval.evalText(text, d.textValue);
            ok = eval.status() != EvalStatus::Failed && vars.defineText(d.number, d.dimCount, d.dims, text);
            break;
        case ValueKind::Undefined:
            break;
    }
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
        if (d.scope != 1 || d.varClass < 1 || d.varClass > 8) continue;
        std::uint8_t mask = d.kind == ValueKind::Integer  ? integerClasses
                            : d.kind == ValueKind::Double ? doubleClasses
                                                          : textClasses;
        if (((mask >> (d.varClass - 1)) & 1) && !applyOne(d, vars, eval, text)) ok = false;
    }
    return ok;
}

}  // namespace qalen
