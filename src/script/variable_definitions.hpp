// The game's variable definitions (the compiled file qvbin\qvv.qbn) and applying them.
//
// Layout: tag (4), version (4), u16 count D, then D definitions without padding: u8 scope (1 global, 2 owned
// by one script, 3 global system-side), u8 class, u16 owning script, u16 variable number, u8 value kind (1
// integer, 2 double, 3 text), u8 dimension count K (0..8), K x u32 dimension sizes, then the initial value:
// i64, f64, or u16 length L and L bytes of a compiled text expression.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_report.hpp"
#include "script/evaluator.hpp"
#include "script/expression.hpp"
#include "script/variables.hpp"

namespace qalen {

struct VariableDefinition {
    std::uint8_t scope = 0;
    std::uint8_t varClass = 0;
    std::uint16_t ownerScript = 0;
    std::uint16_t number = 0;
    ValueKind kind = ValueKind::Undefined;
    std::uint8_t dimCount = 0;
    Dimensions dims{};
    std::int64_t integerValue = 0;
    double doubleValue = 0.0;
    CompiledExpression textValue;  // evaluated as text each time the definition is applied
};

class VariableDefinitions {
  public:
    static constexpr const char* kFileName = "qvbin\\qvv.qbn";

    // Reads the definitions. A variable number without a slot reports 900070; a file that ends inside a
    // definition, or a definition with more than 8 dimensions or an unknown value kind, reports 104010 with
    // the file name. Both carry the stop flag; nothing is returned then.
    static std::optional<VariableDefinitions> parse(ByteSpan image, std::uint32_t slotCount,
                                                    ErrorReporter& errors);

    const std::vector<VariableDefinition>& all() const { return definitions_; }

    // Applies, in file order, the definitions of scopes 1 and 3 (script -1) or those of scope 2 owned by
    // `script`: class, kind, dimensions and the initial value in every element. False when any definition
    // failed (each failure is reported; the others are still applied).
    bool apply(Variables& vars, Evaluator& eval, int script) const;

    // Re-applies every scope-1 definition whose class bit (bit class - 1) is set in the mask of its kind.
    bool reset(Variables& vars, Evaluator& eval, std::uint8_t integerClasses, std::uint8_t doubleClasses,
               std::uint8_t textClasses) const;

  private:
    static bool applyOne(const VariableDefinition& d, Variables& vars, Evaluator& eval, std::string& text);

    std::vector<VariableDefinition> definitions_;
};

}  // namespace qalen
