// The expression evaluator: a stack machine that runs compiled expressions against the variables.
//
// Modes: integer or floating arithmetic, with the result taken as a number or as a text. Inside an array
// subscript the arithmetic is always integer. An argument's evaluator selector picks the mode: 1 and 3
// integer arithmetic, 2 and 4 floating; as text, selectors 1..3 use integer arithmetic and 4 floating.
//
// The value stack and the text buffers belong to the evaluator and outlive each evaluation: an evaluation
// that stops early (after an error) returns whatever the result slot holds, as does an empty expression.
// After each evaluation `report()` names the last variable the expression touched (the report is left as it
// was when the expression touched none, so commands read their own copies of it) and `status()` says whether
// it ran to the end. Errors are reported with the stop flag.
//
// Not re-entrant: system-variable readers, which run inside an evaluation, never evaluate.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error_report.hpp"
#include "script/expression.hpp"
#include "script/numeric_program.hpp"
#include "script/variables.hpp"

namespace qalen {

enum class EvalStatus : std::uint8_t {
    Ok,       // ran to the end
    Aborted,  // stopped without an error: a variable in load mode, a bad hexadecimal text
    Failed,   // stopped after reporting an error
};

class Evaluator {
  public:
    static constexpr std::size_t kStackSlots = 1024;
    static constexpr std::size_t kTextBuffers =
        1024;  // buffer 0 never holds a value: 1023 texts per evaluation

    Evaluator(Variables& variables, ErrorReporter& errors);
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;
    ~Evaluator();

    // Integer arithmetic, the result slot's integer.
    std::int64_t evalInteger(const CompiledExpression& expr);
    // Floating arithmetic, the result truncated toward zero (NaN and out of range give INT64_MIN).
    std::int64_t evalFloatAsInteger(const CompiledExpression& expr);
    // Integer arithmetic, the result converted to a double.
    double evalIntegerAsDouble(const CompiledExpression& expr);
    // Floating arithmetic, the result as it is.
    double evalDouble(const CompiledExpression& expr);
    // Integer (evalText) or floating (evalTextFloat) arithmetic; a text result replaces `buffer`'s contents
    // and its length is returned. A numeric result returns 0 and leaves `buffer` untouched.
    std::size_t evalText(std::string& buffer, const CompiledExpression& expr);
    std::size_t evalTextFloat(std::string& buffer, const CompiledExpression& expr);

    // The same chosen by an argument's evaluator selector (1..4). Another selector reports 900030 and gives
    // 0.
    static bool validSelector(std::uint8_t selector) { return selector >= 1 && selector <= 4; }
    std::int64_t evalNumeric(std::uint8_t selector, const CompiledExpression& expr);
    double evalNumericAsDouble(std::uint8_t selector, const CompiledExpression& expr);
    std::size_t evalTextBySelector(std::uint8_t selector, std::string& buffer,
                                   const CompiledExpression& expr);

    // Runs a numeric program as the general evaluation of its expression in the program's arithmetic would
    // run: the same result (also left in the result slot) and the same report. False, without a report of
    // its own, where the program leaves the expression to the general evaluation
    // (script/numeric_program.hpp).
    bool runNumeric(const NumericProgram& program, NumericCell& result);
    // The value program of an assignment whose target is element 0 of a plain user variable: the report first
    // names the target, as evaluating the target expression would.
    bool runNumericAfterTarget(std::uint32_t target, const NumericProgram& value, NumericCell& result) {
        report_ = VariableRef{target, 0, 0, false};
        return runNumeric(value, result);
    }

    // Declaration mode (integer arithmetic): the variable named by a plain reference at the top level is not
    // pushed; the values after it become the dimensions. More than 8 values report 900030.
    struct Declaration {
        bool ok = false;  // false after a reported error
        std::uint32_t number = 0;
        std::uint8_t dimCount = 0;
        Dimensions dims{};
    };
    Declaration evalDeclaration(const CompiledExpression& expr);

    // Load mode: any variable operation stops the evaluation without an error and marks it not constant. The
    // loader uses it to find constant label expressions.
    void setLoadMode(bool on) { loadMode_ = on; }
    bool loadMode() const { return loadMode_; }
    bool lastWasConstant() const { return !notConstant_; }

    const VariableRef& report() const { return report_; }
    EvalStatus status() const { return status_; }

  private:
    struct Slot {
        std::int64_t i = 0;
        double d = 0.0;
        std::uint16_t text = 0;  // 0: the slot holds a number; else its text buffer
    };
    struct SubscriptLevel {
        std::uint32_t base;  // stack position of the placeholder
        std::uint16_t variable;
        std::uint8_t prefix;
    };

    void run(const CompiledExpression& expr, bool floating, bool declaration);
    bool fail(int code);
    bool malformed(const ExprInstruction& ins);
    bool push(std::int64_t integer, double real, bool floating);
    bool pushInteger(std::int64_t v, bool floating) { return push(v, static_cast<double>(v), floating); }
    bool pushDouble(double v, bool floating);
    bool pushText(std::string_view text);
    bool newTextBuffer(std::string_view text, std::uint16_t& index);
    bool checkVariable(std::uint32_t number);
    bool pushElement(std::uint32_t number, std::int64_t element, std::uint8_t prefix, bool floating);
    bool pushIndirect(std::uint32_t number, std::int64_t reference, std::uint8_t prefix, bool floating);
    bool endSubscript(const ExprInstruction& ins);
    bool elementIndex(const VariableRecord& record, const Slot* indexes, std::uint32_t count,
                      std::int64_t& element);
    bool textToNumber(Slot& slot, bool floating);
    bool numberToText(Slot& slot, bool floating);

    Variables& vars_;
    ErrorReporter& errors_;
    std::unique_ptr<Slot[]> stack_;
    std::unique_ptr<NumericCell[]> numericStack_;
    std::vector<std::string> texts_;
    std::vector<SubscriptLevel> levels_;
    VariableRef report_;
    std::uint32_t top_ = 0;
    std::uint32_t nesting_ = 0;
    std::uint32_t nextText_ = 1;
    bool floating_ = false;
    bool declaration_ = false;
    bool loadMode_ = false;
    bool notConstant_ = false;
    EvalStatus status_ = EvalStatus::Ok;
};

}  // namespace qalen
