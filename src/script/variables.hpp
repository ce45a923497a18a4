// The variable slots of a game: numbers 0..999 are system variables (their values come from the
// SystemVariables table), numbers from 1000 the game's own variables.
//
// Every slot holds a record from the start (created zeroed, kind undefined); the game's definitions give them
// their kind, shape and initial value. Errors are reported here, with the stop flag, and make the call return
// false; the variable is then left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.hpp"
#include "script/system_variables.hpp"
#include "script/variable_record.hpp"

namespace qalen {

// One element (or a whole variable) as the evaluator reports it and as commands name their result targets.
// For the indirect system variables (50, 51, 52, 70) `element` holds the reference they were subscripted
// with.
struct VariableRef {
    std::uint32_t number = 0;
    std::int64_t element = 0;
    std::uint8_t prefix = 0;  // 0 the value was asked for, 1 the prefix "`", 2 the prefix "#"
    bool whole = false;       // the expression named the whole variable
};

// The system variables that read and write another variable through a reference value.
inline constexpr std::uint32_t kIndirectInteger = 50;
inline constexpr std::uint32_t kIndirectDouble = 51;
inline constexpr std::uint32_t kIndirectText = 52;
inline constexpr std::uint32_t kIndirectKind = 70;
inline bool isIndirectSystemVariable(std::uint32_t number) {
    return number == kIndirectInteger || number == kIndirectDouble || number == kIndirectText ||
           number == kIndirectKind;
}

// A reference value, as an expression pushes it for a variable named with a reference prefix: the variable
// number in the high 32 bits plus the element index.
inline std::int64_t makeReference(std::uint32_t number, std::int64_t element) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(number) << 32) +
                                     static_cast<std::uint64_t>(element));
}
struct DecodedReference {
    std::uint64_t number;  // may exceed every slot when the value is not a real reference
    std::int64_t element;
};
inline DecodedReference decodeReference(std::int64_t reference) {
    auto bits = static_cast<std::uint64_t>(reference);
    return {bits >> 32, static_cast<std::int64_t>(bits & 0xFFFFFFFFu)};
}

class Variables {
  public:
    // Slot numbers are 16-bit in compiled expressions.
    static constexpr std::uint32_t kMaxSlots = 65536;

    explicit Variables(ErrorReporter& errors) : errors_(errors) {}
    Variables(const Variables&) = delete;
    Variables& operator=(const Variables&) = delete;

    // Creates the slots 0..highestNumber (at least the 1000 system variables, at most kMaxSlots), all
    // undefined.
    void createSlots(std::uint32_t highestNumber);
    std::uint32_t slotCount() const { return static_cast<std::uint32_t>(records_.size()); }
    VariableRecord* find(std::uint32_t number) {
        return number < records_.size() ? &records_[number] : nullptr;
    }
    const VariableRecord* find(std::uint32_t number) const {
        return number < records_.size() ? &records_[number] : nullptr;
    }

    SystemVariables& system() { return system_; }
    const SystemVariables& system() const { return system_; }
    ErrorReporter& errors() { return errors_; }

    // Gives the variable a kind and shape and sets every element to the value. Reports 101100 (more than
    // 4,000,000 elements) or 101110 (none) and returns false.
    bool defineInteger(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims,
                       std::int64_t value);
    bool defineDouble(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims, double value);
    bool defineText(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims,
                    std::string_view value);
    // The same with the variable's present dimensions (the kind may change).
    bool setAllInteger(std::uint32_t number, std::int64_t value);
    bool setAllDouble(std::uint32_t number, double value);
    bool setAllText(std::uint32_t number, std::string_view value);

    // Stores one element. A number goes into an integer or double element (a double into an integer element
    // is truncated toward zero); a number into a text element, or a text into a number element, reports
    // 101140 and returns false. An invalid element takes nothing. For system variables the value goes through
    // the number's writer when it has one (else into the slot's own storage), and the indirect ones store
    // into the referenced user variable, which must be of their kind (else 108230).
    bool storeInteger(std::uint32_t number, std::int64_t element, std::int64_t value);
    bool storeDouble(std::uint32_t number, std::int64_t element, double value);
    bool storeText(std::uint32_t number, std::int64_t element, std::string_view value);
    // Sets the element to 0, 0.0 or an empty text, whatever its kind.
    bool clearElement(std::uint32_t number, std::int64_t element);

    // Reads one element: user variables from their storage (0 or an empty text for invalid elements and other
    // kinds; a double read as integer is truncated), system variables computed by their readers. A text
    // system variable's computed text is also stored into its own element. The view stays valid until the
    // next call.
    std::int64_t readInteger(std::uint32_t number, std::int64_t element);
    double readDouble(std::uint32_t number, std::int64_t element);
    std::string_view readText(std::uint32_t number, std::int64_t element);

    // Resizes a one-dimensional variable, keeping the first elements; added ones are 0 or empty. Reports
    // 101100 above 4,000,000 and 101110 below 1. False (without a report) for a variable that is not a
    // defined one-dimensional array.
    bool resizeOneDimensional(std::uint32_t number, std::int64_t newCount);

    // The variable an indirect system variable refers to through `reference`; null after a report. Only the
    // game's own variables are reached, of the indirect variable's kind (else 108230): for reading, 50 and 51
    // take an integer or double variable and 52 a text variable; for writing, 50 takes an integer, 51 a
    // double and 52 a text variable. 70 reads the kind of any variable (its reference may also be a plain
    // variable number) and cannot be written. A number without a slot reports 108010.
    VariableRecord* indirectTarget(std::uint32_t number, std::int64_t reference, DecodedReference& decoded,
                                   bool forWriting = false);

  private:
    template <class Fill, class Value>
    bool define(std::uint32_t number, std::uint8_t dimCount, const Dimensions& dims, const Fill& fill,
                const Value& value);
    // Stores an integer or a double into an element of any number kind.
    template <class Number>
    bool storeNumber(std::uint32_t number, std::int64_t element, Number value);
    template <class Value, class Store>
    bool storeSystem(std::uint32_t number, std::int64_t element, const Value& value, const Store& store,
                     bool& ok);
    bool reportWrongKind();

    ErrorReporter& errors_;
    std::vector<VariableRecord> records_;
    SystemVariables system_;
    std::string scratch_;  // the last computed text of a system variable
};

}  // namespace qalen
