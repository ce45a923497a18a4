// The save (86), load (54), discard (87) and registry read (78) commands as plain functions: the handlers
// turn the prepared arguments into a request and call these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error_report.hpp"
#include "save/save_service.hpp"
#include "script/script_host.hpp"
#include "script/variables.hpp"

namespace qalen::save {

// What a save command needs besides the service: the variables, where errors and messages go, and the names
// the errors give (the command's, and those of the arguments a range error names).
struct CommandContext {
    Variables& variables;
    ErrorReporter& errors;
    ScreenAccess& screen;
    std::string commandName;
};

// An argument that was given, with its name for the errors that name it.
template <class Value>
struct NamedArgument {
    Value value{};
    std::string name;
};

struct SaveRequest {
    std::optional<NamedArgument<std::string>> fileName;
    std::optional<NamedArgument<std::int64_t>> row;  // 99999: build the bundle of every row
    std::optional<NamedArgument<std::int64_t>> dno;
    std::optional<VariableRef> source;  // a whole variable or one element
    std::optional<std::string> layer;   // the layer's path ("name" or "name.N")
    // The last group selector given: the class 1..4 and the value kind of the variables saved together.
    std::optional<std::pair<std::uint8_t, ValueKind>> group;
};

struct LoadRequest {
    std::optional<NamedArgument<std::string>> fileName;
    std::optional<NamedArgument<std::int64_t>> row;
    std::optional<NamedArgument<std::int64_t>> dno;
    std::optional<VariableRef> target;
    std::optional<std::string> layer;
};

// Each returns the command's result: 0 to go on, -1 after an error or a message, 1 when a group load asks the
// thread to wait for the next frame.
int runSave(const SaveRequest& request, SaveService& saves, CommandContext& context);
int runLoad(const LoadRequest& request, SaveService& saves, CommandContext& context);

struct RegistryReadRequest {
    std::optional<std::string> keyPath;  // engine text
    std::optional<std::string> valueName;
    std::optional<VariableRef> target;
};
// Without a registry (null) every read fails.
int runRegistryRead(const RegistryReadRequest& request, platform::Registry* registry, Variables& variables);

// The row number that asks the save command for the bundle of every memory row.
inline constexpr std::int64_t kBundleRow = 99999;

}  // namespace qalen::save
