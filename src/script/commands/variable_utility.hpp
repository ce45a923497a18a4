// The variable utility command's work once its arguments are prepared: conversion between numbers and texts,
// text steps (substring, deletion, width, case), array steps (resize, insert, delete element) and the reset
// of global variables by class.
//
// Which steps run is chosen by which arguments are present. With the conversion present only it runs;
// otherwise the present steps run in a fixed order (substring, deletion, full width, half width, the four
// case conversions, resize, insert, delete element, reset), each reading the source anew, so with the
// destination absent (the source is the destination) they build on each other. The first failing step ends
// the command.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error_codes.hpp"
#include "script/commands/variable_utility_arguments.hpp"
#include "script/evaluator.hpp"
#include "script/script_host.hpp"
#include "script/variable_definitions.hpp"
#include "script/variables.hpp"

namespace qalen::commands {

// The caption of the command's plain message boxes, which name none of their own (the system's default).
inline constexpr std::string_view kPlainMessageCaption = "エラー";

struct VariableUtilityRequest {
    VariableRef source;
    std::optional<VariableRef> destination;  // absent: the source element

    bool convertNumberText = false;
    bool substring = false;
    bool deleteText = false;
    std::int64_t start = 0;   // absent: 0, the first character
    std::int64_t length = 0;  // absent: 0
    bool fullWidth = false;
    bool halfWidth = false;
    bool upperAscii = false;
    bool upperLetters = false;
    bool lowerAscii = false;
    bool lowerLetters = false;

    struct Resize {
        std::uint8_t operatorByte = 0;  // = += -= *= /= (and the other assignment operators)
        std::int64_t value = 0;
    };
    std::optional<Resize> resize;
    std::optional<std::int64_t> insertAt;
    std::optional<std::int64_t> deleteAt;
    std::optional<ResetClassMasks> reset;
};

// What the command works with. `definitions` may be null before the game's definitions are loaded (a reset
// then changes nothing).
struct VariableUtilityContext {
    Variables& vars;
    Evaluator& eval;
    const VariableDefinitions* definitions;
    ScriptHost& host;  // shows the plain message boxes
};

// Runs the request: 0, or -1 after a reported error, a plain message box, or a text that is not a number.
int runVariableUtility(const VariableUtilityRequest& request, VariableUtilityContext& context);

}  // namespace qalen::commands
