/*
 * Runs the variable utility request through one short-lived VariableUtility object that
 * runVariableUtility builds and discards. The constructor fixes the source and destination
 * references once. run then either does the number/text conversion or walks the step chain. Every
 * failing step has already reported its failure (through fail, a plain message box, or the
 * variable store) and returns false, which run turns into -1. The text steps share textStep. The
 * array steps share oneDimensionalSource, and insert and delete also share elementStep.
 */
#include "script/commands/variable_utility.hpp"

#include <span>
#include <string>

#include "base/cp932.hpp"
#include "base/cp932_letters.hpp"
#include "base/error_codes.hpp"
#include "base/numeric.hpp"
#include "script/commands/array_utility.hpp"
#include "script/commands/text_utility.hpp"
#include "script/operator_apply.hpp"
#include "script/result_store.hpp"

namespace qalen::commands {

namespace {

// A whole-text conversion as a text step.
auto converted(std::string (*convert)(std::string_view)) {
    // The function pointer is captured by value, and every converted text comes with an error
    // field of 0.
    return [convert](std::string_view text) { return TextStepResult{convert(text), 0}; };
}

class VariableUtility {
  public:
    // Only a reference to the request and context is held, so both must outlive the object;
    // runVariableUtility keeps them alive for the whole run. A missing destination is replaced by
    // a copy of the source reference here, so every step below sees a concrete destination.
    VariableUtility(const VariableUtilityRequest& request, VariableUtilityContext& context)
        : request_(request),
          context_(context),
          vars_(context.vars),
          source_(request.source),
          destination_(request.destination.value_or(request.source)) {}

    int run() {
        const VariableUtilityRequest& r = request_;
        // The conversion returns at once, so any other step flags set alongside it are ignored.
        if (r.convertNumberText) return convertNumberText();

        // Substring and deletion read the same start and length fields, so when both are present
        // they use identical values.
        if (r.substring &&
            !textStep([&](std::string_view text) { return takeSubstring(text, r.start, r.length); }))
            return -1;
        if (r.deleteText &&
            !textStep([&](std::string_view text) { return deleteCharacters(text, r.start, r.length); }))
            return -1;
        // Each text step reads source_ and writes destination_. With a destination distinct from
        // the source, every step overwrites the destination, and only the last present one's
        // result remains.
        if (r.fullWidth && !textStep(converted(cp932::toFullWidth))) return -1;
        if (r.halfWidth && !textStep(converted(cp932::toHalfWidth))) return -1;
        if (r.upperAscii && !textStep(converted(cp932::toUpperAscii))) return -1;
        if (r.upperLetters && !textStep(converted(cp932::toUpperLetters))) return -1;
        if (r.lowerAscii && !textStep(converted(cp932::toLowerAscii))) return -1;
        if (r.lowerLetters && !textStep(converted(cp932::toLowerLetters))) return -1;

        // Resize runs before insert and delete, so those work on the already resized array.
        if (r.resize && !resize(*r.resize)) return -1;
        // The index is copied into the generic lambda, which is called with a span over whichever
        // kind of storage the array has.
        if (r.insertAt && !elementStep(kInsertNotOneDimensional, [index = *r.insertAt](auto elements) {
                insertElement(elements, index);
            }))
            return -1;
        if (r.deleteAt && !elementStep(kDeleteNotOneDimensional, [index = *r.deleteAt](auto elements) {
                deleteElement(elements, index);
            }))
            return -1;
        if (r.reset && !reset(*r.reset)) return -1;
        return 0;
    }

  private:
    // An unknown variable number reads as Undefined, so it fails every kind check below.
    ValueKind kindOf(const VariableRef& ref) const {
        const VariableRecord* record = vars_.find(ref.number);
        return record ? record->kind : ValueKind::Undefined;
    }
    static bool isNumberKind(ValueKind kind) {
        return kind == ValueKind::Integer || kind == ValueKind::Double;
    }

    // Returns false so callers can write `return fail(code);`.
    bool fail(int code) {
        vars_.errors().report(code, {}, true);
        return false;
    }

    // Caption and text are both converted from UTF-8 to CP932 with '?' for unmappable characters;
    // a conversion that fails shows an empty string instead.
    void showPlainMessage(std::string_view utf8) {
        context_.host.showMessage(cp932::fromUtf8(kPlainMessageCaption, '?').value_or(""),
                                  cp932::fromUtf8(utf8, '?').value_or(""));
    }

    // Integer to decimal text, double to "%f", or a number text (decimal, with a point, or "0x" hex) to the
    // number variable. A hexadecimal text that cannot be read ends the command without a message.
    int convertNumberText() {
        ValueKind from = kindOf(source_), to = kindOf(destination_);
        if (isNumberKind(from) && to == ValueKind::Text) {
            numeric::NumberText text =
                from == ValueKind::Integer
                    ? numeric::formatInteger(vars_.readInteger(source_.number, source_.element))
                    : numeric::formatDouble(vars_.readDouble(source_.number, source_.element));
            return storeTextResult(vars_, destination_, text.view()) ? 0 : -1;
        }
        if (from == ValueKind::Text && isNumberKind(to)) {
            numeric::ParsedNumber number =
                numeric::parseNumberText(std::string(vars_.readText(source_.number, source_.element)));
            // This is checked before ok(), so an unreadable hexadecimal text never reaches the
            // kInvalidNumberText report.
            if (number.status == numeric::ParsedNumber::Status::BadHex) return -1;
            if (!number.ok()) {
                fail(error_code::kInvalidNumberText);
                return -1;
            }
            // The form the parser produced picks the store call, not the destination's kind.
            bool stored = number.isDouble ? storeDoubleResult(vars_, destination_, number.real)
                                          : storeIntegerResult(vars_, destination_, number.integer);
            return stored ? 0 : -1;
        }
        // Every other pairing (number to number, text to text, or any undefined variable) lands
        // here.
        fail(error_code::kConversionKinds);
        return -1;
    }

    // A step from the source text to the destination text; both must be text variables.
    template <class Step>
    bool textStep(const Step& step) {
        if (kindOf(source_) != ValueKind::Text || kindOf(destination_) != ValueKind::Text)
            return fail(error_code::kNotTextVariable);
        // A copy: storing may replace the text the view points into.
        std::string text(vars_.readText(source_.number, source_.element));
        // The step receives the copy, converted to a string_view.
        TextStepResult result = step(text);
        if (!result.ok()) return fail(result.error);
        return storeTextResult(vars_, destination_, result.text);
    }

    // The source variable when it is a one-dimensional array; otherwise shows `notOneDimensional` and gives
    // null.
    VariableRecord* oneDimensionalSource(std::string_view notOneDimensional) {
        VariableRecord* record = vars_.find(source_.number);
        // Only exactly one dimension passes. Undefined variables and arrays of two or more
        // dimensions get a message box, not a reported error.
        if (!record || record->kind == ValueKind::Undefined || record->dimCount != 1) {
            showPlainMessage(notOneDimensional);
            return nullptr;
        }
        return record;
    }

    // New size = current size (operator) value; division by 0 keeps the size.
    bool resize(const VariableUtilityRequest::Resize& resize) {
        VariableRecord* record = oneDimensionalSource(kResizeNotOneDimensional);
        if (!record) return false;
        std::int64_t current = record->elementCount;
        std::optional<AssignOperator> op = assignOperatorFromByte(resize.operatorByte);
        // An unknown operator byte also gives nullopt, which keeps the size and counts as success.
        // Example: size 10 with "+=" 5 wants 15; with "-=" 10 it wants 0, which is rejected below.
        std::optional<std::int64_t> wanted = op ? applyOperator(*op, current, resize.value) : std::nullopt;
        // An unchanged size skips the resize call entirely.
        if (!wanted || *wanted == current) return true;
        if (*wanted <= 0) {
            showPlainMessage(kResizeInvalidSize);
            return false;
        }
        return vars_.resizeOneDimensional(source_.number, *wanted);  // reports a count above the limit
    }

    // Runs `change` on the source array's storage of its kind.
    template <class Change>
    bool elementStep(std::string_view notOneDimensional, const Change& change) {
        VariableRecord* record = oneDimensionalSource(notOneDimensional);
        if (!record) return false;
        // oneDimensionalSource already rejects Undefined, so the Undefined case never runs
        // `change`; it only completes the switch.
        switch (record->kind) {
            case ValueKind::Integer:
                change(std::span(record->integers));
                break;
            case ValueKind::Double:
                change(std::span(record->doubles));
                break;
            case ValueKind::Text:
                change(std::span(record->texts));
                break;
            case ValueKind::Undefined:
                break;
        }
        // Succeeds whatever `change` does with the index; out-of-range handling is left to
        // insertElement and deleteElement.
        return true;
    }

    bool reset(const ResetClassMasks& masks) {
        // Without loaded definitions a reset succeeds and leaves every variable as it is.
        if (!context_.definitions) return true;
        return context_.definitions->reset(vars_, context_.eval, masks.integers, masks.doubles, masks.texts);
    }

    const VariableUtilityRequest& request_;
    VariableUtilityContext& context_;
    Variables& vars_;
    VariableRef source_;
    VariableRef destination_;
};

}  // namespace

// A new object is built for each call, so no state carries over between commands.
int runVariableUtility(const VariableUtilityRequest& request, VariableUtilityContext& context) {
    return VariableUtility(request, context).run();
}

}  // namespace qalen::commands
