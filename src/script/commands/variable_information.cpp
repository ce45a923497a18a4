/*
 * Answers the variable information command in one of two ways: a single question about the source
 * variable, or a set of lookups over it. Every answer is stored as an integer into the target
 * through storeIntegerResult, and -1 is returned after a reported error or a failed store. An
 * unknown variable number is read as a default VariableRecord, so questions and searches on it see
 * that record's kind and sizes.
 */
#include "script/commands/variable_information.hpp"

#include <span>

#include "base/error_codes.hpp"
#include "script/commands/array_utility.hpp"
#include "script/commands/text_utility.hpp"
#include "script/result_store.hpp"

namespace qalen::commands {

namespace {

// The answer to a question, or nullopt after a reported error.
std::optional<std::int64_t> answerQuestion(const VariableInformationRequest& request, Variables& vars) {
    const VariableRecord* record = vars.find(request.source.number);
    // A default record stands in for a variable number that is not found.
    const VariableRecord empty;
    if (!record) record = &empty;
    const VariableRef& source = request.source;
    std::uint8_t id = *request.question;
    switch (id) {
        case information_id::kKind:
            return static_cast<std::int64_t>(record->kind);
        case information_id::kFirstByteKind: {
            // An empty text reports kEmptyText with the command and argument names and gives
            // nullopt, so nothing is stored.
            std::optional<std::int64_t> kind = firstByteKind(vars.readText(source.number, source.element));
            if (!kind) {
                vars.errors().report(error_code::kEmptyText,
                                     {request.commandName, request.firstByteArgumentName}, true);
            }
            return kind;
        }
        case information_id::kDimensionCount:
            return record->dimCount;
        case information_id::kCharacterCount:
            if (record->kind != ValueKind::Text) {
                vars.errors().report(error_code::kNotTextVariable, {}, true);
                return std::nullopt;
            }
            return static_cast<std::int64_t>(countCharacters(vars.readText(source.number, source.element)));
        default:  // the dimension sizes
            // Question ids count up from kFirstDimensionSize, so kFirstDimensionSize + 1 reads
            // dims[1].
            return record->dims[id - information_id::kFirstDimensionSize];
    }
}

// The index of the first element of the first dimension equal to the search value of the variable's kind;
// 0 for an undefined variable.
std::int64_t searchValue(const VariableInformationRequest& request, const VariableRecord& record) {
    // Only the first dims[0] elements of the first dimension are searched, starting at
    // request.start.
    std::int64_t limit = record.dims[0];
    switch (record.kind) {
        case ValueKind::Integer:
            return findFirstEqual(std::span<const std::int64_t>(record.integers), limit, request.start,
                                  request.integerValue);
        case ValueKind::Double:
            return findFirstEqual(std::span<const double>(record.doubles), limit, request.start,
                                  request.doubleValue);
        case ValueKind::Text:
            return findFirstEqual(std::span<const std::string>(record.texts), limit, request.start,
                                  request.textValue.substr(0, request.textValue.find('\0')));
        case ValueKind::Undefined:
            break;
    }
    return 0;
}

}  // namespace

int runVariableInformation(const VariableInformationRequest& request, Variables& vars) {
    if (request.question) {
        std::optional<std::int64_t> answer = answerQuestion(request, vars);
        if (!answer) return -1;
        return storeIntegerResult(vars, request.target, *answer) ? 0 : -1;
    }

    const VariableRecord* record = vars.find(request.source.number);
    const VariableRecord empty;
    if (!record) record = &empty;
    // Several lookups may be requested together; each one stores into the same target, so a later
    // one overwrites an earlier one.
    if (request.findValue && !storeIntegerResult(vars, request.target, searchValue(request, *record)))
        return -1;
    // For a variable that does not hold text, the smallest-text lookup stores nothing.
    if (request.findSmallestText && record->kind == ValueKind::Text) {
        // By default the search runs to the last index, so a first dimension of 10 ends at 9.
        std::int64_t end = request.end.value_or(std::int64_t{record->dims[0]} - 1);
        std::int64_t smallest = findSmallestText(record->texts, request.start, end);
        if (!storeIntegerResult(vars, request.target, smallest)) return -1;
    }
    if (request.firstCharacterCode) {
        std::int64_t code = firstCharacterCode(vars.readText(request.source.number, request.source.element));
        if (!storeIntegerResult(vars, request.target, code)) return -1;
    }
    return 0;
}

}  // namespace qalen::commands
