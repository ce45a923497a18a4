// The variable information command's work once its arguments are prepared: a variable's kind, dimensions
// and sizes, a text element's length, first byte and first character, and searches of the first dimension.
//
// The first present of the questions (ids 2..13) is answered alone. When none is present, the value search,
// the smallest-text search and the first character code are each answered when present, in that order, so
// the last present one is what the target keeps. Every answer is stored as an integer into the target
// element (a double target takes it as a double; an element outside the target takes nothing; a text target
// is error 101140).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_codes.hpp"
#include "script/commands/variable_utility_arguments.hpp"
#include "script/variables.hpp"

namespace qalen::commands {

// The first present question id (2..13), or nullopt.
template <class IsPresent>  // bool(std::uint8_t argumentId)
std::optional<std::uint8_t> firstPresentQuestion(const IsPresent& isPresent) {
    for (std::uint8_t id = information_id::kKind; id <= information_id::kCharacterCount; ++id) {
        if (isPresent(id)) return id;
    }
    return std::nullopt;
}

struct VariableInformationRequest {
    VariableRef source;
    VariableRef target;
    std::optional<std::uint8_t> question;  // firstPresentQuestion

    bool findValue = false;
    bool findSmallestText = false;
    bool firstCharacterCode = false;
    std::int64_t integerValue = 0;  // what an integer variable is searched for
    double doubleValue = 0.0;       // ... a double variable
    std::string_view textValue;     // ... a text variable (byte-wise equality)
    std::int64_t start = 0;
    std::optional<std::int64_t> end;  // absent: the last element of the first dimension

    // For the error of the first-byte question.
    std::string commandName;
    std::string firstByteArgumentName;
};

// 0, or -1 after a reported error.
int runVariableInformation(const VariableInformationRequest& request, Variables& vars);

}  // namespace qalen::commands
